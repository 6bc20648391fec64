// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "hosts/sdl/windowtitle.h"

namespace pw {
namespace {

// The title, or "" when the window is not to be given a new one.
std::string next(windowtitle& t, uint64_t now, const windowtitle::state& s) {
    const char* got = t.update(now, s);
    return got ? got : "";
}

TEST(WindowTitle, SaysWhatIsMostPressingAndIsMadeOnlyWhenThatChanges) {
    windowtitle t({{"Left", 'j'}, {"Space", 32}, {"F1", 200}});
    const std::string keys = "pixelwall · j l move · k laser · d a second ball · q quit";
    EXPECT_EQ(next(t, 0, {}), keys + " · map Left=j Space=32 F1=200");
    EXPECT_EQ(next(t, 1, {}), "") << "the same again";

    struct row {
        windowtitle::state s;
        const char* says;
    };
    for (const row& r : {row{{true, true, true, {}}, "pixelwall · paused: press a key to go on"},
                         row{{false, true, true, {}}, "pixelwall · Caps Lock is on"},
                         row{{false, false, true, {}}, "pixelwall · replay · Esc ends it"},
                         row{{false, false, false, {}}, "pixelwall · j l move"}}) {
        const std::string got = next(t, 2, r.s);
        EXPECT_EQ(got.rfind(r.says, 0), 0u) << got;
        EXPECT_EQ(next(t, 3, r.s), "") << r.says;
    }
}

TEST(WindowTitle, AMessageShowsOverEverythingUntilItsTime) {
    windowtitle t({});
    const windowtitle::state paused{true, false, false, {}};
    next(t, 0, paused);
    t.say("saved /tmp/a.png", 4000);
    EXPECT_EQ(next(t, 100, paused), "pixelwall · saved /tmp/a.png");
    EXPECT_EQ(next(t, 3999, paused), "");
    // A second message before the first has gone is said at once, and keeps its own time.
    t.say("saved /tmp/b.png", 5000);
    EXPECT_EQ(next(t, 3999, paused), "pixelwall · saved /tmp/b.png");
    EXPECT_EQ(next(t, 4500, paused), "");
    EXPECT_EQ(next(t, 5000, paused), "pixelwall · paused: press a key to go on");
    EXPECT_EQ(next(t, 6000, {}), "pixelwall · j l move · k laser · d a second ball · q quit");
    t.say("", 9000); // nothing to say
    EXPECT_EQ(next(t, 6001, {}), "");
}

// A game controller plugged in is named after the keys, and the title follows it as it comes
// and goes.
TEST(WindowTitle, NamesTheGameControllerAfterTheKeys) {
    windowtitle t({});
    const std::string keys = "pixelwall · j l move · k laser · d a second ball · q quit";
    EXPECT_EQ(next(t, 0, {}), keys);
    EXPECT_EQ(next(t, 1, {false, false, false, "Xbox Controller"}),
              keys + " · pad Xbox Controller");
    EXPECT_EQ(next(t, 2, {false, false, false, "Xbox Controller"}), "");
    EXPECT_EQ(next(t, 3, {}), keys);
    // Paused, the pause is said; the pad again once the keys are.
    EXPECT_EQ(next(t, 4, {true, false, false, "Pad"}), "pixelwall · paused: press a key to go on");
    EXPECT_EQ(next(t, 5, {false, false, false, "Pad"}), keys + " · pad Pad");
}

} // namespace
} // namespace pw
