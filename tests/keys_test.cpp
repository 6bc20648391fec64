// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "support/field.h"

namespace pw {
namespace {

using namespace std::string_view_literals;

// One frame of a key-memory case: the keys typed before it, and what it leaves.
struct keyframe {
    // The view's length counts, not a terminator: "\0K"sv holds two bytes, which a plain literal
    // would cut to none at its leading zero.
    std::string_view keys;
    // What the frame leaves, not what was typed: after l, typing k leaves 'l' again, because a
    // command that acts hands back the movement key.
    int keypress;
    int x;           // paddle position after the frame
    int ms = -1;     // -1: not looked at
    int dopple = -1; // -1: not looked at
    frameoutcome outcome = frameoutcome::next;
};

struct keycase {
    const char* what;
    // Decides whether d acts: at 50 it sets dopple and hands back the movement key, at 0 it stays
    // as the keypress and the paddle stands still.
    uint32_t score;
    std::vector<keyframe> frames;
};

// Every case starts with the paddle at 250, so that both directions show, and the balls low on
// the field, out of reach of the wall.
TEST(KeyMemory, CommandsAndHandBacksThroughTheFrame) {
    // The paddle moves 5 a frame. With l held at 255, a k frame stays at 255 and the next reaches
    // 260, while an a frame reaches 260 at once.
    const std::vector<keycase> cases = {
        {"no key: nothing acts", 0, {{"", 0, 250}, {"", 0, 250}}},
        {"j keeps moving", 0, {{"j", 'j', 245}, {"", 'j', 240}, {"", 'j', 235}}},
        {"l then k: no move in the k frame, on again after",
         0,
         {{"l", 'l', 255, 0}, {"k", 'l', 255, 1}, {"", 'l', 260, 1}}},
        {"k before any movement key stays", 0, {{"k", 'k', 250, 1}, {"", 'k', 250, 1}}},
        {"k during a flight is used up",
         0,
         {{"l", 'l', 255},
          {"k", 'l', 255, 1},
          {"", 'l', 260, 1},
          {"k", 'l', 260, 1},
          {"", 'l', 265, 1}}},
        {"two keys in one frame are read one a frame", 0, {{"lj", 'l', 255}, {"", 'j', 250}}},
        {"a after l: moves in the same frame", 0, {{"l", 'l', 255}, {"a", 'l', 260, -1, 0}}},
        {"a with no movement key yet", 0, {{"a", 0, 250, -1, 0}, {"", 0, 250}}},
        {"acting d after j: moves in the same frame",
         50,
         {{"j", 'j', 245, -1, 0}, {"d", 'j', 240, -1, 1}}},
        {"acting d with no movement key yet", 50, {{"d", 0, 250, -1, 1}}},
        {"d at score 0 waits and stops the paddle",
         0,
         {{"l", 'l', 255}, {"d", 'd', 255, -1, 0}, {"", 'd', 255, -1, 0}}},
        {"another key stops the paddle, a sets it going again",
         0,
         {{"l", 'l', 255}, {" ", ' ', 255}, {"", ' ', 255}, {"a", 'l', 260}}},
        {"upper case acts as any other key",
         50,
         {{"l", 'l', 255},
          {"J", 'J', 255},
          {"L", 'L', 255},
          {"K", 'K', 255, 0},
          {"D", 'D', 255, -1, 0},
          {"A", 'A', 255},
          {"Q", 'Q', 255, 0, 0, frameoutcome::next}}},
        {"a cursor key comes as 0, then its scan code",
         0,
         {{"l", 'l', 255}, {"\0K"sv, 0, 255}, {"", 'K', 255}}},
        {"a scan code equal to a command acts as it (Alt-F5 gives 108, l)",
         0,
         {{"j", 'j', 245}, {"\0l"sv, 0, 245}, {"", 'l', 250}}},
        {"q quits after its frame has run",
         0,
         {{"l", 'l', 255}, {"q", 'q', 255, 0, 0, frameoutcome::quit}}},
    };
    for (const keycase& c : cases) {
        // A new field for each case, so that no remembered key, ms or dopple carries over from the
        // one before.
        test::field f;
        test::startgame(f);
        // Set after startgame, so that these values hold whatever it sets up.
        f.g.x = 250;
        f.g.score = c.score;
        // The frames of a case share one field, so x adds up: j and then two frames without a key
        // give 245, 240, 235.
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const keyframe& k = c.frames[i];
            // All keys go in before the frame runs, but it reads only one: "lj" gives 'l' at 255,
            // and the waiting j brings x back to 250 in the next frame.
            for (char key : k.keys) f.pf->kbd.type(static_cast<uint8_t>(key));
            const frameoutcome out = runframe(f.g, *f.pf);
            const std::string where = std::string(c.what) + ", frame " + std::to_string(i + 1);
            EXPECT_EQ(f.g.keypress, k.keypress) << where;
            EXPECT_EQ(f.g.x, k.x) << where;
            // Zero is a value to check, so only a negative one skips the comparison.
            if (k.ms >= 0) {
                EXPECT_EQ(f.g.ms, k.ms) << where;
            }
            if (k.dopple >= 0) {
                EXPECT_EQ(f.g.dopple, k.dopple) << where;
            }
            EXPECT_EQ(out, k.outcome) << where;
        }
    }
}

// The rows share one field and their order matters: a, space and J must leave the 'l' typed before
// them, as d and L must leave the 'j'.
TEST(KeyMemory, KeybufRemembersOnlyMovementKeys) {
    test::field f;
    test::startgame(f);
    // The first pair is spelled out because the list takes its element type from it; the bare
    // braces after it could not supply one.
    for (auto [key, keybuf] : {std::pair{'k', 0},
                               {'l', 'l'},
                               {'a', 'l'},
                               {' ', 'l'},
                               {'J', 'l'},
                               {'j', 'j'},
                               {'d', 'j'},
                               {'L', 'j'}}) {
        f.pf->kbd.type(static_cast<uint8_t>(key));
        runframe(f.g, *f.pf);
        EXPECT_EQ(f.g.keybuf, keybuf) << "after " << key;
    }
}

} // namespace
} // namespace pw
