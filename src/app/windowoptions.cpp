// SPDX-License-Identifier: MIT
#include "app/windowoptions.h"

#include <cstdio>
#include <string>

#include "app/shotsave.h"
#include "hosts/common/padbuttons.h"

namespace pw {

// Turns a run's options into the window's settings, putting the default pad map in place of an
// empty one and an empty shot key in place of "none". It also gives the window a callback that
// saves a screenshot and returns the notice for success or failure.
windowsettings windowfor(const options& o) {
    windowsettings w;
    w.scale = o.scale;
    w.scalefrom = o.scalefrom;
    w.fullscreen = o.fullscreen;
    w.scaling = o.scaling;
    w.palette = o.palette;
    w.fps = o.fps;
    w.mute = o.mute;
    w.volume = o.volume;
    w.keepimage = !o.screenshot.empty();
    w.autopause = o.autopause;
    w.keymap = o.keymap;
    w.notices = o.notices;
    w.pads = !o.nopad;
    w.padmap = o.padmap;
    if (w.padmap.empty()) {
        std::string ignored;
        parsekeymap(defaultpadmap, w.padmap, ignored);
    }
    w.shotkey = o.shotkey == "none" ? "" : o.shotkey;
    // The palette is captured by value, so the callback does not depend on o still existing; the
    // folder is looked up afresh at each shot.
    w.savescreen = [colours = o.palette](const screen& scr) {
        std::string error;
        const std::string path = saveshot(scr, picturesfolder(), error, colours);
        if (path.empty()) {
            std::fprintf(stderr, "pixelwall: screenshot not saved: %s\n", error.c_str());
            return "screenshot not saved: " + error;
        }
        return "saved " + path;
    };
    return w;
}

} // namespace pw
