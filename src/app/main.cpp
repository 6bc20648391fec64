// SPDX-License-Identifier: MIT
// pixelwall: parse the options, pick a host, play.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/run.h"
#include "hosts/headless/headless.h"
#ifdef PIXELWALL_HAVE_WINDOW
#include "hosts/sdl/windowhost.h"
#endif

namespace {

// Turns the command line into an exit status. A parse error ends with 2, help or version text with
// 0, or with 1 if standard output refuses it; otherwise the status is whatever rungame returns.
// rungame is handed the options and a callable that builds the host, either the headless one or
// the window. The window's callable can yield null, and by then the reason is already on stderr.
std::unique_ptr<pw::gamehost> makewindow(const pw::options& opt) {
#ifdef PIXELWALL_HAVE_WINDOW
    pw::windowsettings w;
    w.scale = opt.scale;
    w.fullscreen = opt.fullscreen;
    w.fps = opt.fps;
    w.mute = opt.mute;
    w.volume = opt.volume;
    w.keepimage = !opt.screenshot.empty();
    std::string error;
    if (auto h = pw::openwindow(w, error)) return h;
    std::fprintf(stderr, "pixelwall: cannot open a window: %s (--headless runs without one)\n",
                 error.c_str());
#else
    (void)opt;
    std::fprintf(stderr, "pixelwall: cannot open a window: this build has no window host "
                         "(--headless runs without one)\n");
#endif
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const pw::parsed p = pw::parseoptions(argc, argv);
    // Checked before help, so a bad option on the same line wins: --help with an unknown option
    // prints the fault and returns 2.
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
    if (p.opt.headless) {
        return pw::rungame(p.opt, [&] {
            return std::make_unique<pw::headlesshost>(!p.opt.screenshot.empty(), p.opt.fps);
        });
    }
    // The lambda holds p by reference, which lasts until main returns.
    return pw::rungame(p.opt, [&] { return makewindow(p.opt); });
}
