// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/slurp.h"
#include "support/tempdir.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/run.h"
#include "hosts/gamehost.h"

namespace pw {
namespace {

// A stand-in for the window: the player types keys between frames and also in the middle of a
// frame, during its pause (as a window takes them during the win sweep's delays), and may close
// the window. Like a window, it types nothing while the run refuses the player's keys.
class playerhost final : public gamehost {
  public:
    std::vector<scriptedkey> between;  // typed before frame F reads its key
    std::vector<scriptedkey> midframe; // typed during frame F, after it read its key
    uint64_t closeafter = 0;           // the window is closed during this frame
    bool refusedkeys = false;          // some pollevents was told to take no keys
    bool tookkeys = false;             // some pollevents was told to take keys

    keyboard* kbd = nullptr; // given when the run makes its host

    void pollevents(bool acceptkeys) override {
        ++frame;
        accepting = acceptkeys;
        (acceptkeys ? tookkeys : refusedkeys) = true;
        typefrom(between);
    }
    void framedelay(const screen& scr, speaker&) override {
        image->pixels() = scr.pixels();
        shown = true;
        typefrom(midframe);
    }
    void sweepdelay(const screen&, speaker&) override { typefrom(midframe); }
    bool closed() const override { return closeafter != 0 && frame >= closeafter; }
    const screen* presented() const override { return shown ? image.get() : nullptr; }

  private:
    void typefrom(const std::vector<scriptedkey>& keys) {
        if (!accepting) return;
        for (const auto& k : keys)
            if (k.frame == frame) kbd->type(k.key);
    }

    uint64_t frame = 0;
    bool accepting = false;
    bool shown = false;
    std::unique_ptr<screen> image = std::make_unique<screen>();
};

// What the run's maker hands over: the run owns it, and it passes everything on to the
// player's host, which the test keeps.
class handover final : public gamehost {
  public:
    explicit handover(gamehost& h) : h(h) {}
    void framedelay(const screen& scr, speaker& spk) override { h.framedelay(scr, spk); }
    void sweepdelay(const screen& scr, speaker& spk) override { h.sweepdelay(scr, spk); }
    void pollevents(bool acceptkeys) override { h.pollevents(acceptkeys); }
    bool closed() const override { return h.closed(); }
    const screen* presented() const override { return h.presented(); }

  private:
    gamehost& h;
};

// A run on the player's host, which types into the run's keyboard as a window does.
int rungame(const options& opt, playerhost& p) {
    return pw::rungame(opt, hostmaker([&p](keyboard& k) {
                           p.kbd = &k;
                           return std::make_unique<handover>(p);
                       }));
}

std::vector<scriptedkey> keysof(uint64_t frame, const std::string& keys) {
    std::vector<scriptedkey> out;
    for (char c : keys) out.push_back({frame, static_cast<uint8_t>(c)});
    return out;
}

void append(std::vector<scriptedkey>& to, const std::vector<scriptedkey>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

using Replay = test::tempdirtest;

TEST_F(Replay, AWindowedGameReplaysFrameForFrameWhateverThePlayerTypes) {
    playerhost player;
    append(player.between, keysof(1, "l"));
    append(player.between, keysof(5, "jjjjjkkkkklllllaaaaaddddd")); // more than the buffer holds
    append(player.between, keysof(60, "k"));
    append(player.between, keysof(61, std::string("\0K", 2))); // a cursor key: 0, scan code
    append(player.midframe, keysof(80, "dJ"));
    append(player.midframe, keysof(81, "q")); // quits at the end of frame 83, after d and J
    player.closeafter = 500;
    options rec;
    rec.seed = 4242;
    rec.record = dir + "/game.demo";
    rec.trace = dir + "/played.jsonl";
    std::string error;
    ASSERT_TRUE(parsekeyscript("3:j 70:\\x20 70:a", rec.keys, error)) << error;
    ASSERT_EQ(rungame(rec, player), 0);

    demo d;
    ASSERT_TRUE(readdemo(rec.record, d, error)) << error;
    EXPECT_EQ(d.seed, 4242);
    EXPECT_EQ(d.lastframe, 83u) << "the frame that read the q";
    // Of the burst of frame 5 only what the empty buffer holds entered.
    size_t atfive = 0;
    for (const auto& k : d.keys) atfive += k.frame == 5;
    EXPECT_EQ(atfive, 15u);

    // The replay's player types q at once and closes nothing: none of it may count.
    playerhost watcher;
    append(watcher.between, keysof(2, "q"));
    append(watcher.midframe, keysof(3, "jjjj"));
    options rep;
    rep.replay = rec.record;
    rep.trace = dir + "/replayed.jsonl";
    ASSERT_EQ(rungame(rep, watcher), 0);
    EXPECT_TRUE(watcher.refusedkeys);
    EXPECT_FALSE(watcher.tookkeys);

    const std::string played = test::slurp(rec.trace);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(test::slurp(rep.trace), played);
    ASSERT_NE(watcher.presented(), nullptr);
    EXPECT_TRUE(watcher.presented()->pixels() == player.presented()->pixels());
}

TEST_F(Replay, ClosingTheWindowEndsTheRecordingWithThatFrame) {
    playerhost player;
    append(player.between, keysof(2, "lk"));
    player.closeafter = 37;
    options rec;
    rec.seed = 7;
    rec.record = dir + "/closed.demo";
    ASSERT_EQ(rungame(rec, player), 0);
    demo d;
    std::string error;
    ASSERT_TRUE(readdemo(rec.record, d, error)) << error;
    EXPECT_EQ(d.lastframe, 37u);
    ASSERT_EQ(d.keys.size(), 2u);

    // Watching it, the window is closed sooner: that ends the replay too.
    playerhost watcher;
    watcher.closeafter = 10;
    options rep;
    rep.replay = rec.record;
    rep.trace = dir + "/watched.jsonl";
    ASSERT_EQ(rungame(rep, watcher), 0);
    const std::string trace = test::slurp(rep.trace);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 10);
}

TEST_F(Replay, ABadDemoEndsTheRunBeforeTheGameStarts) {
    const std::string path = dir + "/bad.demo";
    std::ofstream(path) << "pixelwall-demo 1\nseed 1\nkey 1 300\nend 5\n";
    playerhost watcher;
    options rep;
    rep.replay = path;
    EXPECT_EQ(rungame(rep, watcher), 2);
    EXPECT_FALSE(watcher.refusedkeys || watcher.tookkeys) << "no frame ran";
}

} // namespace
} // namespace pw
