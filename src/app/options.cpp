// SPDX-License-Identifier: MIT
#include "app/options.h"

#include <charconv>
#include <functional>
#include <string_view>

namespace pw {

namespace {

template <class T> bool number(std::string_view text, T lo, T hi, T& out) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

struct optiondef {
    std::string_view name;
    bool takesvalue;
    // Applies the option; returns an error text, or empty.
    std::function<std::string(options&, std::string_view)> apply;
};

const std::vector<optiondef>& definitions() {
    static const std::vector<optiondef> defs = {
        {"--seed", true,
         [](options& o, std::string_view v) -> std::string {
             uint32_t s = 0;
             if (!number<uint32_t>(v, 0, 65535, s))
                 return "--seed takes a whole number from 0 to 65535, not '" + std::string(v) + "'";
             o.seed = static_cast<uint16_t>(s);
             return {};
         }},
        {"--headless", false,
         [](options& o, std::string_view) -> std::string {
             o.headless = true;
             return {};
         }},
        {"--frames", true,
         [](options& o, std::string_view v) -> std::string {
             if (!number<uint64_t>(v, 1, 1000000000000ull, o.frames))
                 return "--frames takes a whole number from 1 to 1000000000000, not '" +
                        std::string(v) + "'";
             return {};
         }},
        {"--keys", true,
         [](options& o, std::string_view v) -> std::string {
             std::string error;
             if (!parsekeyscript(v, o.keys, error)) return "--keys: " + error;
             return {};
         }},
        {"--trace", true,
         [](options& o, std::string_view v) -> std::string {
             if (v.empty()) return "--trace needs a file name";
             o.trace = v;
             return {};
         }},
        {"--screenshot", true,
         [](options& o, std::string_view v) -> std::string {
             if (v.empty()) return "--screenshot needs a file name";
             o.screenshot = v;
             return {};
         }},
        {"--record", true,
         [](options& o, std::string_view v) -> std::string {
             if (v.empty()) return "--record needs a file name";
             o.record = v;
             return {};
         }},
        {"--replay", true,
         [](options& o, std::string_view v) -> std::string {
             if (v.empty()) return "--replay needs a file name";
             o.replay = v;
             return {};
         }},
        {"--force", false,
         [](options& o, std::string_view) -> std::string {
             o.force = true;
             return {};
         }},
        {"--scale", true,
         [](options& o, std::string_view v) -> std::string {
             if (!number<int>(v, 1, 16, o.scale))
                 return "--scale takes a whole number from 1 to 16, not '" + std::string(v) + "'";
             return {};
         }},
        {"--fullscreen", false,
         [](options& o, std::string_view) -> std::string {
             o.fullscreen = true;
             return {};
         }},
        {"--fps", true,
         [](options& o, std::string_view v) -> std::string {
             if (!number<int>(v, 10, 1000, o.fps))
                 return "--fps takes a whole number from 10 to 1000, not '" + std::string(v) + "'";
             return {};
         }},
        {"--mute", false,
         [](options& o, std::string_view) -> std::string {
             o.mute = true;
             return {};
         }},
        {"--help", false,
         [](options& o, std::string_view) -> std::string {
             o.help = true;
             return {};
         }},
        {"--version", false,
         [](options& o, std::string_view) -> std::string {
             o.version = true;
             return {};
         }},
    };
    return defs;
}

} // namespace

std::string usage() {
    return "usage: pixelwall [options]\n"
           "\n"
           "A faithful port of a DOS brick game. Keys: j moves left, l moves right, k fires the\n"
           "laser, d buys a second ball (it costs a point a frame), a switches it off, q quits.\n"
           "\n"
           "options:\n"
           "  --seed N           seed of the walls' colours, 0 to 65535 (default: from the clock)\n"
           "  --headless         no window and no sound, as fast as it goes; needs --frames or\n"
           "                     --replay\n"
           "  --frames N         end after frame N, as after q\n"
           "  --keys SCRIPT      type keys at given frames: items F:KEYS separated by spaces,\n"
           "                     \\xHH for any byte, \\\\ for a backslash; e.g. '1:l 40:k "
           "90:\\x20'\n"
           "  --trace FILE       write one JSON line per frame: the frame's outcome and state\n"
           "  --screenshot FILE  write a PNG of the screen as last shown when the run ends\n"
           "  --record FILE      write a demo of the game: its seed, keys and last frame\n"
           "  --replay FILE      play a demo back, ignoring the keyboard; ends after its last\n"
           "                     frame (--frames can end it sooner)\n"
           "  --force            let --record replace an existing file\n"
           "  --scale K          show each screen pixel as K x K window pixels, 1 to 16\n"
           "                     (default: the largest that fits the desktop)\n"
           "  --fullscreen       start in full screen; Alt+Enter switches in and out\n"
           "  --fps HZ           frames per second, 10 to 1000 (default: 60)\n"
           "  --mute             no sound\n"
           "  --help             show this help\n"
           "  --version          show the version\n";
}

parsed parseoptions(int argc, const char* const* argv) {
    parsed r;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool inlinevalue = false;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlinevalue = true;
        }
        const optiondef* def = nullptr;
        for (const auto& d : definitions())
            if (d.name == arg) def = &d;
        if (!def) {
            r.error = "unknown option '" + std::string(argv[i]) + "'";
            return r;
        }
        if (def->takesvalue && !inlinevalue) {
            if (i + 1 >= argc) {
                r.error = std::string(def->name) + " needs a value";
                return r;
            }
            value = argv[++i];
            // "--record --headless" means a forgotten file name, not a file named --headless.
            if (value.starts_with("--")) {
                r.error = std::string(def->name) + " needs a value, not the option '" +
                          std::string(value) + "'";
                return r;
            }
        } else if (!def->takesvalue && inlinevalue) {
            r.error = std::string(def->name) + " takes no value";
            return r;
        }
        r.error = def->apply(r.opt, value);
        if (!r.error.empty()) return r;
    }
    if (r.opt.help || r.opt.version) return r;
    if (!r.opt.replay.empty() && r.opt.seed)
        r.error = "--replay takes the seed from the demo: it cannot go with --seed";
    else if (!r.opt.replay.empty() && !r.opt.keys.empty())
        r.error = "--replay takes the keys from the demo: it cannot go with --keys";
    else if (r.opt.force && r.opt.record.empty())
        r.error = "--force goes with --record";
    // A replay ends by itself after the demo's last frame.
    else if (r.opt.headless && r.opt.frames == 0 && r.opt.replay.empty())
        r.error = "--headless needs --frames N (or --replay FILE)";
    return r;
}

} // namespace pw
