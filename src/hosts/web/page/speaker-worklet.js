// SPDX-License-Identifier: MIT
// Plays the speaker's sound as the game sends it, a frame's samples at a time. It starts (and,
// after running dry, starts again) only with a lead of samples in hand, so that the uneven
// arrival of frames makes no gaps. The game's clock and the sound card's drift apart a little:
// the queue is kept near its lead by shortening or lengthening silences, which makes no sound,
// and only a queue past its ceiling loses samples, from its old end.
const lead = 2400; // 50 ms at 48 kHz
const low = 1200;
const high = lead + 1600;
const ceiling = lead + 2400;

class Speaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0; // into the first chunk
    this.queued = 0;
    this.priming = true;
    this.tap = false;
    this.port.onmessage = (e) => {
      if (!(e.data instanceof Float32Array)) {
        this.tap = e.data.tap;
        return;
      }
      this.chunks.push(e.data);
      this.queued += e.data.length;
      while (this.queued > ceiling) this.drop(this.queued - ceiling);
    };
  }

  drop(n) {
    const first = this.chunks[0];
    const take = Math.min(n, first.length - this.offset);
    this.offset += take;
    this.queued -= take;
    if (this.offset === first.length) {
      this.chunks.shift();
      this.offset = 0;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (this.priming && this.queued >= lead) this.priming = false;
    for (let i = 0; i < out.length; i++) {
      if (this.priming || this.queued === 0) {
        this.priming = true;
        out[i] = 0;
        continue;
      }
      const v = this.chunks[0][this.offset];
      if (v === 0 && this.queued < low) {
        out[i] = 0; // a longer silence: the queue waits
        continue;
      }
      this.drop(1);
      if (v === 0 && this.queued > high) {
        i--; // a shorter silence: this sample is skipped
        continue;
      }
      out[i] = v;
    }
    if (this.tap) this.port.postMessage(out.slice());
    return true;
  }
}

registerProcessor('pixelwall-speaker', Speaker);
