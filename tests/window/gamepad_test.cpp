// SPDX-License-Identifier: MIT
// A game controller in a real window under an Xvfb of the test's own: SDL's virtual joystick,
// plugged in once the window is open (as a pad is plugged in mid-game), pressed frame by frame,
// plays the same game as the same keys typed by a script: the same trace, line for line.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/keyscript.h"
#include "app/run.h"
#include "hosts/common/padbuttons.h"
#include "hosts/headless/headless.h"
#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/windowhost.h"
#include "support/slurp.h"
#include "support/tempdir.h"
#include "support/xvfb.h"

namespace pw {
namespace {

// The pad's presses: at the start of a frame, a button down (and up again the next frame), or
// the left stick pushed to a position.
struct press {
    int button = -1; // SDL_GameControllerButton, or -1 for the stick
    int16_t stick = 0;
};

// The window host, with a virtual pad plugged in at its first frame and worked before each.
class padhost final : public gamehost {
  public:
    padhost(std::unique_ptr<gamehost> w, std::multimap<uint64_t, press> p)
        : inner(std::move(w)), presses(std::move(p)) {}
    void framedelay(const screen& s, speaker& spk) override { inner->framedelay(s, spk); }
    void sweepdelay(const screen& s, speaker& spk) override { inner->sweepdelay(s, spk); }
    bool closed() const override { return inner->closed(); }
    const screen* presented() const override { return inner->presented(); }

    void pollevents(bool accept) override {
        ++frame;
        if (frame == 1) plugin();
        if (pad) {
            for (int b : up) SDL_JoystickSetVirtualButton(pad, b, 0);
            up.clear();
            const auto [from, to] = presses.equal_range(frame);
            for (auto i = from; i != to; ++i) {
                if (i->second.button < 0) {
                    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, i->second.stick);
                } else {
                    SDL_JoystickSetVirtualButton(pad, i->second.button, 1);
                    up.push_back(i->second.button);
                }
            }
        }
        inner->pollevents(accept);
    }

  private:
    void plugin() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&d);
        if (index >= 0) pad = SDL_JoystickOpen(index);
    }

    std::unique_ptr<gamehost> inner;
    std::multimap<uint64_t, press> presses;
    std::vector<int> up;
    SDL_Joystick* pad = nullptr;
    uint64_t frame = 0;
};

class Gamepad : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string badrange;
        test::testdisplays(badrange);
        ASSERT_EQ(badrange, "");
        if (x.display.empty()) GTEST_SKIP() << x.error;
        setenv("DISPLAY", x.display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    options base(uint64_t frames, const std::string& trace) const {
        options o;
        o.seed = 5;
        o.frames = frames;
        o.trace = trace;
        return o;
    }

    // The game played in the window with the pad's presses; its status.
    int bypad(const options& o, std::multimap<uint64_t, press> p,
              std::vector<mappedkey> map = {}) const {
        if (map.empty()) {
            std::string e;
            parsekeymap(defaultpadmap, map, e);
        }
        return rungame(o, [&](keyboard& kbd) -> std::unique_ptr<gamehost> {
            windowsettings w;
            w.scale = 1;
            w.mute = true;
            w.autopause = false;
            w.padmap = map;
            std::string error;
            auto h = openwindow(w, kbd, error);
            if (!h) {
                ADD_FAILURE() << "no window: " << error;
                return nullptr;
            }
            return std::make_unique<padhost>(std::move(h), p);
        });
    }
    // The same game played headless from a key script.
    std::string bykeys(uint64_t frames, const std::string& script) const {
        options o = base(frames, dir + "/keys.jsonl");
        std::string e;
        EXPECT_TRUE(parsekeyscript(script, o.keys, e)) << e;
        EXPECT_EQ(rungame(o, [&](keyboard&) { return std::make_unique<headlesshost>(false, 60); }),
                  0);
        return test::slurp(o.trace);
    }

    test::xvfb x;
    test::tempdir folder;
    const std::string dir = folder.path();
};

// The names a pad map is checked against are SDL's, all of them.
TEST(PadButtons, AreTheNamesSdlGivesTheButtons) {
    std::vector<std::string_view> sdl;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        sdl.emplace_back(
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b)));
    EXPECT_EQ(std::vector<std::string_view>(padbuttons.begin(), padbuttons.end()), sdl);
}

TEST_F(Gamepad, PlaysTheGameOfTheSameKeys) {
    using B = SDL_GameControllerButton;
    // Each default button, the d-pad, and the stick: a push inside the dead zone types nothing,
    // past it the side's key once, held there nothing more, back and over to the other side
    // that side's key.
    // clang-format off
    const std::multimap<uint64_t, press> presses{
        {20, {B::SDL_CONTROLLER_BUTTON_DPAD_RIGHT}}, {45, {B::SDL_CONTROLLER_BUTTON_A}},
        {70, {B::SDL_CONTROLLER_BUTTON_X}},         {95, {B::SDL_CONTROLLER_BUTTON_DPAD_LEFT}},
        {120, {B::SDL_CONTROLLER_BUTTON_Y}},        {140, {B::SDL_CONTROLLER_BUTTON_B}},
        {160, {-1, 9000}},                          {170, {-1, 30000}},
        {180, {-1, 32767}},                         {200, {-1, 0}},
        {215, {-1, -20000}},                        {240, {B::SDL_CONTROLLER_BUTTON_LEFTSHOULDER}},
    };
    // clang-format on
    const std::string trace = dir + "/pad.jsonl";
    ASSERT_EQ(bypad(base(300, trace), presses), 0);
    const std::string want = bykeys(300, "20:l 45:k 70:d 95:j 120:a 140:k 170:l 215:j");
    EXPECT_EQ(test::slurp(trace), want) << "the pad's game differs from the keys'";
    EXPECT_FALSE(want.empty());
}

TEST_F(Gamepad, ARemappedPadTypesItsOwnKeys) {
    using B = SDL_GameControllerButton;
    std::vector<mappedkey> map;
    std::string e;
    ASSERT_TRUE(parsekeymap("a=d,rightshoulder=l,dpleft=k", map, e)) << e;
    const std::multimap<uint64_t, press> presses{
        {20, {B::SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}},
        {50, {B::SDL_CONTROLLER_BUTTON_A}},
        {80, {B::SDL_CONTROLLER_BUTTON_DPAD_LEFT}},
        {100, {B::SDL_CONTROLLER_BUTTON_X}},
        {120, {-1, -32768}},
    };
    const std::string trace = dir + "/pad.jsonl";
    ASSERT_EQ(bypad(base(150, trace), presses, map), 0);
    // X is no longer mapped; the stick's left is the d-pad's left, now the laser.
    EXPECT_EQ(test::slurp(trace), bykeys(150, "20:l 50:d 80:k 120:k"));
}

// Back quits only when held: a tap does nothing, a hold of two seconds ends the game as q does.
TEST_F(Gamepad, BackQuitsOnlyWhenHeld) {
    using B = SDL_GameControllerButton;
    std::multimap<uint64_t, press> presses{{30, {B::SDL_CONTROLLER_BUTTON_BACK}}};
    // Held from frame 60 on: a press every frame keeps it down.
    for (uint64_t f = 60; f < 400; ++f) presses.insert({f, {B::SDL_CONTROLLER_BUTTON_BACK}});
    const std::string trace = dir + "/pad.jsonl";
    ASSERT_EQ(bypad(base(1000, trace), presses), 0);
    const std::string t = test::slurp(trace);
    std::size_t lines = 0;
    for (char c : t) lines += c == '\n';
    // About 120 frames of holding, from frame 60; the tap at 30 ended nothing.
    EXPECT_GT(lines, 60u + 100u);
    EXPECT_LT(lines, 60u + 160u);
    EXPECT_NE(t.rfind("\"outcome\":\"quit\""), std::string::npos) << t.substr(t.size() - 300);
}

} // namespace
} // namespace pw
