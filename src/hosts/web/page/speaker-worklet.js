// SPDX-License-Identifier: MIT
// Plays the speaker's sound as the game sends it, a frame's samples at a time. It starts (and,
// after running dry, starts again) only with a lead of samples in hand, so that the uneven
// arrival of frames makes no gaps; more than a little beyond the lead is dropped from the old
// end, so that the sound never lags the picture by more than a frame or two.
const lead = 2400; // 50 ms at 48 kHz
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
      if (typeof e.data === 'object' && 'tap' in e.data) {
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
    let i = 0;
    if (this.priming && this.queued >= lead) this.priming = false;
    while (!this.priming && i < out.length && this.queued > 0) {
      const first = this.chunks[0];
      const take = Math.min(out.length - i, first.length - this.offset);
      out.set(first.subarray(this.offset, this.offset + take), i);
      i += take;
      this.drop(take);
    }
    if (i < out.length) {
      out.fill(0, i);
      if (!this.priming && this.queued === 0) this.priming = true;
    }
    if (this.tap) this.port.postMessage(out.slice());
    return true;
  }
}

registerProcessor('pixelwall-speaker', Speaker);
