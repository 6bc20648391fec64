// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "hosts/common/gameclock.h"
#include "hosts/common/pacer.h"
#include "hosts/common/pckeys.h"
#include "hosts/common/presenter.h"
#include "hosts/gamehost.h"
#include "hosts/web/pagecalls.h"
#include "hosts/web/webaudio.h"

namespace pw {

// The game in a web page: its screen on a canvas, uploaded a changed tile at a time, keys from
// the page, the speaker through Web Audio, and the pace of a fixed frame rate kept by the page's
// clock. The waits hand control back to the browser until the next display frame: the game's
// code runs on as it is, suspended in its waits.
class webhost final : public gamehost {
  public:
    // The largest whole scale of the canvas: its pixels take a third of the page's memory.
    static constexpr int maxscale = 4;

    webhost(int fps, keyboard& kbd);

    void framedelay(const screen& scr, speaker& spk) override;
    void sweepdelay(const screen& scr, speaker& spk) override;
    void pollevents(bool acceptkeys) override;
    bool closed() const override { return stopping; }
    const screen* presented() const override { return &picture.shown(); }

    // A key from the page, typed at the next look between frames (or in the win sweep).
    void queue(const pccodes& c);
    // The colours the canvas shows the game's screen in: the whole canvas is drawn in them at
    // the next picture.
    void recolour(palettekind k) { picture.recolour(k); }
    // Ends the game after the current frame, without waiting any longer.
    void stop() { stopping = true; }
    // The sound up to the game's time, once the game is over.
    void silence(speaker& spk);
    // Waits for one display frame while no game runs, keeping the last picture at the page's
    // scale.
    void idle();

    // The main thread's time for each frame (the game and its presenting), in microseconds: the
    // last few hundred frames.
    static constexpr std::size_t costcount = 512;
    const std::array<float, costcount>& costs() const { return cost; }
    uint64_t costsamples() const { return costn; }

  private:
    // The canvas's pixels at the page's whole scale (the page blends any remainder), in room
    // for the largest, taken once; changed rectangles are uploaded to the page's canvas.
    class canvas final : public presenttarget {
      public:
        int scale = 0; // none yet
        const uint32_t* pixels() const { return rgba.get(); }
        pixeltarget open() override;
        void show(std::span<const rect> drawn) override;

      private:
        std::unique_ptr<uint32_t[]> rgba{
            new uint32_t[std::size_t{screenwidth} * screenheight * maxscale * maxscale]};
        std::array<int32_t, 4 * changefinder::maxrects> uploads{};
    };

    void present(const screen& scr);
    void waitforgametime(speaker& spk, const screen* scr);
    void yield();

    gameclock clock;
    pacer pace;
    webaudio audio;
    presenter picture;
    canvas page;

    std::array<pccodes, 32> pending{};
    std::size_t npending = 0;
    keyboard& kbd;
    bool acceptkeys = true;
    bool stopping = false;

    std::array<float, costcount> cost{};
    uint64_t costn = 0;
    double workstart = 0;
    int framesthistick = 0;
};

} // namespace pw
