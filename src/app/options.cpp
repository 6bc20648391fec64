// SPDX-License-Identifier: MIT
#include "app/options.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/common/padbuttons.h"
#include "hosts/common/quoted.h"
#include "hosts/common/wholenumber.h"

namespace pw {

namespace {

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

// The option field a setter writes (named once: clang-formats of different ages space the
// member pointer's star otherwise).
template <class T> using optionfield = T options::*;

// A switch on the command line has no value (v is empty); in a settings file it says yes or
// no, and applysetting hands yes on as an empty value.
template <optionfield<bool> field>
std::string setswitch(options& o, std::string_view name, std::string_view v) {
    if (v.empty() || v == "no") {
        o.*field = v.empty();
        return {};
    }
    return std::string(name) + " is yes or no, not " + quoted(v);
}

std::string setautopause(options& o, std::string_view name, std::string_view v) {
    if (v != "on" && v != "off") return std::string(name) + " is on or off, not " + quoted(v);
    o.autopause = v == "on";
    return {};
}

template <optionfield<bool> field>
std::string setonoff(options& o, std::string_view name, std::string_view v) {
    if (v != "on" && v != "off") return std::string(name) + " is on or off, not " + quoted(v);
    o.*field = v == "on";
    return {};
}

// The key's name is SDL's, checked with the key map's before anything starts.
std::string setshotkey(options& o, std::string_view name, std::string_view v) {
    if (v.empty()) return std::string(name) + " names a key, or none";
    o.shotkey = std::string(v);
    return {};
}

std::string setpad(options& o, std::string_view name, std::string_view v) {
    o.nopad = v == "none";
    o.padmap.clear();
    if (o.nopad) return {};
    std::string error;
    if (v == "arrows" || !parsekeymap(v, o.padmap, error))
        return std::string(name) + ": " + (error.empty() ? "arrows is a keyboard's map" : error);
    for (const mappedkey& k : o.padmap)
        if (!ispadbutton(k.name))
            return std::string(name) + ": no game controller's button is called " + quoted(k.name);
    return {};
}

std::string setscaling(options& o, std::string_view name, std::string_view v) {
    if (v == "sharp")
        o.scaling = scaling::sharp;
    else if (v == "integer")
        o.scaling = scaling::integer;
    else
        return std::string(name) + " is sharp or integer, not " + quoted(v);
    return {};
}

std::string setmap(options& o, std::string_view name, std::string_view v) {
    std::string error;
    if (!parsekeymap(v, o.keymap, error)) return std::string(name) + ": " + error;
    o.mapfrom = name;
    return {};
}

template <optionfield<std::string> field>
std::string setfile(options& o, std::string_view name, std::string_view v) {
    if (v.empty()) return std::string(name) + " needs a file name";
    o.*field = v;
    return {};
}

template <class T, optionfield<T> field, T lo, T hi>
std::string setnumber(options& o, std::string_view name, std::string_view v) {
    if (!wholenumber<T>(v, lo, hi, o.*field))
        return std::string(name) + " takes a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi) + ", not " + quoted(v);
    return {};
}

std::string setseed(options& o, std::string_view name, std::string_view v) {
    uint32_t s = 0;
    if (!wholenumber<uint32_t>(v, 0, 65535, s))
        return std::string(name) + " takes a whole number from 0 to 65535, not " + quoted(v);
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
    {"--notices", "", "HOW",
     "on (default) or off: say over the picture, for a\n"
     "few seconds, what the title says (paused, a picture\n"
     "saved, Caps Lock on, the sound lost or back)",
     setonoff<&options::notices>, true},
    {"--shotkey", "", "KEY",
     "a second key that saves a picture as PrintScreen\n"
     "does, for desktops that take PrintScreen (default:\n"
     "F12; the game never sees it); 'none' for no key",
     setshotkey, true},
    {"--pad", "", "BUTTONS",
     "a game controller's buttons as keys: NAME=KEY pairs\n"
     "as --map has, SDL's names of the buttons on the left\n"
     "(default: dpleft=j,dpright=l,a=k,b=k,x=d,y=a; the\n"
     "left stick as the d-pad); Start pauses, Back held\n"
     "2 s quits; 'none' for no controller",
     setpad, true},
    {"--map", "", "KEYS",
     "keys that type another key: NAME=KEY pairs split by\n"
     "commas, SDL's key names on the left, one character\n"
     "or a code 0 to 255 (two digits or more) on the\n"
     "right, e.g. Left=j,Right=l,Space=k; 'arrows' is\n"
     "Left=j,Right=l,Up=k,Space=k; each key once (in any\n"
     "case), and not the window's PrintScreen or Pause",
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
            // A switch says yes or no here, and nothing else.
            const bool isswitch = d.value.empty();
            if (isswitch && value != "yes" && value != "no")
                return std::string(name) + " is yes or no, not " + quoted(value);
            const std::string error = d.apply(o, name, isswitch && value == "yes" ? "" : value);
            if (error.empty() && d.apply == setmap) o.mapfrom = where;
            if (error.empty() && d.name == "--scale") o.scalefrom = where + ": scale";
            return error;
        }
    return "no setting is called " + quoted(name);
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
            r.error = "unknown option " + quoted(argv[i]);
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
                r.error =
                    std::string(def->name) + " needs a value, not the option " + quoted(value);
                return r;
            }
        } else if (def->value.empty() && inlinevalue) {
            r.error = std::string(def->name) + " takes no value";
            return r;
        }
        r.error = def->apply(r.opt, def->name, value);
        if (!r.error.empty()) return r;
        if (def->name == "--scale") r.opt.scalefrom = "--scale"; // over the settings file's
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
