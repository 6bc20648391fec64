// pixelwall: parse the options, pick a host, play.
#include <cstdio>
#include <memory>

#include "app/options.h"
#include "app/run.h"
#include "hosts/headless/headless.h"

int main(int argc, char** argv) {
    const pw::parsed p = pw::parseoptions(argc, argv);
    if (!p.error.empty()) {
        std::fprintf(stderr, "pixelwall: %s (see pixelwall --help)\n", p.error.c_str());
        return 2;
    }
    if (p.opt.help) {
        std::fputs(pw::usage().c_str(), stdout);
        return 0;
    }
    if (p.opt.version) {
        std::printf("pixelwall %s\n", PIXELWALL_VERSION);
        return 0;
    }
    if (p.opt.headless) {
        return pw::rungame(p.opt, [&] {
            return std::make_shared<pw::headlesshost>(!p.opt.screenshot.empty(), 60);
        });
    }
    std::fprintf(stderr, "pixelwall: cannot open a window: this build has no window host "
                         "(--headless runs without one)\n");
    return 1;
}
