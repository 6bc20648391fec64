// SPDX-License-Identifier: MIT
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>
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

// One option: its name, the name of its value (empty for a switch), its help text (lines after
// the first are its continuation) and what it does. The help is printed from this table, so the
// parser and the usage cannot disagree.
struct optiondef {
    std::string_view name;
    std::string_view alias; // a short name, or empty
    std::string_view value;
    std::string_view help;
    // Applies the option; returns an error text, or empty.
    std::string (*apply)(options&, std::string_view name, std::string_view value);
    // Whether a settings file may set it too.
    bool setting = false;
};

// A switch on the command line has no value; in a settings file it says yes or no.
template <bool options::*field>
std::string setswitch(options& o, std::string_view name, std::string_view v) {
    for (std::string_view yes : {"", "yes", "true", "on", "1"})
        if (v == yes) {
            o.*field = true;
            return {};
        }
    for (std::string_view no : {"no", "false", "off", "0"})
        if (v == no) {
            o.*field = false;
            return {};
        }
    return std::string(name) + " is yes or no, not '" + std::string(v) + "'";
}

std::string setautopause(options& o, std::string_view name, std::string_view v) {
    if (v != "on" && v != "off")
        return std::string(name) + " is on or off, not '" + std::string(v) + "'";
    o.autopause = v == "on";
    return {};
}

std::string setscaling(options& o, std::string_view name, std::string_view v) {
    if (v == "sharp")
        o.scaling = scalemode::sharp;
    else if (v == "integer")
        o.scaling = scalemode::integer;
    else
        return std::string(name) + " is sharp or integer, not '" + std::string(v) + "'";
    return {};
}

std::string setmap(options& o, std::string_view name, std::string_view v) {
    std::string error;
    if (!parsekeymap(v, o.keymap, error)) return std::string(name) + ": " + error;
    o.mapfrom = name;
    return {};
}

template <std::string options::*field>
std::string setfile(options& o, std::string_view name, std::string_view v) {
    if (v.empty()) return std::string(name) + " needs a file name";
    o.*field = v;
    return {};
}

template <class T, T options::*field, T lo, T hi>
std::string setnumber(options& o, std::string_view name, std::string_view v) {
    if (!number<T>(v, lo, hi, o.*field))
        return std::string(name) + " takes a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi) + ", not '" + std::string(v) + "'";
    return {};
}

std::string setseed(options& o, std::string_view name, std::string_view v) {
    uint32_t s = 0;
    if (!number<uint32_t>(v, 0, 65535, s))
        return std::string(name) + " takes a whole number from 0 to 65535, not '" + std::string(v) +
               "'";
    o.seed = static_cast<uint16_t>(s);
    return {};
}

std::string setkeys(options& o, std::string_view name, std::string_view v) {
    std::string error;
    if (!appendkeyscript(v, o.keys, error)) return std::string(name) + ": " + error;
    return {};
}

// The defaults the help names, from the options themselves.
const std::string fpshelp =
    "the game's speed in frames a second, 10 to 1000\n(default: " + std::to_string(options{}.fps) +
    "): how fast it runs, not how smooth";
const std::string volumehelp =
    "loudness of the sound, 0 to 100 (default: " + std::to_string(options{}.volume) + ")";

const optiondef definitions[] = {
    {"--seed", "", "N", "seed of the walls' colours, 0 to 65535\n(default: from the clock)",
     setseed},
    {"--headless", "", "",
     "no window and no sound, as fast as it goes;\nneeds --frames or --replay",
     setswitch<&options::headless>},
    {"--frames", "", "N", "end after frame N, as after q",
     setnumber<uint64_t, &options::frames, 1, 1000000000000ull>},
    {"--keys", "", "SCRIPT",
     "type keys at given frames: items F:KEYS separated\n"
     "by spaces, \\xHH for any byte, \\\\ for a backslash;\n"
     "e.g. '1:l 40:k 90:\\x20'",
     setkeys},
    {"--trace", "", "FILE",
     "write one JSON line per frame: the frame's\noutcome and state; - for standard output",
     setfile<&options::trace>},
    {"--screenshot", "", "FILE", "write a PNG of the screen as last shown when the\nrun ends",
     setfile<&options::screenshot>},
    {"--record", "", "FILE", "write a demo of the game: its seed, keys and last frame",
     setfile<&options::record>},
    {"--replay", "", "FILE",
     "play a demo back, ignoring the game's keys; ends\n"
     "after its last frame (Esc or --frames sooner)",
     setfile<&options::replay>},
    {"--force", "", "", "let --record replace an existing file", setswitch<&options::force>},
    {"--scale", "", "K",
     "open the window at K x K window pixels a screen\n"
     "pixel, 1 to 16 (default: the largest whole scale\n"
     "that fits the desktop with the window's frame; a\n"
     "larger K is cut to it); the window can be resized",
     setnumber<int, &options::scale, 1, 16>, true},
    {"--fullscreen", "", "", "start in full screen; Alt+Enter switches in and out",
     setswitch<&options::fullscreen>, true},
    {"--scaling", "", "MODE",
     "sharp (default): the largest 4:3 picture, its pixel\n"
     "edges at most one window pixel soft; integer: whole\n"
     "multiples only, black borders around",
     setscaling, true},
    {"--fps", "", "HZ", fpshelp, setnumber<int, &options::fps, 10, 1000>, true},
    {"--mute", "", "", "no sound", setswitch<&options::mute>, true},
    {"--volume", "", "N", volumehelp, setnumber<int, &options::volume, 0, 100>, true},
    {"--autopause", "", "HOW",
     "on (default) or off: pause when the window loses\n"
     "focus or is minimised",
     setautopause, true},
    {"--map", "", "KEYS",
     "keys that type another key: NAME=KEY pairs split by\n"
     "commas, SDL's key names on the left, one character\n"
     "or a code 0 to 255 (two digits or more) on the\n"
     "right, e.g. Left=j,Right=l,Space=k; 'arrows' is\n"
     "Left=j,Right=l,Up=k,Space=k",
     setmap, true},
    {"--config", "", "FILE", "read this settings file instead of the usual one",
     setfile<&options::config>},
    {"--no-config", "", "", "read no settings file", setswitch<&options::noconfig>},
    {"--help", "-h", "", "show this help", setswitch<&options::help>},
    {"--version", "", "", "show the version", setswitch<&options::version>},
};

} // namespace

std::string usage() {
    std::string text =
        "usage: pixelwall [options]\n"
        "\n"
        "A faithful port of a DOS brick game. Keys: j moves left, l moves right,\n"
        "k fires the laser, d buys a second ball (it costs a point a frame),\n"
        "a switches it off, q quits. In the window, Pause pauses (any key goes on),\n"
        "PrintScreen saves a screenshot in the pictures folder, Alt+Enter switches\n"
        "full screen; the game never sees these keys.\n"
        "\n"
        "options:\n";
    constexpr std::size_t helpcolumn = 21;
    for (const optiondef& d : definitions) {
        std::string head = "  ";
        if (!d.alias.empty()) head.append(d.alias).append(", ");
        head.append(d.name);
        if (!d.value.empty()) head.append(" ").append(d.value);
        head.resize(std::max(head.size() + 2, helpcolumn), ' ');
        std::string_view help = d.help;
        for (bool first = true; !help.empty(); first = false) {
            const std::size_t nl = help.find('\n');
            text += first ? head : std::string(helpcolumn, ' ');
            text += help.substr(0, nl);
            text += '\n';
            help = nl == std::string_view::npos ? std::string_view() : help.substr(nl + 1);
        }
    }
    text += "\n"
            "Settings: the file $XDG_CONFIG_HOME/pixelwall/pixelwall.conf (or\n"
            "~/.config/pixelwall/pixelwall.conf) sets, one 'name = value' a line, what\n"
            "the command line does not; switches take yes or no. The names:\n";
    // Whichever rows may be settings, so that a new one is listed as soon as it is marked.
    std::string line = " ";
    for (const optiondef& d : definitions) {
        if (!d.setting) continue;
        if (line.size() + d.name.size() > 78) {
            text.append(line).append(1, '\n');
            line.resize(1); // the indent
        }
        line.append(1, ' ').append(d.name.substr(2));
    }
    text.append(line).append(1, '\n');
    return text;
}

std::string applysetting(options& o, std::string_view name, std::string_view value,
                         const std::string& where) {
    for (const optiondef& d : definitions)
        if (d.name.substr(2) == name) {
            if (!d.setting)
                return std::string(1, '\'').append(name).append("' is for the command line only");
            const std::string error = d.apply(o, name, value);
            if (error.empty() && d.apply == setmap) o.mapfrom = where;
            return error;
        }
    return "no setting is called '" + std::string(name) + "'";
}

std::string configfolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME would name another folder in each folder the game starts from:
    // it is passed over, as other programs on the desktop pass it over.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    return {};
}

std::string settingsfile(const options& o) {
    if (o.noconfig) return {};
    if (!o.config.empty()) return o.config;
    const std::string folder = configfolder();
    return folder.empty() ? folder : folder + "/pixelwall/pixelwall.conf";
}

parsed parseoptions(int argc, const char* const* argv, const options& base) {
    parsed r;
    r.opt = base;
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
        for (const optiondef& d : definitions)
            if (d.name == arg || (!d.alias.empty() && d.alias == arg)) def = &d;
        if (!def) {
            r.error = "unknown option '" + std::string(argv[i]) + "'";
            return r;
        }
        if (!def->value.empty() && !inlinevalue) {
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
        } else if (def->value.empty() && inlinevalue) {
            r.error = std::string(def->name) + " takes no value";
            return r;
        }
        r.error = def->apply(r.opt, def->name, value);
        if (!r.error.empty()) return r;
    }
    // Sorted once, however many --keys there were.
    sortkeys(r.opt.keys);
    if (r.opt.help || r.opt.version) return r;
    if (!r.opt.replay.empty() && r.opt.seed)
        r.error = "--replay takes the seed from the demo: it cannot go with --seed";
    else if (!r.opt.replay.empty() && !r.opt.keys.empty())
        r.error = "--replay takes the keys from the demo: it cannot go with --keys";
    else if (r.opt.force && r.opt.record.empty())
        r.error = "--force goes with --record";
    else if (r.opt.noconfig && !r.opt.config.empty())
        r.error = "--config and --no-config cannot go together";
    // A replay ends by itself after the demo's last frame.
    else if (r.opt.headless && r.opt.frames == 0 && r.opt.replay.empty())
        r.error = "--headless needs --frames N (or --replay FILE)";
    return r;
}

} // namespace pw
