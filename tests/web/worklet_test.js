// SPDX-License-Identifier: MIT
// The page's audio worklet under node, fed as the game feeds it: a frame's samples at a time,
// at a pace a little off the sound card's. Every sample of every tone must come out, in order
// and without a break; only silences may grow or shrink.
'use strict';
const assert = require('assert');
const fs = require('fs');
const vm = require('vm');

let Processor = null;
globalThis.AudioWorkletProcessor = class {
  constructor() { this.port = { postMessage() {}, onmessage: null }; }
};
globalThis.registerProcessor = (name, cls) => { Processor = cls; };
vm.runInThisContext(fs.readFileSync(process.argv[2], 'utf8'));

const quantum = 128;
const perframe = 800; // 60 frames a second at 48 kHz

// A game of tones and silences. A tone's samples are never 0 and count up by one from a start
// of their own (a multiple of 4096), so that a break inside a tone shows.
function game(seconds) {
  const s = [];
  let base = 0;
  while (s.length < seconds * 48000) {
    const tone = 720 + (s.length % 7) * 400; // 15 ms blips and longer tones
    base += 4096;
    for (let i = 0; i < tone; i++) s.push((base + i) * (i % 2 ? -1 : 1));
    const silence = 2400 + (s.length % 5) * 1200;
    for (let i = 0; i < silence; i++) s.push(0);
  }
  return s;
}

// Plays the game with frames arriving every `period` quanta of the card's (not a whole number:
// the two clocks drift apart).
function play(samples, period) {
  const p = new Processor();
  const out = [];
  let sent = 0, due = 0, quanta = 0;
  while (sent < samples.length || p.queued > 0) {
    while (sent < samples.length && due <= quanta) {
      p.port.onmessage({ data: Float32Array.from(samples.slice(sent, sent + perframe)) });
      sent += perframe;
      due += period;
    }
    const block = new Float32Array(quantum);
    p.process([], [[block]]);
    out.push(...block);
    quanta++;
    assert(p.queued <= 4800, 'the queue grew past its ceiling');
    if (quanta > 1e6) break;
  }
  return out;
}

function tones(s) { return s.filter((v) => v !== 0); }

function longestbreak(s) {
  // The longest run of silence inside a tone: a tone's samples count up by one.
  let worst = 0;
  for (let i = 1, last = 0, gap = 0; i < s.length; i++) {
    if (s[i] === 0) { gap++; continue; }
    const v = Math.abs(s[i]);
    if (last && v % 4096 !== 0) worst = Math.max(worst, gap);
    last = v;
    gap = 0;
  }
  return worst;
}

const samples = game(60);
for (const drift of [1, 1.005, 0.995, 1.02, 0.98]) {
  const out = play(samples, (perframe / quantum) * drift);
  const want = tones(samples), got = tones(out);
  assert.strictEqual(got.length, want.length, `drift ${drift}: tone samples lost`);
  assert.deepStrictEqual(got, want, `drift ${drift}: tone samples out of order`);
  assert.strictEqual(longestbreak(out), 0, `drift ${drift}: a tone broke off`);
  console.log(`drift ${drift}: ${want.length} tone samples, all played without a break`);
}
