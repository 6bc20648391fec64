// SPDX-License-Identifier: MIT
// pixelwall: read the settings and the options, pick a host, play.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/run.h"
#include "app/settings.h"
#include "app/shotsave.h"
#include "app/standardstreams.h"
#include "hosts/common/quoted.h"
#include "hosts/headless/headless.h"
#ifdef PIXELWALL_HAVE_WINDOW
#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/sdlkeys.h"
#include "hosts/sdl/windowhost.h"
#endif

namespace {

#ifdef PIXELWALL_HAVE_WINDOW
// PrintScreen in the window: the PNG is written here, where the file formats live.
std::string savescreen(const pw::screen& scr) {
    std::string error;
    const std::string path = pw::saveshot(scr, pw::picturesfolder(), error);
    if (path.empty()) {
        std::fprintf(stderr, "pixelwall: screenshot not saved: %s\n", error.c_str());
        return "screenshot not saved: " + error;
    }
    return "saved " + path;
}
#endif

std::unique_ptr<pw::gamehost> makewindow(const pw::options& opt, pw::keyboard& kbd) {
#ifdef PIXELWALL_HAVE_WINDOW
    pw::windowsettings w;
    w.scale = opt.scale;
    w.scalefrom = opt.scalefrom;
    w.fullscreen = opt.fullscreen;
    w.scaling = opt.scaling;
    w.fps = opt.fps;
    w.mute = opt.mute;
    w.volume = opt.volume;
    w.keepimage = !opt.screenshot.empty();
    w.autopause = opt.autopause;
    w.keymap = opt.keymap;
    w.notices = opt.notices;
    w.pads = !opt.nopad;
    w.padmap = opt.padmap;
    if (w.padmap.empty()) {
        std::string ignored;
        pw::parsekeymap(pw::defaultpadmap, w.padmap, ignored);
    }
    w.shotkey = opt.shotkey == "none" ? "" : opt.shotkey;
    w.savescreen = savescreen;
    std::string error;
    if (auto h = pw::openwindow(w, kbd, error)) return h;
    // What a player without any display can still do, in the same line.
    std::fprintf(stderr,
                 "pixelwall: cannot open a window: %s (with no display, --headless --frames N "
                 "plays without one, and --screenshot or --record keeps what it played)\n",
                 error.c_str());
#else
    (void)opt;
    (void)kbd;
    std::fprintf(stderr, "pixelwall: cannot open a window: this build has no window host "
                         "(--headless runs without one)\n");
#endif
    return nullptr;
}

// The key map's names are SDL's: checked here, before anything starts.
bool checkkeymap(const pw::options& opt) {
#ifdef PIXELWALL_HAVE_WINDOW
    for (const pw::mappedkey& k : opt.keymap)
        if (!pw::knownkeyname(k.name)) {
            std::fprintf(stderr, "pixelwall: %s: no key is called %s\n", opt.mapfrom.c_str(),
                         pw::quoted(k.name).c_str());
            return false;
        }
    if (opt.shotkey != "none" && !pw::knownkeyname(opt.shotkey)) {
        std::fprintf(stderr, "pixelwall: --shotkey: no key is called '%s'\n", opt.shotkey.c_str());
        return false;
    }
#else
    (void)opt;
#endif
    return true;
}

} // namespace

int main(int argc, char** argv) {
    pw::fillstandardstreams();
    const pw::parsed p = pw::loadoptions(argc, argv);
    if (p.settings) {
        std::fprintf(stderr, "pixelwall: %s\n", p.error.c_str());
        return 2;
    }
    if (!p.error.empty()) {
        std::fprintf(stderr, "pixelwall: %s (see pixelwall --help)\n", p.error.c_str());
        return 2;
    }
    if (p.opt.help || p.opt.version) {
        const std::string text =
            p.opt.help ? pw::usage() : std::string("pixelwall ") + PIXELWALL_VERSION + "\n";
        // Written or failed: a help sent into a full disk is not a success.
        if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "pixelwall: cannot write to standard output: %s\n",
                         std::strerror(errno));
            return 1;
        }
        return 0;
    }
    if (!checkkeymap(p.opt)) return 2;
    if (p.opt.headless) {
        return pw::rungame(p.opt, [&](pw::keyboard&) {
            return std::make_unique<pw::headlesshost>(!p.opt.screenshot.empty(), p.opt.fps);
        });
    }
    return pw::rungame(p.opt, [&](pw::keyboard& kbd) { return makewindow(p.opt, kbd); });
}
