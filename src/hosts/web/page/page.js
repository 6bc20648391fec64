// SPDX-License-Identifier: MIT
// The page around the game: the picture, the keys, the sound, the buttons and demo files.
'use strict';
(function () {
  const W = 640, H = 480;
  const $ = (id) => document.getElementById(id);
  const view = $('screen');
  const vctx = view.getContext('2d', { alpha: false });
  // The game in one file (pixelwall.html) carries its worklet's text and its WebAssembly.
  const single = !!$('worklet');
  // The served site opened from a folder: the browser loads none of its other files.
  const stranded = !single && location.protocol === 'file:';
  let image = null;
  let scale = 1;
  let userpaused = false;
  let frame = 0;
  let ended = false;
  let ready = false;
  let onbuttons = false; // the keys work the page's buttons, not the game
  let arrows = false; // the arrows key map
  const errors = [];
  const rests = { frames: 0 }; // display frames asked for, for tests

  // The canvas holds the screen at the whole scale that fits (exact pixels, drawn by the game's
  // host); the browser's smooth scaling of the whole canvas only blends the remainder.
  let want = 1;
  let most = 1; // the largest whole scale, the host's, known once the game's code is ready
  function fit() {
    const box = $('stage');
    const dpr = window.devicePixelRatio || 1;
    const room = Math.min((box.clientWidth * dpr) / W, (box.clientHeight * dpr) / H);
    const fitted = room > 0 ? room : 1;
    const was = want;
    want = Math.max(1, Math.min(most, Math.floor(fitted)));
    view.style.width = (W * fitted) / dpr + 'px';
    view.style.height = (H * fitted) / dpr + 'px';
    // At a whole scale there is nothing to blend: the browser must not soften it.
    view.style.imageRendering = Math.abs(fitted - want) < 1e-6 ? 'pixelated' : 'auto';
    // A resting game draws its picture once more at the new scale.
    if (want !== was) go();
  }
  // Whatever changes the stage's size (the window, a status line that wraps, full screen, the
  // phone turned) fits the picture again.
  if (window.ResizeObserver) new ResizeObserver(fit).observe($('stage'));
  window.addEventListener('resize', fit);

  // Sound: started at the first key or click, as browsers require.
  let actx = null, node = null, gain = null, muted = false, tried = false, resttimer = 0;
  const tap = { on: false, chunks: [] };
  function workleturl() {
    // A page opened from the disk may load no script of its own but one in its address.
    if (single) return 'data:text/javascript;charset=utf-8,' + encodeURIComponent($('worklet').textContent);
    return 'speaker-worklet.js';
  }
  function startaudio() {
    if (actx && actx.state === 'suspended' && !resting()) actx.resume();
    if (tried || stranded) return;
    tried = true;
    // Audio worklets run only on pages from https, this machine or the disk.
    try {
      actx = new AudioContext({ sampleRate: 48000, latencyHint: 'interactive' });
      if (!actx.audioWorklet) throw new Error('this page is not served securely');
    } catch (e) {
      status('No sound: ' + e.message);
      return;
    }
    actx.audioWorklet.addModule(workleturl()).then(() => {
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
    // The label says what pressing it does.
    $('mute').textContent = m ? 'Unmute' : 'Mute';
    $('mute').setAttribute('aria-pressed', String(m));
  }

  // Paused, hidden or over, the game rests: it asks for no display frames and the sound card
  // stops, so the page costs what a page that shows a picture costs. The game's loop waits in
  // its last request for a frame until something it must answer happens.
  let parked = null;
  function resting() { return userpaused || document.hidden || ended; }
  function nextframe(wake) {
    if (resting()) {
      parked = wake;
      restaudio();
      return;
    }
    rests.frames++;
    requestAnimationFrame(() => wake());
  }
  function go() {
    if (!resting()) wakeaudio();
    if (!parked) return;
    const wake = parked;
    parked = null;
    rests.frames++;
    requestAnimationFrame(() => wake());
  }
  function restaudio() {
    if (!actx || actx.state !== 'running' || resttimer) return;
    // The last tone of a game that ended plays out first.
    resttimer = setTimeout(() => {
      resttimer = 0;
      if (resting() && actx.state === 'running') actx.suspend();
    }, ended ? 500 : 0);
  }
  function wakeaudio() {
    clearTimeout(resttimer);
    resttimer = 0;
    if (actx && actx.state === 'suspended') actx.resume();
  }
  // A hidden page gets no display frames: its game waits in the one it asked for, and its
  // sound stops here.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) restaudio();
    else go();
  });

  function setpause(p) {
    userpaused = p;
    $('paused').hidden = !p;
    $('pause').textContent = p ? 'Resume' : 'Pause';
    go();
  }
  function setended(e) {
    ended = e;
    $('over').hidden = !e;
    go();
  }

  function togglefullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if ($('app').requestFullscreen) $('app').requestFullscreen().catch(() => {});
  }
  document.addEventListener('fullscreenchange', () => {
    $('fullscreen').textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    fit();
  });

  function status(text) { $('status').textContent = text; }

  // Address errors name the address's own parts (seed=, not the program's --seed).
  const addressnames = /--(seed|keys|frames|fps)\b/g;
  const Module = {
    arguments: [],
    onRuntimeInitialized: () => { ready = true; most = Module._pw_maxscale(); fit(); },
    print: (t) => console.log(t),
    printErr: (t) => {
      if (!frame) t = t.replace(addressnames, '$1=');
      errors.push(t);
      status(t);
      console.warn(t);
    },
    page: {
      scale: () => want,
      setscreen(ptr, k) {
        scale = k;
        view.width = W * k;
        view.height = H * k;
        image = { ptr, k };
        pixels = null;
      },
      // Only the changed rectangles: a whole canvas costs more than the game's frame.
      upload(rects, n) {
        const img = canvasimage();
        const r = Module.HEAP32;
        for (let i = 0; i < n; i++) {
          const at = (rects >> 2) + 4 * i;
          vctx.putImageData(img, 0, 0, r[at], r[at + 1], r[at + 2], r[at + 3]);
        }
      },
      sound(ptr, n) {
        if (!node || actx.state !== 'running') return;
        const s = Module.HEAPF32.slice(ptr >> 2, (ptr >> 2) + n);
        node.port.postMessage(s, [s.buffer]);
      },
      nextframe,
      paused() { return userpaused || document.hidden; },
      frame(n) {
        frame = n;
        if (ended) setended(false);
      },
      ended() {
        setended(true);
        status('The game is over after frame ' + frame + ': Enter, a tap on the picture or New game starts another.');
      },
    },
  };
  window.Module = Module;
  // The canvas's pixels seen in the game's memory; memory that grew is a new buffer, and the
  // view is made again over it.
  let pixels = null;
  function canvasimage() {
    if (!pixels || pixels.data.buffer !== Module.HEAPU8.buffer) {
      const k = image.k;
      pixels = new ImageData(
        new Uint8ClampedArray(Module.HEAPU8.buffer, image.ptr, W * k * H * k * 4), W * k, H * k);
    }
    return pixels;
  }

  // The address: ?seed=N, ?keys=SCRIPT, ?frames=N and ?fps=N, as the program's options, and
  // ?map=arrows (or off) for the key map, which the page keeps.
  const params = new URLSearchParams(location.search);
  for (const name of ['seed', 'keys', 'frames', 'fps'])
    if (params.has(name)) Module.arguments.push('--' + name, params.get(name));
  function setarrows(on, keep) {
    arrows = on;
    $('arrows').checked = on;
    if (keep) try { localStorage.setItem('pixelwall.map', on ? 'arrows' : 'off'); } catch (e) {}
  }
  let kept = null;
  try { kept = localStorage.getItem('pixelwall.map'); } catch (e) {}
  setarrows(kept === 'arrows', false);
  if (params.has('map')) {
    const m = params.get('map');
    if (m === 'arrows' || m === 'off') setarrows(m === 'arrows', true);
    else status("map= is arrows or off, not '" + m + "'");
  }
  $('arrows').addEventListener('change', (e) => setarrows(e.target.checked, true));
  // As the program's --map arrows: Left and Right move, Up and Space fire.
  const arrowmap = { ArrowLeft: 'j', ArrowRight: 'l', ArrowUp: 'k', ' ': 'k' };

  // The game's exports are called directly: ccall would take the game's own suspension for the
  // call's and hand back a promise.
  let keybuf = 0;
  function key(k, code, mods) {
    if (!keybuf) keybuf = Module._malloc(128);
    if (!keybuf) return 0;
    Module.stringToUTF8(k, keybuf, 64);
    Module.stringToUTF8(code, keybuf + 64, 64);
    return Module._pw_key(keybuf, keybuf + 64, mods);
  }

  function newgame() {
    if (!ready) return;
    setpause(false);
    Module._pw_newgame();
    setended(false);
    status('');
  }

  // Ctrl+. (a key the game cannot read) puts the keys on the buttons: Tab moves, Enter or Space
  // presses; Esc, or a click on the picture, gives them back to the game.
  function buttons(on) {
    onbuttons = on;
    if (on) {
      $('savedemo').focus();
      status('The keys work the buttons: Tab moves, Enter presses, Esc goes back to the game.');
    } else {
      if ($('side').contains(document.activeElement)) document.activeElement.blur();
      status('');
    }
  }
  $('side').addEventListener('focusout', (e) => {
    if (onbuttons && e.relatedTarget && !$('side').contains(e.relatedTarget)) buttons(false);
  });

  // Which Alt is down: the right one types characters on most layouts (AltGr).
  const alts = { AltLeft: false, AltRight: false };
  window.addEventListener('keyup', (e) => { if (e.code in alts) alts[e.code] = false; });
  window.addEventListener('blur', () => { alts.AltLeft = alts.AltRight = false; });
  window.addEventListener('keydown', (e) => {
    startaudio();
    if (e.getModifierState) $('notice').hidden = !e.getModifierState('CapsLock');
    if (e.code in alts) alts[e.code] = true;
    if (onbuttons) {
      if (e.key === 'Escape') {
        buttons(false);
        e.preventDefault();
      }
      return;
    }
    if (e.key === 'Pause') {
      setpause(!userpaused);
      e.preventDefault();
      return;
    }
    // The key that ends a pause only ends it, as in the window.
    if (userpaused) {
      setpause(false);
      e.preventDefault();
      return;
    }
    if (e.ctrlKey && !e.altKey && e.key === '.') {
      buttons(true);
      e.preventDefault();
      return;
    }
    // The game is over: Enter starts the next, and no game reads it.
    if (ended && e.key === 'Enter' && !e.altKey && !e.ctrlKey) {
      newgame();
      e.preventDefault();
      return;
    }
    if (e.isComposing || !ready) return;
    if (arrows && e.key in arrowmap && !e.ctrlKey && !e.altKey) {
      const c = arrowmap[e.key];
      key(c, 'Key' + c.toUpperCase(), 0);
      e.preventDefault();
      return;
    }
    const altgr = e.getModifierState('AltGraph') || (e.altKey && alts.AltRight && !alts.AltLeft);
    const alt = e.altKey && !altgr;
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey && !altgr ? 2 : 0) | (alt ? 4 : 0) |
                 (altgr ? 8 : 0);
    const r = key(e.key, e.code, mods);
    if (r === 1) togglefullscreen();
    if (r) e.preventDefault();
  });
  window.addEventListener('pointerdown', startaudio);
  $('stage').addEventListener('pointerdown', () => { if (onbuttons) buttons(false); });
  $('stage').addEventListener('click', () => {
    if (userpaused) setpause(false);
    else if (ended) newgame();
  });

  // Touch: the game's six keys as buttons.
  for (const b of document.querySelectorAll('#touch button')) {
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      startaudio();
      if (userpaused) {
        setpause(false);
        return;
      }
      const c = b.dataset.key;
      if (ready && !ended) key(c, 'Key' + c.toUpperCase(), 0);
    });
  }
  if (window.matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window)
    $('touch').hidden = false;

  $('fullscreen').addEventListener('click', togglefullscreen);
  // Some phones' browsers give no element the full screen.
  if (!$('app').requestFullscreen) $('fullscreen').hidden = true;
  $('mute').addEventListener('click', () => setmute(!muted));
  $('pause').addEventListener('click', () => setpause(!userpaused));
  $('newgame').addEventListener('click', newgame);

  function savedemo() {
    if (!ready) return '';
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

  // A demo file dropped on the page, or picked, replays exactly. The reader has the file's bytes
  // as they are, with their length, so that it judges them as the program does.
  const demomax = 16 << 20;
  function replay(file) {
    if (!file || !ready) return;
    // The game reads no demo larger than this; nor need the page hold one.
    if (file.size > demomax) {
      status(file.name + ': the file is larger than 16 MiB');
      return;
    }
    file.arrayBuffer().then((bytes) => {
      const n = bytes.byteLength;
      const ptr = Module._malloc(n + 1);
      if (!ptr) {
        status(file.name + ': no room to read it; the game goes on');
        return;
      }
      Module.HEAPU8.set(new Uint8Array(bytes), ptr);
      Module.HEAPU8[ptr + n] = 0;
      const r = Module._pw_replay(ptr, n);
      Module._free(ptr);
      const said = Module.UTF8ToString(Module._pw_text());
      if (r === 1) {
        status(file.name + ': ' + said);
        return;
      }
      setpause(false);
      setended(false);
      status('Replaying ' + file.name + (said ? ': ' + said : ''));
    }, (e) => status(file.name + ': ' + e.message));
  }
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    replay(e.dataTransfer.files[0]);
  });
  $('playdemo').addEventListener('click', () => $('demofile').click());
  $('demofile').addEventListener('change', (e) => {
    replay(e.target.files[0]);
    e.target.value = '';
  });

  // For tests and the curious: what the page shows and how long its frames take.
  window.pixelwall = {
    frame: () => frame,
    ended: () => ended,
    errors,
    scale: () => scale,
    paused: () => userpaused || document.hidden,
    resting,
    rests,
    // The colour indices of the picture shown, 640 x 480, one byte each, in base 64.
    shown: () => {
      const p = Module._pw_shownindices();
      let s = '';
      for (let i = 0; i < W * H; i += 0x8000)
        s += String.fromCharCode.apply(null, Module.HEAPU8.subarray(p + i, p + Math.min(W * H, i + 0x8000)));
      return btoa(s);
    },
    // How many pixels of a colour the picture has in a box (inclusive).
    count(colour, x0, y0, x1, y1) {
      const p = Module._pw_shownindices();
      let n = 0;
      for (let y = y0; y <= y1; y++)
        for (let x = x0; x <= x1; x++) n += Module.HEAPU8[p + y * W + x] === colour ? 1 : 0;
      return n;
    },
    state: () => {
      const t = Module.UTF8ToString(Module._pw_traceline());
      return t ? JSON.parse(t) : null;
    },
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

  // The served site's WebAssembly comes from its server: a page opened from a folder cannot load
  // it, and says what to do instead.
  if (!single) {
    if (stranded) {
      const say = 'This page needs a web server: the browser loads no WebAssembly from a folder. ' +
        'Open pixelwall.html instead (the game in one file, beside this folder), or serve this ' +
        'folder (scripts/web --serve, or python3 -m http.server in it) and open its address.';
      $('over').textContent = say;
      $('over').hidden = false;
    } else {
      const s = document.createElement('script');
      s.src = 'pixelwall.js';
      document.body.appendChild(s);
      // Installable, and once visited it plays without its server.
      const m = document.createElement('link');
      m.rel = 'manifest';
      m.href = 'manifest.webmanifest';
      document.head.appendChild(m);
      if (navigator.serviceWorker && window.isSecureContext)
        navigator.serviceWorker.register('sw.js').catch((e) => console.log('no offline copy: ' + e.message));
    }
  }
})();
