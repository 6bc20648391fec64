// SPDX-License-Identifier: MIT
// The page around the game: the picture, the keys, the sound, the buttons and demo files.
'use strict';
(function () {
  const W = 640, H = 480;
  const $ = (id) => document.getElementById(id);
  const view = $('screen');
  const vctx = view.getContext('2d', { alpha: false });
  let image = null;
  let scale = 1;
  let userpaused = false;
  let frame = 0;
  let ended = false;
  let ready = false;
  const errors = [];

  // The canvas holds the screen at the whole scale that fits (exact pixels, drawn by the game's
  // host); the browser's smooth scaling of the whole canvas only blends the remainder.
  let want = 1;
  let most = 1; // the largest whole scale, the host's, known once the game's code is ready
  function fit() {
    const box = $('stage');
    const dpr = window.devicePixelRatio || 1;
    const room = Math.min((box.clientWidth * dpr) / W, (box.clientHeight * dpr) / H);
    const fitted = room > 0 ? room : 1;
    want = Math.max(1, Math.min(most, Math.floor(fitted)));
    view.style.width = (W * fitted) / dpr + 'px';
    view.style.height = (H * fitted) / dpr + 'px';
    // At a whole scale there is nothing to blend: the browser must not soften it.
    view.style.imageRendering = Math.abs(fitted - want) < 1e-6 ? 'pixelated' : 'auto';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);

  // Sound: started at the first key or click, as browsers require.
  let actx = null, node = null, gain = null, muted = false, tried = false;
  const tap = { on: false, chunks: [] };
  function startaudio() {
    if (actx && actx.state === 'suspended') actx.resume();
    if (tried) return;
    tried = true;
    // Audio worklets run only on pages from https or this machine: elsewhere the game is silent.
    try {
      actx = new AudioContext({ sampleRate: 48000, latencyHint: 'interactive' });
      if (!actx.audioWorklet) throw new Error('this page is not served securely');
    } catch (e) {
      status('No sound: ' + e.message);
      return;
    }
    actx.audioWorklet.addModule('speaker-worklet.js').then(() => {
      node = new AudioWorkletNode(actx, 'pixelwall-speaker', {
        numberOfInputs: 0, outputChannelCount: [1] });
      gain = actx.createGain();
      gain.gain.value = muted ? 0 : 1;
      node.connect(gain).connect(actx.destination);
      node.port.onmessage = (e) => { if (tap.on) tap.chunks.push(e.data); };
      node.port.postMessage({ tap: tap.on });
    }).catch((e) => status('No sound: ' + e.message));
  }
  function setmute(m) {
    muted = m;
    if (gain) gain.gain.value = m ? 0 : 1;
    $('mute').textContent = m ? 'Sound on' : 'Mute';
    $('mute').setAttribute('aria-pressed', String(m));
  }

  function setpause(p) {
    userpaused = p;
    $('paused').hidden = !p;
    $('pause').textContent = p ? 'Resume' : 'Pause';
  }

  function togglefullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('stage').requestFullscreen().catch(() => {});
  }

  function status(text) { $('status').textContent = text; }

  const Module = {
    arguments: [],
    onRuntimeInitialized: () => { ready = true; most = Module._pw_maxscale(); fit(); },
    print: (t) => console.log(t),
    printErr: (t) => { errors.push(t); status(t); console.warn(t); },
    page: {
      scale: () => want,
      setscreen(ptr, k) {
        scale = k;
        view.width = W * k;
        view.height = H * k;
        image = new ImageData(
          new Uint8ClampedArray(Module.HEAPU8.buffer, ptr, W * k * H * k * 4), W * k, H * k);
      },
      // Only the changed rectangles: a whole canvas costs more than the game's frame.
      upload(rects, n) {
        const r = Module.HEAP32;
        for (let i = 0; i < n; i++) {
          const at = (rects >> 2) + 4 * i;
          vctx.putImageData(image, 0, 0, r[at], r[at + 1], r[at + 2], r[at + 3]);
        }
      },
      sound(ptr, n) {
        if (!node || actx.state !== 'running') return;
        const s = Module.HEAPF32.slice(ptr >> 2, (ptr >> 2) + n);
        node.port.postMessage(s, [s.buffer]);
      },
      nextframe(wake) { requestAnimationFrame(() => wake()); },
      paused() { return userpaused || document.hidden; },
      frame(n) { frame = n; ended = false; },
      ended() {
        ended = true;
        status('The game is over after frame ' + frame + ': New game starts another.');
      },
    },
  };
  window.Module = Module;

  // The address: ?seed=N, ?keys=SCRIPT, ?frames=N and ?fps=N, as the program's options.
  const params = new URLSearchParams(location.search);
  for (const name of ['seed', 'keys', 'frames', 'fps'])
    if (params.has(name)) Module.arguments.push('--' + name, params.get(name));

  // The game's exports are called directly: ccall would take the game's own suspension for the
  // call's and hand back a promise.
  let keybuf = 0;
  function key(k, code, mods) {
    if (!keybuf) keybuf = Module._malloc(128);
    Module.stringToUTF8(k, keybuf, 64);
    Module.stringToUTF8(code, keybuf + 64, 64);
    return Module._pw_key(keybuf, keybuf + 64, mods);
  }

  // Which Alt is down: the right one types characters on most layouts (AltGr).
  const alts = { AltLeft: false, AltRight: false };
  window.addEventListener('keyup', (e) => { if (e.code in alts) alts[e.code] = false; });
  window.addEventListener('blur', () => { alts.AltLeft = alts.AltRight = false; });
  window.addEventListener('keydown', (e) => {
    startaudio();
    if (e.code in alts) alts[e.code] = true;
    if (e.key === 'Pause') {
      setpause(!userpaused);
      e.preventDefault();
      return;
    }
    if (e.isComposing || !ready) return;
    const altgr = e.getModifierState('AltGraph') || (e.altKey && alts.AltRight && !alts.AltLeft);
    const alt = e.altKey && !altgr;
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey && !altgr ? 2 : 0) | (alt ? 4 : 0) |
                 (altgr ? 8 : 0);
    const r = key(e.key, e.code, mods);
    if (r === 1) togglefullscreen();
    if (r) e.preventDefault();
  });
  window.addEventListener('pointerdown', startaudio);

  // Touch: the game's six keys as buttons.
  for (const b of document.querySelectorAll('#touch button')) {
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      startaudio();
      const c = b.dataset.key;
      if (ready) key(c, 'Key' + c.toUpperCase(), 0);
    });
  }
  if (window.matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window)
    $('touch').hidden = false;

  $('fullscreen').addEventListener('click', togglefullscreen);
  $('mute').addEventListener('click', () => setmute(!muted));
  $('pause').addEventListener('click', () => setpause(!userpaused));
  $('newgame').addEventListener('click', () => { setpause(false); Module._pw_newgame(); status(''); });

  function savedemo() {
    const text = Module.UTF8ToString(Module._pw_demo());
    const seed = /^seed (\d+)$/m.exec(text);
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    a.download = 'pixelwall-' + (seed ? seed[1] : 'game') + '.demo';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    return text;
  }
  $('savedemo').addEventListener('click', savedemo);

  // A demo file dropped on the page, or picked, replays exactly.
  function replay(file) {
    if (!file || !ready) return;
    // The game reads no demo larger than this; nor need the page hold one.
    if (file.size > 16 << 20) {
      status(file.name + ': the file is larger than 16 MiB');
      return;
    }
    file.text().then((text) => {
      const size = text.length * 3 + 1;
      const ptr = Module._malloc(size);
      if (!ptr) {
        status(file.name + ': no room to read it');
        return;
      }
      Module.stringToUTF8(text, ptr, size);
      const bad = Module._pw_replay(ptr);
      Module._free(ptr);
      setpause(false);
      status(bad ? file.name + ': ' + Module.UTF8ToString(Module._pw_text())
                 : 'Replaying ' + file.name);
    });
  }
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    replay(e.dataTransfer.files[0]);
  });
  $('demofile').addEventListener('change', (e) => replay(e.target.files[0]));

  // For tests and the curious: what the page shows and how long its frames take.
  window.pixelwall = {
    frame: () => frame,
    ended: () => ended,
    errors,
    scale: () => scale,
    paused: () => userpaused || document.hidden,
    // The colour indices of the picture shown, 640 x 480, one byte each, in base 64.
    shown: () => {
      const p = Module._pw_shown();
      let s = '';
      for (let i = 0; i < W * H; i += 0x8000)
        s += String.fromCharCode.apply(null, Module.HEAPU8.subarray(p + i, p + Math.min(W * H, i + 0x8000)));
      return btoa(s);
    },
    // How many pixels of a colour the picture has in a box (inclusive).
    count(colour, x0, y0, x1, y1) {
      const p = Module._pw_shown();
      let n = 0;
      for (let y = y0; y <= y1; y++)
        for (let x = x0; x <= x1; x++) n += Module.HEAPU8[p + y * W + x] === colour ? 1 : 0;
      return n;
    },
    state: () => {
      const t = Module.UTF8ToString(Module._pw_traceline());
      return t ? JSON.parse(t) : null;
    },
    // The canvas's own pixels at one sample per screen pixel, as 0xRRGGBB.
    // The canvas's own pixels, one sample per screen pixel, as bytes R, G, B in base 64; and
    // whether every canvas pixel of a screen pixel's square has its colour.
    canvas: () => {
      const d = vctx.getImageData(0, 0, view.width, view.height).data;
      const k = scale, cw = view.width;
      let s = '', square = true;
      for (let y = 0; y < H; y++)
        for (let x = 0; x < W; x++) {
          const i = 4 * (y * k * cw + x * k);
          s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
          for (let dy = 0; dy < k && square; dy++)
            for (let dx = 0; dx < k; dx++) {
              const j = 4 * ((y * k + dy) * cw + x * k + dx);
              if (d[j] !== d[i] || d[j + 1] !== d[i + 1] || d[j + 2] !== d[i + 2]) square = false;
            }
        }
      return { rgb: btoa(s), scale: k, square };
    },
    costs: () => {
      const n = Module._pw_costcount();
      return Array.from(Module.HEAPF32.subarray(Module._pw_costs() >> 2, (Module._pw_costs() >> 2) + n));
    },
    tracehash: () => Module.UTF8ToString(Module._pw_tracehash()),
    demo: () => Module.UTF8ToString(Module._pw_demo()),
    savedemo,
    audio: () => (actx ? actx.state : 'none') + (node ? '' : ' (no worklet)'),
    tap(on) {
      tap.on = on;
      if (on) tap.chunks = [];
      if (node) node.port.postMessage({ tap: on });
    },
    tapped: () => {
      const n = tap.chunks.reduce((a, c) => a + c.length, 0);
      const all = new Float32Array(n);
      let at = 0;
      for (const c of tap.chunks) { all.set(c, at); at += c.length; }
      return { rate: actx ? actx.sampleRate : 0, samples: Array.from(all) };
    },
  };
  fit();
})();
