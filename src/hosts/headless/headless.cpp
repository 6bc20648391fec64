// SPDX-License-Identifier: MIT
#include "hosts/headless/headless.h"

namespace pw {

namespace {
constexpr uint64_t sweepstep_us = 1500;
}

headlesshost::headlesshost(bool keepimage, int fps)
    : image(keepimage ? std::make_unique<screen>() : nullptr),
      frameperiod_us(1000000u / static_cast<uint64_t>(fps > 0 ? fps : 60)) {}

void headlesshost::framedelay(const screen& scr, speaker& spk) {
    if (image) {
        image->pixels() = scr.pixels();
        shown = true;
    }
    spk.settime(spk.time() + frameperiod_us);
    spk.drain();
}

void headlesshost::sweepdelay(const screen&, speaker& spk) {
    spk.settime(spk.time() + sweepstep_us);
    spk.drain();
}

} // namespace pw
