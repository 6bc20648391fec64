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
#include "app/standardstreams.h"
#include "app/windowoptions.h"
#include "hosts/common/quoted.h"
#include "hosts/headless/headless.h"
#ifdef PIXELWALL_HAVE_WINDOW
#include "hosts/sdl/sdlkeys.h"
#include "hosts/sdl/windowhost.h"
#endif

namespace {

// Gives a null pointer when no window opens, with the reason already on stderr, so a caller has
// only to test the result. Both builds keep this signature, which spares main an #ifdef of its
// own.
std::unique_ptr<pw::gamehost> makewindow(const pw::options& opt, pw::keyboard& kbd) {
#ifdef PIXELWALL_HAVE_WINDOW
    std::string error;
    if (auto h = pw::openwindow(pw::windowfor(opt), kbd, error)) return h;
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
    // "none" is let through without a lookup, as a word of the option and not a key's name.
    if (opt.shotkey != "none" && !pw::knownkeyname(opt.shotkey)) {
        std::fprintf(stderr, "pixelwall: --shotkey: no key is called '%s'\n", opt.shotkey.c_str());
        return false;
    }
#else
    (void)opt;
#endif
    // Without the window host there is no list of names to check against, so every name passes.
    return true;
}

} // namespace

// Exits with 2 for bad settings, options or key names, 1 when the help or version cannot be
// written, and otherwise with what rungame returns.
int main(int argc, char** argv) {
    pw::fillstandardstreams();
    const pw::parsed p = pw::loadoptions(argc, argv);
    // Tested before the general error below, which would add the --help hint to a settings
    // message.
    if (p.settings) {
        std::fprintf(stderr, "pixelwall: %s\n", p.error.c_str());
        return 2;
    }
    if (!p.error.empty()) {
        std::fprintf(stderr, "pixelwall: %s (see pixelwall --help)\n", p.error.c_str());
        return 2;
    }
    if (p.opt.help || p.opt.version) {
        // Help wins when both are asked for. The flush matters because fputs may only fill the
        // buffer, and a full disk then shows up at fflush.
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
    // Comes after help and version, so a wrong key name cannot block them, but before the headless
    // branch, so it stops those runs too.
    if (!checkkeymap(p.opt)) return 2;
    // The headless host takes no keyboard, so the one rungame offers is ignored.
    if (p.opt.headless) {
        return pw::rungame(p.opt, [&](pw::keyboard&) {
            return std::make_unique<pw::headlesshost>(!p.opt.screenshot.empty(), p.opt.fps);
        });
    }
    return pw::rungame(p.opt, [&](pw::keyboard& kbd) { return makewindow(p.opt, kbd); });
}
