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
  let replaying = false; // a demo or a shared link plays
  const touch = window.matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window;
  let arrows = false; // the arrows key map
  const errors = [];
  const rests = { frames: 0 }; // display frames asked for, for tests

  // The picture as large as the stage allows at 4:3. The canvas holds the screen at the smallest
  // whole scale (exact pixels, drawn by the game's host) with a canvas pixel for every device
  // pixel shown: the browser then only scales it down, which blends half as many pixels as
  // stretching a smaller canvas up.
  let want = 1;
  let most = 1; // the largest whole scale, the host's, known once the game's code is ready
  function fit() {
    const box = $('stage');
    const dpr = window.devicePixelRatio || 1;
    const room = Math.min(box.clientWidth / W, box.clientHeight / H);
    // Whole device pixels, so that the picture's edges fall on them.
    const wide = Math.max(1, Math.floor(W * (room > 0 ? room : 1) * dpr));
    const fitted = wide / W;
    const was = want;
    want = Math.max(1, Math.min(most, Math.ceil(fitted - 1e-6)));
    view.style.width = wide / dpr + 'px';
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
    // Only what the browser takes for a player's act may start it (not Esc, nor a finger that
    // is still down): anything else would only be refused.
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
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
  // A toggle: its name stays "Mute", its pressed state says whether the sound is off.
  function setmute(m, keep) {
    muted = m;
    if (gain) gain.gain.value = m ? 0 : 1;
    $('mute').setAttribute('aria-pressed', String(m));
    if (keep) remember('pixelwall.mute', m ? 'on' : 'off');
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
  // sound stops here. It is paused too, as the window is, so that a page shown again waits for
  // its player's key or tap instead of playing on by itself.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (ready && frame > 0) setpause(true);
      restaudio();
    } else go();
  });

  // One state at a time: a game that is over takes no pause, and its overlay is the only one.
  function setpause(p) {
    if (p && (ended || !ready)) return;
    if (p === userpaused) return;
    userpaused = p;
    $('paused').hidden = !p;
    $('pause').textContent = p ? 'Resume' : 'Pause';
    if (ready) tell(p ? 'Paused, score ' + score() + ': ' + (touch ? 'a tap' : 'a key') + ' goes on' : 'Playing');
    go();
  }
  function setended(e) {
    ended = e;
    $('over').hidden = !e;
    if (e) replaying = false;
    go();
  }

  // What a screen reader hears, in a polite live region: the score as it changes (at most once
  // a second, and whenever asked), the pause, a cleared wall and the game's end.
  let toldat = -1e9, toldscore = -1;
  function tell(text) {
    toldat = performance.now();
    const t = $('told');
    // The same words again are still news: the region is emptied first.
    if (t.textContent === text) t.textContent = '';
    setTimeout(() => { t.textContent = text; }, t.textContent ? 0 : 50);
  }
  function line() { return ready ? Module.UTF8ToString(Module._pw_traceline()) : ''; }
  function score(l) {
    const m = /"score":(\d+)/.exec(l === undefined ? line() : l);
    return m ? Number(m[1]) : 0;
  }
  // l: the trace line just read, if there is one.
  function tellscore(l) {
    toldscore = score(l);
    tell('Score ' + toldscore);
  }
  function watch() {
    const l = line();
    if (l.includes('"outcome":"newwall"')) tell('The wall is cleared: a new wall, score ' + score(l));
    else if (performance.now() - toldat >= 1000 && score(l) !== toldscore) tellscore(l);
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
  const addressnames = /--(seed|keys|frames|fps|palette)\b/g;
  const Module = {
    arguments: [],
    onRuntimeInitialized: () => {
      ready = true;
      most = Module._pw_maxscale();
      fit();
    },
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
        // A shared link in the address is opened once the game's loop runs to take it.
        if (!linkseen) {
          linkseen = true;
          started();
          if (params.has('palette') && !errors.length) remember('pixelwall.palette', palette);
          setTimeout(openlink, 0);
        }
        watch();
      },
      ended() {
        setended(true);
        const how = touch ? 'a tap on the picture or New game' : 'Enter, a tap on the picture or New game';
        status('The game is over after frame ' + frame + ': ' + how + ' starts another.');
        tell('Game over, score ' + score() + '. ' + how + ' starts another.');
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
  // The page's choices, kept for the next visit where the browser keeps anything.
  function remember(name, value) { try { localStorage.setItem(name, value); } catch (e) {} }
  function recall(name) { try { return localStorage.getItem(name); } catch (e) { return null; } }
  function setarrows(on, keep) {
    arrows = on;
    $('arrows').checked = on;
    if (keep) remember('pixelwall.map', on ? 'arrows' : 'off');
  }
  setarrows(recall('pixelwall.map') === 'arrows', false);
  // The colours shown (never the game's): ?palette=original or high-contrast, as the program's
  // --palette, and the page's checkbox; the page keeps the choice. The game's code judges the
  // word, with the program's words for a wrong one.
  let palette = recall('pixelwall.palette') || 'original';
  // The address's word is kept once the game has taken it.
  if (params.has('palette')) palette = params.get('palette');
  if (palette !== 'original') Module.arguments.push('--palette', palette);
  $('contrast').checked = palette === 'high-contrast';
  $('contrast').addEventListener('change', (e) => {
    if (!ready) return;
    palette = e.target.checked ? 'high-contrast' : 'original';
    const word = Module._malloc(32);
    if (!word) return;
    Module.stringToUTF8(palette, word, 32);
    if (Module._pw_palette(word) === 0) remember('pixelwall.palette', palette);
    Module._free(word);
    // A resting game shows its picture in the new colours at once.
    go();
  });
  setmute(recall('pixelwall.mute') === 'on', false);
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
    replaying = false;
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
    // Esc ends a replay, as in the window; a fresh game follows.
    if (replaying && !userpaused && e.key === 'Escape' && !e.ctrlKey && !e.altKey) {
      newgame();
      status('The replay was ended at frame ' + frame + ': a new game.');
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
  window.addEventListener('pointerup', startaudio);
  $('stage').addEventListener('pointerdown', () => { if (onbuttons) buttons(false); });
  $('stage').addEventListener('click', () => {
    if (userpaused) setpause(false);
    else if (ended) newgame();
  });

  // Touch: the game's keys as buttons named by what they do; moving left on the left of the
  // picture, right on its right.
  function touchkey(c) {
    if (userpaused) {
      setpause(false);
      return;
    }
    if (ready && !ended) key(c, 'Key' + c.toUpperCase(), 0);
  }
  for (const b of document.querySelectorAll('.pad button[data-key]')) {
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      startaudio();
      touchkey(b.dataset.key);
    });
  }
  // Quitting ends the game with no way back: it takes a hold of a second, as the pad's Back.
  const quit = $('quit'), quitname = quit.textContent;
  let holding = 0;
  function letgo() {
    clearTimeout(holding);
    holding = 0;
    quit.classList.remove('holding');
    quit.textContent = quitname;
  }
  quit.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    startaudio();
    if (userpaused || ended || !ready) {
      touchkey('q');
      return;
    }
    quit.setPointerCapture && quit.setPointerCapture(e.pointerId);
    quit.classList.add('holding');
    quit.textContent = 'Keep holding…';
    holding = setTimeout(() => {
      letgo();
      touchkey('q');
    }, 1000);
  });
  for (const ev of ['pointerup', 'pointercancel', 'lostpointercapture']) quit.addEventListener(ev, letgo);
  // Pressed from the keyboard or a screen reader: a confirmation instead of the hold.
  quit.addEventListener('click', (e) => {
    if (e.detail === 0 && ready && !ended && window.confirm('End this game?')) touchkey('q');
  });
  if (touch) {
    document.documentElement.classList.add('touch');
    $('padl').hidden = $('padr').hidden = false;
    $('hint').textContent = '◀ ▶ move · Laser fires · Second ball on and off · hold Quit to end · ' +
      'a tap on the picture ends a pause';
    $('paused').textContent = 'Paused: a tap goes on';
    $('over').textContent = 'Game over: a tap here starts a new game';
  }
  $('more').addEventListener('click', () => {
    const open = $('extra').classList.toggle('open');
    $('more').setAttribute('aria-expanded', String(open));
  });
  $('extra').addEventListener('click', (e) => {
    if (e.target.closest('button') && e.target.id !== 'more') {
      $('extra').classList.remove('open');
      $('more').setAttribute('aria-expanded', 'false');
    }
  });
  // A button clicked with the mouse or a finger gives the focus back: no ring is left on it
  // during play, and the game's keys press nothing on the page.
  $('side').addEventListener('click', (e) => {
    const b = e.target.closest('button, input');
    if (b && e.detail > 0 && !onbuttons) b.blur();
  });
  $('tellscore').addEventListener('click', () => tellscore());

  $('fullscreen').addEventListener('click', togglefullscreen);
  // Some phones' browsers give no element the full screen.
  if (!$('app').requestFullscreen) $('fullscreen').hidden = true;
  $('mute').addEventListener('click', () => setmute(!muted, true));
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
    file.arrayBuffer().then((bytes) => replaybytes(file.name, new Uint8Array(bytes)),
      (e) => status(file.name + ': ' + e.message));
  }
  function replaybytes(name, bytes) {
    const n = bytes.byteLength;
    const ptr = Module._malloc(n + 1);
    if (!ptr) {
      status(name + ': no room to read it; the game goes on');
      return;
    }
    Module.HEAPU8.set(bytes, ptr);
    Module.HEAPU8[ptr + n] = 0;
    const r = Module._pw_replay(ptr, n);
    Module._free(ptr);
    const said = Module.UTF8ToString(Module._pw_text());
    if (r === 1) {
      status(name + ': ' + said);
      return;
    }
    setpause(false);
    setended(false);
    replaying = true;
    status('Replaying ' + name + (said ? ': ' + said : '') + ' (Esc ends it)');
  }

  // A game shared as an address: its demo, compressed (zlib, whose checksum tells a changed
  // link) and in base64url, after #demo= in the fragment, which no server is sent. Opening it
  // replays the game. docs/browser.md has a one-line command that makes a demo file of it.
  const linkmax = 16000; // characters of the whole address; chats and mail keep links this long
  function base64url(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function unbase64url(text) {
    const s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }
  function through(stream, bytes) {
    return new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer()
      .then((b) => new Uint8Array(b));
  }
  let sharedlink = '', linkseen = false;
  let started = null;
  const running = new Promise((ok) => { started = ok; }); // the game's first frame
  function share() {
    if (!ready || !window.CompressionStream) {
      if (ready) status('This browser cannot make a link: Save demo keeps the game as a file.');
      return Promise.resolve('');
    }
    const text = Module.UTF8ToString(Module._pw_demo());
    return through(new CompressionStream('deflate'), new TextEncoder().encode(text)).then((z) => {
      const link = location.href.split(/[?#]/)[0] + '#demo=' + base64url(z);
      if (link.length > linkmax) {
        status('This game is too long for a link (' + link.length + ' characters, at most ' +
               linkmax + '): Save demo keeps it as a file.');
        return '';
      }
      sharedlink = link;
      // The address bar holds it, to copy; the clipboard too, where the browser allows.
      history.replaceState(null, '', link);
      const said = 'The address now replays this game to frame ' + frame + ' (' + link.length +
                   ' characters): copy it to share it';
      status(said + '.');
      if (navigator.clipboard && window.isSecureContext)
        navigator.clipboard.writeText(link).then(() => status(said + ': it is copied.'), () => {});
      return link;
    });
  }
  $('share').addEventListener('click', share);
  function openlink() {
    const m = /^#demo=(.*)$/.exec(location.hash);
    if (!m || location.href === sharedlink) return;
    const cut = 'This shared link is cut short or changed: ask for the whole address';
    let bytes;
    try {
      bytes = unbase64url(m[1]);
    } catch (e) {
      status(cut + ' (it holds characters no link has).');
      return;
    }
    if (!window.DecompressionStream) {
      status('This browser cannot open a shared link; pixelwall.html or another browser can.');
      return;
    }
    through(new DecompressionStream('deflate'), bytes)
      .then((text) => replaybytes('the shared link', text), () => status(cut + '.'));
  }
  window.addEventListener('hashchange', () => { if (ready) openlink(); });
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
    share,
    told: () => $('told').textContent,
    palette: () => palette,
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
      // Installable (the manifest is named in the page), and once visited it plays without its
      // server. The offline copy is made once the page has loaded and its game runs: then the
      // browser holds what the page loaded, and the worker takes it from there.
      if (navigator.serviceWorker && window.isSecureContext) {
        const loaded = new Promise((ok) => (document.readyState === 'complete' ? ok()
          : window.addEventListener('load', ok, { once: true })));
        Promise.all([loaded, running]).then(() => navigator.serviceWorker.register('sw.js'))
          .catch((e) => console.log('no offline copy: ' + e.message));
      }
    }
  }
})();
