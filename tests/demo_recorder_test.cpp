// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/slurp.h"
#include "support/tempdir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/demorecorder.h"
#include "app/keywatch.h"

namespace pw {
namespace {

// Checks how demorecorder turns the keys of a game into a demo file, and when that file takes its
// name. A recording goes from open through its record calls to finish; until finish succeeds the
// data sits in a temporary file beside the target, and a recorder destroyed unfinished removes it.
// Results are read back with readdemo, so writer and reader must agree. The folder listing shows
// what was left behind.
class Recorder : public test::tempdirtest {
  protected:
    void SetUp() override {
        tempdirtest::SetUp();
        path = dir + "/game.demo";
    }

    // Sorted, because readdir gives names in no set order. Skipping names that begin with a dot
    // drops . and .., but would hide a dot-named temporary file too.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string path;
};

TEST_F(Recorder, WritesTheKeysThatEnteredWithTheFrameTheyWaitedAt) {
    demorecorder rec;
    std::string error;
    ASSERT_TRUE(rec.open(path, false, 321, error)) << error;
    // What the game in play hands the recorder at the start of each frame.
    keyboard kbd;
    keywatch watch;
    // take hands over just the keys that entered since its last call and leaves them in the
    // keyboard, so a key that waits through several frames is recorded once.
    const auto note = [&](uint64_t frame) {
        std::vector<uint8_t> came;
        watch.take(kbd, [&](uint8_t key) { came.push_back(key); });
        rec.record(frame, came);
    };
    for (int i = 0; i < 20; ++i) kbd.type(static_cast<uint8_t>('a' + i)); // 5 are dropped
    note(1);
    kbd.getch(); // frame 1 reads 'a'
    note(2);     // nothing new
    // Two reads have now freed two of the 15 places, so x and y fit and z does not.
    kbd.getch();
    kbd.type('x');
    kbd.type('y');
    kbd.type('z'); // the buffer was full again: dropped
    note(3);
    ASSERT_TRUE(rec.finish(7, error)) << error;

    demo d;
    ASSERT_TRUE(readdemo(path, d, error)) << error;
    EXPECT_EQ(d.seed, 321);
    EXPECT_EQ(d.lastframe, 7u);
    std::string keys;
    for (const auto& k : d.keys) keys += std::to_string(k.frame) + ":" + char(k.key) + " ";
    EXPECT_EQ(keys, "1:a 1:b 1:c 1:d 1:e 1:f 1:g 1:h 1:i 1:j 1:k 1:l 1:m 1:n 1:o 3:x 3:y ");
    EXPECT_EQ(files(), std::vector<std::string>{"game.demo"}) << "no temporary file is left";
}

TEST_F(Recorder, NothingIsInPlaceUntilTheEnd) {
    {
        demorecorder rec;
        std::string error;
        ASSERT_TRUE(rec.open(path, false, 1, error)) << error;
        const auto during = files();
        ASSERT_EQ(during.size(), 1u);
        EXPECT_NE(during[0], "game.demo");
        EXPECT_EQ(during[0].rfind("game.demo.", 0), 0u) << "kept next to the target";
    }
    EXPECT_TRUE(files().empty()) << "an unfinished recording leaves nothing behind";
}

TEST_F(Recorder, RefusesAnExistingFileUnlessForced) {
    std::ofstream(path) << "precious\n";
    demorecorder rec;
    std::string error;
    ASSERT_FALSE(rec.open(path, false, 1, error));
    EXPECT_EQ(error, "'" + path + "' already exists: --force records over it");
    EXPECT_EQ(test::slurp(path), "precious\n");
    EXPECT_EQ(files(), std::vector<std::string>{"game.demo"});

    ASSERT_TRUE(rec.open(path, true, 1, error)) << error;
    EXPECT_EQ(test::slurp(path), "precious\n") << "replaced only at the end";
    ASSERT_TRUE(rec.finish(3, error)) << error;
    demo d;
    EXPECT_TRUE(readdemo(path, d, error)) << error;
}

TEST_F(Recorder, AFileThatAppearedDuringTheRunIsKept) {
    demorecorder rec;
    std::string error;
    ASSERT_TRUE(rec.open(path, false, 1, error)) << error;
    std::ofstream(path) << "made meanwhile\n";
    // The path was free at open, so finish has to look again before it takes the name. It fails
    // but keeps the temporary file, so the recording is not lost and the folder holds both files.
    ASSERT_FALSE(rec.finish(3, error));
    EXPECT_NE(error.find("what was written is in '" + path + "."), std::string::npos) << error;
    EXPECT_EQ(test::slurp(path), "made meanwhile\n");
    EXPECT_EQ(files().size(), 2u);
}

TEST_F(Recorder, RefusesWhatCannotBeWritten) {
    demorecorder rec;
    std::string error;
    EXPECT_FALSE(rec.open(dir, true, 1, error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
    EXPECT_FALSE(rec.open(dir + "/no/such/folder.demo", false, 1, error));
    EXPECT_NE(error.find("cannot record into"), std::string::npos) << error;
}

TEST_F(Recorder, TheDemoGetsTheUsualPermissions) {
    // The mask is process-wide and decides the result: 0666 less 022 is 0644. A temporary file
    // left at 0600 would fail this test.
    const mode_t old = umask(022);
    demorecorder rec;
    std::string error;
    ASSERT_TRUE(rec.open(path, false, 1, error)) << error;
    ASSERT_TRUE(rec.finish(1, error)) << error;
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

} // namespace
} // namespace pw
