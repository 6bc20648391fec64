// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/optiontable.h"
#include "app/windowoptions.h"
#include "hosts/common/padbuttons.h"

namespace pw {
namespace {

options parsed(std::vector<std::string> args) {
    std::vector<const char*> argv{"pixelwall"};
    for (auto& a : args) argv.push_back(a.c_str());
    const auto p = parseoptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(p.error, "");
    return p.opt;
}

// Every option the settings file may set is the window's: each has a case here, a value other
// than its default, and the window's settings must show it (and must not show it without).
TEST(WindowOptions, EachWindowOptionReachesTheWindow) {
    struct reach {
        std::string value; // empty for a switch
        std::function<bool(const windowsettings&)> shows;
    };
    const std::map<std::string_view, reach> cases = {
        {"--scale", {"3", [](const windowsettings& w) { return w.scale == 3; }}},
        {"--fullscreen", {"", [](const windowsettings& w) { return w.fullscreen; }}},
        {"--scaling",
         {"integer", [](const windowsettings& w) { return w.scaling == scaling::integer; }}},
        {"--palette",
         {"high-contrast",
          [](const windowsettings& w) { return w.palette == palettekind::highcontrast; }}},
        {"--fps", {"30", [](const windowsettings& w) { return w.fps == 30; }}},
        {"--mute", {"", [](const windowsettings& w) { return w.mute; }}},
        {"--volume", {"7", [](const windowsettings& w) { return w.volume == 7; }}},
        {"--autopause", {"off", [](const windowsettings& w) { return !w.autopause; }}},
        {"--notices", {"off", [](const windowsettings& w) { return !w.notices; }}},
        {"--shotkey", {"F11", [](const windowsettings& w) { return w.shotkey == "F11"; }}},
        {"--pad",
         {"a=q",
          [](const windowsettings& w) {
              return w.pads && w.padmap.size() == 1 && w.padmap[0].name == "a" &&
                     w.padmap[0].code == 'q';
          }}},
        {"--map",
         {"Left=j",
          [](const windowsettings& w) {
              return w.keymap.size() == 1 && w.keymap[0].name == "Left" && w.keymap[0].code == 'j';
          }}},
    };
    const windowsettings plain = windowfor(options{});
    for (const optionrow& row : optionrows()) {
        if (!row.setting) continue;
        const auto c = cases.find(row.name);
        ASSERT_NE(c, cases.end()) << row.name << " is a window option with no case here";
        std::vector<std::string> args{std::string(row.name)};
        if (!c->second.value.empty()) args.push_back(c->second.value);
        EXPECT_TRUE(c->second.shows(windowfor(parsed(args)))) << row.name;
        EXPECT_FALSE(c->second.shows(plain)) << row.name;
    }
}

// Without options the window is the original game's: and the few settings that are not an
// option's value as it stands (the pad's map, no key, a picture kept) are made here.
TEST(WindowOptions, DefaultsAndTheValuesThatMeanSomethingElse) {
    const windowsettings plain = windowfor(options{});
    EXPECT_EQ(plain.scale, 0);
    EXPECT_EQ(plain.palette, palettekind::original);
    EXPECT_TRUE(plain.autopause && plain.notices && plain.pads);
    EXPECT_FALSE(plain.keepimage);
    EXPECT_EQ(plain.shotkey, "F12");
    std::vector<mappedkey> pad;
    std::string error;
    ASSERT_TRUE(parsekeymap(defaultpadmap, pad, error)) << error;
    ASSERT_EQ(plain.padmap.size(), pad.size());
    for (std::size_t i = 0; i < pad.size(); ++i) {
        EXPECT_EQ(plain.padmap[i].name, pad[i].name);
        EXPECT_EQ(plain.padmap[i].code, pad[i].code);
    }
    EXPECT_TRUE(plain.savescreen);

    EXPECT_FALSE(windowfor(parsed({"--pad", "none"})).pads);
    EXPECT_EQ(windowfor(parsed({"--shotkey", "none"})).shotkey, "");
    EXPECT_TRUE(windowfor(parsed({"--screenshot", "s.png"})).keepimage);
    // Where the scale was given goes with it, to be named if it does not fit.
    EXPECT_EQ(windowfor(parsed({"--scale", "2"})).scalefrom, "--scale");
    options fromfile;
    ASSERT_EQ(applysetting(fromfile, "scale", "2", "my.conf:4"), "");
    EXPECT_EQ(windowfor(fromfile).scalefrom, "my.conf:4: scale");
}

} // namespace
} // namespace pw
