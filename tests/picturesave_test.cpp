// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "app/picturesave.h"
#include "app/screenshot.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

using Pictures = test::tempdirtest;

// Sets environment variables for the length of a test, and puts them back.
class envscope {
  public:
    // The old value has to be kept before setenv replaces it.
    void set(const char* name, const std::string& value) {
        keep(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        keep(name);
        unsetenv(name);
    }
    // A variable that was absent is unset again, not set to an empty string, since getenv tells
    // the two apart.
    ~envscope() {
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

  private:
    // Only the value from before the first change is kept. A second entry for the same name would
    // hold the test's own value and, being restored later, would win.
    void keep(const char* name) {
        for (const auto& s : saved)
            if (s.first == name) return;
        // The text is copied because a later setenv or unsetenv may invalidate the pointer getenv
        // returned.
        const char* v = std::getenv(name);
        saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The order is XDG_PICTURES_DIR, then the entry in user-dirs.dirs, then ~/Pictures, then ".". A
// candidate that names no existing folder is passed over: with the variable at "gone" and no
// entry, the answer is ~/Pictures.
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
        // Declared inside the loop, so each row ends with the environment restored and the next
        // starts from the same state.
        envscope env;
        env.set("HOME", home);
        // The rows write user-dirs.dirs under $HOME/.config, and a setting inherited from the
        // caller could point the lookup elsewhere.
        env.unset("XDG_CONFIG_HOME");
        if (r.xdgpictures.empty())
            env.unset("XDG_PICTURES_DIR");
        else
            env.set("XDG_PICTURES_DIR", r.xdgpictures);
        // The file is rewritten for each row, so no entry carries over. The comment and the
        // desktop entry ahead of it mean the right line has to be picked out.
        std::ofstream(home + "/.config/user-dirs.dirs")
            << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            << r.userdirs << "\n";
        // Pictures may remain from an earlier row, so the last row has to remove it to reach ".".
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
        std::FILE* f = std::fopen(reference.c_str(), "wb");
        ASSERT_TRUE(f && writepng(f, *scr));
        // Closing flushes the buffered PNG, which must be complete before slurp compares it with
        // the shots.
        std::fclose(f);
    }
    const std::string folder = at("shots");
    std::filesystem::create_directories(folder);
    std::set<std::string> names;
    std::string error;
    // Shots taken back to back must still get distinct names, and insert().second is false for a
    // repeated one.
    for (int i = 0; i < 3; ++i) {
        const std::string p = savepicture(*scr, folder, error);
        ASSERT_FALSE(p.empty()) << error;
        EXPECT_EQ(p.rfind(folder + "/pixelwall-", 0), 0u) << p;
        EXPECT_TRUE(names.insert(p).second) << p << " twice";
        EXPECT_EQ(test::slurp(p), test::slurp(reference)) << p;
    }
    // Files already there under the names the next shots would take are kept as they are.
    std::set<std::string> others;
    for (int n = 2; n < 8; ++n) {
        for (const auto& name : names) {
            // Drops the four characters of ".png" to get at the stem.
            std::string other = name.substr(0, name.size() - 4);
            const std::size_t dash = other.find_last_of('-');
            // The length counts the dash, so "-2" gives 2 and is cut off, while a last part of
            // three or more characters stays. Each stem then yields the names ending in -2 to -7.
            if (other.size() - dash < 4) other.resize(dash); // drop an earlier -N
            others.insert(other + "-" + std::to_string(n) + ".png");
        }
    }
    // Names the three shots already use are skipped, or their pictures would be overwritten here.
    for (const auto& o : others)
        if (!names.count(o)) std::ofstream(o) << "keep";
    const std::string p = savepicture(*scr, folder, error);
    ASSERT_FALSE(p.empty()) << error;
    EXPECT_EQ(test::slurp(p), test::slurp(reference));
    for (const auto& o : others) {
        if (names.count(o) || o == p) continue;
        EXPECT_EQ(test::slurp(o), "keep") << o;
    }

    // A missing folder is not created: the returned path is empty and error carries the reason.
    EXPECT_TRUE(savepicture(*scr, at("missing"), error).empty());
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

} // namespace
} // namespace pw
