// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "support/launch.h"
#include "support/tempdir.h"

namespace pw {
namespace {

using Settings = test::tempdirtest;

parsed load(std::vector<std::string> args) {
    std::vector<const char*> argv{"pixelwall"};
    for (auto& a : args) argv.push_back(a.c_str());
    return loadoptions(static_cast<int>(argv.size()), argv.data());
}

TEST_F(Settings, EachKeySetsItsOption) {
    const std::string path = at("good.conf");
    std::ofstream(path) << "# the window as I like it\n"
                           "; another comment\n"
                           "\n"
                           "scale = 3\n"
                           "fullscreen = yes\n"
                           "scaling = integer\n"
                           "fps=30\n"
                           "mute = true\n"
                           "autopause = off\n"
                           "map = Left=j,Right=l\n"
                           "volume = 80\n";
    options o;
    std::string fault;
    ASSERT_TRUE(readsettings(path, true, o, fault)) << fault;
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.scaling, scalemode::integer);
    EXPECT_EQ(o.fps, 30);
    EXPECT_TRUE(o.mute);
    EXPECT_FALSE(o.autopause);
    ASSERT_EQ(o.keymap.size(), 2u);
    EXPECT_EQ(o.keymap[1].name, "Right");
    EXPECT_EQ(o.keymap[1].code, 'l');
    EXPECT_EQ(o.mapfrom, path + ":10");
    EXPECT_EQ(o.volume, 80);

    // A switch can be said off, too.
    std::ofstream(path) << "fullscreen = no\nmute = off\n";
    options p;
    p.fullscreen = p.mute = true;
    ASSERT_TRUE(readsettings(path, true, p, fault)) << fault;
    EXPECT_FALSE(p.fullscreen);
    EXPECT_FALSE(p.mute);
}

TEST_F(Settings, ABadFileNamesItsLineAndFault) {
    struct row {
        const char* text;
        int line;
        const char* says;
    };
    const row table[] = {
        {"scale = 2\nscale = 3\n", 2, "'scale' is set twice"},
        {"scale = 17\n", 1, "scale takes a whole number from 1 to 16, not '17'"},
        {"\n\nfps = fast\n", 3, "fps takes a whole number from 10 to 1000"},
        {"fullscreen = maybe\n", 1, "fullscreen is yes or no, not 'maybe'"},
        {"scaling = smooth\n", 1, "scaling is sharp or integer, not 'smooth'"},
        {"autopause = yes\n", 1, "autopause is on or off"},
        {"map = Left\n", 1, "map: 'Left' is not KEY=CODE"},
        {"colour = red\n", 1, "no setting is called 'colour'"},
        {"seed = 4\n", 1, "'seed' is for the command line only"},
        {"trace = /tmp/x\n", 1, "'trace' is for the command line only"},
        {"scale = 2\n[window]\nfps = 30\n", 3, "no sections"},
        {"# fine\nscale 2\n", 2, "not a 'name = value' line"},
        {"scale = 2\nthis is not a setting\nscale = 4\n", 2, "not a 'name = value' line"},
    };
    for (const row& r : table) {
        const std::string path = at("bad.conf");
        std::ofstream(path) << r.text;
        options o;
        std::string fault;
        EXPECT_FALSE(readsettings(path, true, o, fault)) << r.text;
        const std::string want = path + ":" + std::to_string(r.line) + ": ";
        EXPECT_EQ(fault.rfind(want, 0), 0u) << r.text << " gave: " << fault;
        EXPECT_NE(fault.find(r.says), std::string::npos) << r.text << " gave: " << fault;
    }
    options o;
    std::string fault;
    EXPECT_TRUE(readsettings(at("none.conf"), false, o, fault)) << "a missing usual file is fine";
    EXPECT_FALSE(readsettings(at("none.conf"), true, o, fault));
    EXPECT_NE(fault.find("none.conf: cannot be read: No such file"), std::string::npos) << fault;
    EXPECT_TRUE(readsettings(at("none.conf/deeper.conf"), false, o, fault));
    EXPECT_FALSE(readsettings(dir, true, o, fault));
    EXPECT_EQ(fault, dir + ": is a folder, not a settings file");
}

// The usual file, under XDG_CONFIG_HOME; the command line wins over it.
TEST_F(Settings, TheCommandLineWinsOverTheUsualFile) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedvalue = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    std::filesystem::create_directories(dir + "/pixelwall");
    std::ofstream(dir + "/pixelwall/pixelwall.conf") << "scale = 3\nfps = 30\nmap = arrows\n";
    std::ofstream(at("other.conf")) << "scale = 1\n";

    const parsed usual = load({});
    ASSERT_TRUE(usual.error.empty()) << usual.error;
    EXPECT_EQ(usual.opt.scale, 3);
    EXPECT_EQ(usual.opt.fps, 30);
    EXPECT_EQ(usual.opt.keymap.size(), 4u);

    const parsed over = load({"--fps", "50", "--map", "x=q"});
    ASSERT_TRUE(over.error.empty()) << over.error;
    EXPECT_EQ(over.opt.scale, 3);
    EXPECT_EQ(over.opt.fps, 50);
    ASSERT_EQ(over.opt.keymap.size(), 1u);
    EXPECT_EQ(over.opt.mapfrom, "--map");

    const parsed other = load({"--config", at("other.conf")});
    EXPECT_EQ(other.opt.scale, 1);
    EXPECT_EQ(other.opt.fps, 60);
    const parsed none = load({"--no-config"});
    EXPECT_EQ(none.opt.scale, 0);
    EXPECT_FALSE(load({"--no-config", "--config", "x"}).error.empty());
    // Help and version do not depend on a good settings file.
    std::ofstream(dir + "/pixelwall/pixelwall.conf") << "scale = huge\n";
    EXPECT_TRUE(load({"--help"}).error.empty());
    EXPECT_TRUE(load({"--headless", "--frames", "1"}).settings);

    if (saved)
        setenv("XDG_CONFIG_HOME", savedvalue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// A bad file ends the program before any window opens: status 2 (not 1, which a missing
// display would give) and one line.
TEST_F(Settings, ABadFileStopsTheProgramBeforeTheWindow) {
    std::filesystem::create_directories(dir + "/pixelwall");
    const std::string path = dir + "/pixelwall/pixelwall.conf";
    for (const char* text : {"scale = 0\n", "map = Nokey=j\n"}) {
        std::ofstream(path) << "# mine\n" << text;
        const auto r = test::runpixelwall({"--frames", "1"}, {"DISPLAY", "WAYLAND_DISPLAY"},
                                          {"XDG_CONFIG_HOME=" + dir});
        EXPECT_EQ(r.status, 2) << text;
        EXPECT_EQ(r.err.rfind("pixelwall: " + path + ":2: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The command line's map is checked as well, and named as the command line's.
    const auto r = test::runpixelwall({"--no-config", "--map", "Nokey=j"}, {"DISPLAY"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "pixelwall: --map: no key is called 'Nokey'\n");
}

} // namespace
} // namespace pw
