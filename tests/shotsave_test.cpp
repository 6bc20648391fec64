// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/pngwrite.h"
#include "app/shotsave.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

using Pictures = test::tempdirtest;

// Sets environment variables for the length of a test, and puts them back.
class envscope {
  public:
    // The old value has to be kept before setenv replaces it; the other way round, the destructor
    // would put back the test's value.
    void set(const char* name, const std::string& value) {
        keep(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        keep(name);
        unsetenv(name);
    }
    // Runs on each way out of the scope, a failed ASSERT included, so one test's variables do not
    // reach the next.
    ~envscope() {
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

  private:
    // Only the first call for a name saves anything. If a test sets HOME twice, the second call
    // would otherwise record the test's own first value as the one to restore.
    void keep(const char* name) {
        for (const auto& s : saved)
            if (s.first == name) return;
        const char* v = std::getenv(name);
        saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    // An empty optional means the variable was not set and must be unset again, which is different
    // from one that was set to an empty string.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(Pictures, TheFolderIsXdgsElsePicturesElseTheCurrentOne) {
    namespace fs = std::filesystem;
    const std::string home = at("home");
    fs::create_directories(home + "/.config");
    fs::create_directories(home + "/Bilder");
    fs::create_directories(at("elsewhere"));
    struct row {
        const char* name;
        std::string xdgpictures; // XDG_PICTURES_DIR, empty for unset
        std::string userdirs;    // the line in user-dirs.dirs, empty for none
        bool picturesexists;
        std::string want;
    };
    // The rows go down the order of choice. The first has both the variable and user-dirs.dirs,
    // and the variable wins. A source that names a missing folder is passed over: $HOME/Nope does
    // not exist, so ~/Pictures is used. With nothing left, the answer is the current folder.
    const row table[] = {
        {"the variable", at("elsewhere"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"", true,
         at("elsewhere")},
        {"a variable naming nothing", at("gone"), "", true, home + "/Pictures"},
        {"user-dirs.dirs", "", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", true, home + "/Bilder"},
        {"user-dirs.dirs, absolute", "", "XDG_PICTURES_DIR=\"" + at("elsewhere") + "\"", true,
         at("elsewhere")},
        {"user-dirs.dirs naming nothing", "", "XDG_PICTURES_DIR=\"$HOME/Nope\"", true,
         home + "/Pictures"},
        {"~/Pictures", "", "", true, home + "/Pictures"},
        {"nothing", "", "", false, "."},
    };
    for (const row& r : table) {
        envscope env;
        env.set("HOME", home);
        // Without this variable the configuration is looked for in .config under HOME, where the
        // test writes its user-dirs.dirs.
        env.unset("XDG_CONFIG_HOME");
        if (r.xdgpictures.empty())
            env.unset("XDG_PICTURES_DIR");
        else
            env.set("XDG_PICTURES_DIR", r.xdgpictures);
        // The file is written afresh for each row. The desktop line in front of the wanted one
        // must be skipped, not taken for the pictures folder.
        std::ofstream(home + "/.config/user-dirs.dirs")
            << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            << r.userdirs << "\n";
        if (r.picturesexists)
            fs::create_directories(home + "/Pictures");
        else
            fs::remove_all(home + "/Pictures");
        EXPECT_EQ(picturesfolder(), r.want) << r.name;
    }
}

TEST_F(Pictures, EveryShotIsANewFileAndNothingIsWrittenOver) {
    auto scr = std::make_unique<screen>();
    scr->setcolor(14);
    scr->circle(100, 100, 20);
    const std::string reference = at("reference.png");
    {
        // The expected bytes come from writepng itself, so the test asks that a saved shot equals
        // the plain encoding of the same screen, whatever that encoding is.
        std::FILE* f = std::fopen(reference.c_str(), "wb");
        ASSERT_TRUE(f && writepng(f, *scr));
        std::fclose(f);
    }
    const std::string folder = at("shots");
    std::filesystem::create_directories(folder);
    std::set<std::string> names;
    std::string error;
    for (int i = 0; i < 3; ++i) {
        const std::string p = saveshot(*scr, folder, error);
        ASSERT_FALSE(p.empty()) << error;
        EXPECT_EQ(p.rfind(folder + "/pixelwall-", 0), 0u) << p;
        // The three shots follow each other quickly and may fall on the same time, so a name made
        // from the time alone could come twice; insert reports false for a repeat.
        EXPECT_TRUE(names.insert(p).second) << p << " twice";
        EXPECT_EQ(test::slurp(p), test::slurp(reference)) << p;
    }
    // Files already there under the names the next shots would take are kept as they are.
    std::set<std::string> others;
    for (int n = 2; n < 8; ++n) {
        for (const auto& name : names) {
            std::string other = name.substr(0, name.size() - 4);
            const std::size_t dash = other.find_last_of('-');
            // Counted with its dash, an added number such as -2 has two characters and is cut off;
            // a last part of four or more belongs to the name proper and stays. New numbers 2 to 7
            // are then put on the bare name.
            if (other.size() - dash < 4) other.resize(dash); // drop an earlier -N
            others.insert(other + "-" + std::to_string(n) + ".png");
        }
    }
    for (const auto& o : others)
        if (!names.count(o)) std::ofstream(o) << "keep";
    const std::string p = saveshot(*scr, folder, error);
    ASSERT_FALSE(p.empty()) << error;
    EXPECT_EQ(test::slurp(p), test::slurp(reference));
    for (const auto& o : others) {
        if (names.count(o) || o == p) continue;
        EXPECT_EQ(test::slurp(o), "keep") << o;
    }

    EXPECT_TRUE(saveshot(*scr, at("missing"), error).empty());
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// user-dirs.dirs is read only if it is a small regular file: a named pipe with no writer, a link
// to an endless device or a huge file there is passed over at once, and the next folder used.
TEST_F(Pictures, UserDirsIsReadOnlyWhenItIsASmallFile) {
    namespace fs = std::filesystem;
    const std::string home = at("home"), userdirs = home + "/.config/user-dirs.dirs";
    fs::create_directories(home + "/.config");
    fs::create_directories(home + "/Pictures");
    fs::create_directories(home + "/Bilder");
    // This line is valid and its folder exists. Where a row expects ~/Pictures although the file
    // holds the line, the answer shows that the whole file was passed over, not just its tail.
    const std::string line = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    struct row {
        const char* name;
        std::function<void()> make;
        std::string want;
    };
    const row table[] = {
        {"a small file", [&] { std::ofstream(userdirs) << line; }, home + "/Bilder"},
        {"a named pipe with no writer", [&] { ASSERT_EQ(mkfifo(userdirs.c_str(), 0600), 0); },
         home + "/Pictures"},
        {"a link to endless zeros", [&] { fs::create_symlink("/dev/zero", userdirs); },
         home + "/Pictures"},
        {"a file past the limit",
         [&] { std::ofstream(userdirs) << line << std::string(userdirsmost, '#') << "\n"; },
         home + "/Pictures"},
        {"a sparse gigabyte",
         [&] {
             std::ofstream(userdirs) << line;
             fs::resize_file(userdirs, 1ull << 30);
         },
         home + "/Pictures"},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        envscope env;
        env.set("HOME", home);
        env.unset("XDG_CONFIG_HOME");
        env.unset("XDG_PICTURES_DIR");
        // The next row needs the name free: mkfifo and create_symlink both fail on an existing
        // one, and writing through a leftover link would go to its target.
        fs::remove(userdirs);
        r.make();
        const auto from = std::chrono::steady_clock::now();
        EXPECT_EQ(picturesfolder(), r.want);
        EXPECT_LT(std::chrono::steady_clock::now() - from, std::chrono::milliseconds(500));
    }
}

// A shot that cannot be saved says where and why, and leaves no file behind.
TEST_F(Pictures, AFailedShotNamesTheFolderAndTheReason) {
    auto scr = std::make_unique<screen>();
    std::string error;
    EXPECT_TRUE(saveshot(*scr, at("missing"), error).empty());
    EXPECT_EQ(error, "cannot make a file in '" + at("missing") + "': No such file or directory");
    // A folder named with an escape sequence (XDG_PICTURES_DIR may name one) shows none.
    EXPECT_TRUE(saveshot(*scr, at("\x1b]0;x\x07\xc2\x9b"), error).empty());
    // Each offending byte becomes one question mark: the escape, the bell, and both bytes of
    // \xc2\x9b, which in UTF-8 is a control character as well. The file name really has those
    // bytes; only the message is changed.
    EXPECT_EQ(error, "cannot make a file in '" + at("?]0;x???") + "': No such file or directory");
    // A full disk: a tmpfs of the test's own, where mounting is permitted.
    const std::string disk = at("disk");
    std::filesystem::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8k") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // Serves as a guard that unmounts when the test ends, whichever way it ends. It borrows the
    // pointer from disk, which is declared earlier and so is destroyed later. MNT_DETACH lets the
    // unmount succeed even if something still has the folder in use.
    const std::unique_ptr<const char, void (*)(const char*)> unmount(
        disk.c_str(), [](const char* p) { umount2(p, MNT_DETACH); });
    {
        std::ofstream filler(disk + "/filler");
        // 64 KiB cannot fit in the 8 KiB disk, so this write runs out of room, as intended, and
        // leaves no space for the picture.
        filler << std::string(64 * 1024, 'f');
    }
    const auto before = std::distance(std::filesystem::directory_iterator(disk), {});
    EXPECT_TRUE(saveshot(*scr, disk, error).empty());
    EXPECT_EQ(error.rfind("could not write '" + disk + "/pixelwall-", 0), 0u) << error;
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    // The file could be created but not filled, so the message names the file and not the folder,
    // and the half-written file must be gone: the count is back to what it was with only the
    // filler there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk), {}), before);
}

} // namespace
} // namespace pw
