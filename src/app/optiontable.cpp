// SPDX-License-Identifier: MIT
#include "app/optiontable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/keymap.h"
#include "hosts/common/padbuttons.h"
#include "hosts/common/quoted.h"
#include "hosts/common/wholenumber.h"

namespace pw {

namespace {

// A switch on the command line has no value (v is empty); in a settings file it says yes or
// no, and applysetting hands yes on as an empty value.
template <optionfield<bool> field>
std::string setswitch(options& o, const optionrow&, std::string_view name, std::string_view v) {
    // An empty v sets true and "no" sets false: --mute arrives empty and turns the field on.
    // Anything else leaves the field as it was and is refused.
    if (v.empty() || v == "no") {
        o.*field = v.empty();
        return {};
    }
    return std::string(name) + " is yes or no, not " + quoted(v);
}

// "a", "a or b", "a, b or c": the row's words in a message.
std::string wordlist(const optionrow& row) {
    std::string text;
    for (std::size_t i = 0; i < row.words.size(); ++i) {
        // The separator goes before each word but the first. For three words, i = 1 adds ", " and
        // i = 2, the last, adds " or "; for two words, i = 1 is already the last.
        if (i > 0) text += i + 1 == row.words.size() ? " or " : ", ";
        text += row.words[i];
    }
    return text;
}

// A value that is one of the row's words: the first sets the first of values, and so on.
template <auto field, auto... values>
std::string setchoice(options& o, const optionrow& row, std::string_view name, std::string_view v) {
    // The array's type is deduced from values, so they must share one type, and their order must
    // match the row's words.
    static constexpr std::array meanings{values...};
    const auto at = std::find(row.words.begin(), row.words.end(), v);
    // For a word that is not found, at is the end, and i becomes the number of words.
    const auto i = static_cast<std::size_t>(at - row.words.begin());
    // One test refuses an unknown word, whose i is words.size(), and guards the read of meanings
    // below. It relies on the row having no fewer words than values: with two of each, "integer"
    // gives 1 and is taken, a wrong word gives 2 and is refused. With a word missing from the row,
    // a wrong word would pick the last meaning.
    if (i >= meanings.size())
        return std::string(name) + " is " + wordlist(row) + ", not " + quoted(v);
    o.*field = meanings[i];
    return {};
}

// The key's name is SDL's, checked with the key map's before anything starts.
std::string setshotkey(options& o, const optionrow&, std::string_view name, std::string_view v) {
    // An empty value is refused, so turning the key off takes the word "none". That word gets no
    // case of its own here: it is stored below like a key's name, and the reader of shotkey has to
    // know it.
    if (v.empty()) return std::string(name) + " names a key, or none";
    if (ishostkey(v))
        return std::string(name) + ": " + quoted(v) + " is the window's own key: choose another";
    // Copied into a string of its own, since v is a view of text that the caller holds.
    o.shotkey = std::string(v);
    return {};
}

// Sets nopad and padmap together: "none" gives nopad with an empty map, and a good list of pairs
// gives a filled map with nopad false. On an error o may already be changed, so the caller must
// not go on with it.
std::string setpad(options& o, const optionrow&, std::string_view name, std::string_view v) {
    // Assigned both ways, so that a list of pairs given after an earlier "none" turns the
    // controller on again.
    o.nopad = v == "none";
    // Emptied before the early return, so that "none" also drops the pairs an earlier value or the
    // defaults put there.
    o.padmap.clear();
    if (o.nopad) return {};
    std::string error;
    // "arrows" is tested first, so parsekeymap is not called for it and error stays empty. That
    // emptiness is what chooses the message below, which counts on parsekeymap giving a text
    // whenever it fails.
    if (v == "arrows" || !parsekeymap(v, o.padmap, error))
        return std::string(name) + ": " + (error.empty() ? "arrows is a keyboard's map" : error);
    // Parsing is the same as for --map, so the names on the left still have to be checked as
    // buttons. The first one that is not a button ends the check and is the one named in the
    // message.
    for (const mappedkey& k : o.padmap)
        if (!ispadbutton(k.name))
            return std::string(name) + ": no game controller's button is called " + quoted(k.name);
    return {};
}

// Unlike setpad, this lets "arrows" through to parsekeymap, and it adds no check of its own to the
// names.
std::string setmap(options& o, const optionrow&, std::string_view name, std::string_view v) {
    std::string error;
    if (!parsekeymap(v, o.keymap, error)) return std::string(name) + ": " + error;
    return {};
}

// One function for each string field that holds a file name. It refuses an empty name and nothing
// else: whether the file can be read or written is found out when it is opened, and "-" passes as
// any other text does.
template <optionfield<std::string> field>
std::string setfile(options& o, const optionrow&, std::string_view name, std::string_view v) {
    if (v.empty()) return std::string(name) + " needs a file name";
    o.*field = v;
    return {};
}

// T comes first and is named in the row, so that lo and hi are converted to the field's type. The
// limits are part of the function, and the check and the message use the same ones.
template <class T, optionfield<T> field, T lo, T hi>
std::string setnumber(options& o, const optionrow&, std::string_view name, std::string_view v) {
    // The number goes straight into the field. For --scale, with limits 1 and 16, "17" is refused
    // with "--scale takes a whole number from 1 to 16" and the value quoted after it.
    if (!wholenumber<T>(v, lo, hi, o.*field))
        return std::string(name) + " takes a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi) + ", not " + quoted(v);
    return {};
}

std::string setseed(options& o, const optionrow&, std::string_view name, std::string_view v) {
    // Read into 32 bits first and stored in o only after the range check, so a refused seed leaves
    // the earlier one in place.
    uint32_t s = 0;
    if (!wholenumber<uint32_t>(v, 0, 65535, s))
        return std::string(name) + " takes a whole number from 0 to 65535, not " + quoted(v);
    // The cast loses nothing: 65535, the largest value let through, is also the largest that
    // uint16_t holds.
    o.seed = static_cast<uint16_t>(s);
    return {};
}

// Hands o.keys on as it stands, where setpad empties its map first, so appendkeyscript gets
// whatever an earlier --keys left there.
std::string setkeys(options& o, const optionrow&, std::string_view name, std::string_view v) {
    std::string error;
    if (!appendkeyscript(v, o.keys, error)) return std::string(name) + ": " + error;
    return {};
}

// The defaults the help names, from where they are defined.
const options defaults;

// Each row names what it has; the rest keep the defaults that optionrow gives them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const std::vector<optionrow> rows = {
    {.name = "--seed",
     .value = "N",
     .help = "seed of the walls' colours, 0 to 65535\n(default: from the clock)",
     .apply = setseed,
     .address = true},
    {.name = "--headless",
     .help = "no window and no sound, as fast as it goes;\nneeds --frames or --replay",
     .apply = setswitch<&options::headless>},
    {.name = "--frames",
     .value = "N",
     .help = "end after frame N, as after q",
     .apply = setnumber<uint64_t, &options::frames, 1, 1000000000000ull>,
     .address = true},
    {.name = "--keys",
     .value = "SCRIPT",
     .help = "type keys at given frames: items F:KEYS separated\n"
             "by spaces, \\xHH for any byte, \\\\ for a backslash;\n"
             "e.g. '1:l 40:k 90:\\x20'",
     .apply = setkeys,
     .address = true},
    {.name = "--trace",
     .value = "FILE",
     .help = "write one JSON line per frame: the frame's\noutcome and state; - for standard output",
     .apply = setfile<&options::trace>},
    {.name = "--screenshot",
     .value = "FILE",
     .help = "write a PNG of the screen as last shown when the\nrun ends",
     .apply = setfile<&options::screenshot>},
    {.name = "--record",
     .value = "FILE",
     .help = "write a demo of the game: its seed, keys and last frame",
     .apply = setfile<&options::record>},
    {.name = "--replay",
     .value = "FILE",
     .help = "play a demo back, ignoring the game's keys; ends\n"
             "after its last frame (Esc or --frames sooner)",
     .apply = setfile<&options::replay>},
    {.name = "--force",
     .help = "let --record replace an existing file",
     .apply = setswitch<&options::force>},
    {.name = "--scale",
     .value = "K",
     .help = "open the window at K x K window pixels a screen\n"
             "pixel, 1 to 16 (default: the largest whole scale\n"
             "that fits the desktop with the window's frame; a\n"
             "larger K is cut to it); the window can be resized",
     .apply = setnumber<int, &options::scale, 1, 16>,
     .setting = true,
     .origin = &options::scalefrom},
    {.name = "--fullscreen",
     .help = "start in full screen; Alt+Enter switches in and out",
     .apply = setswitch<&options::fullscreen>,
     .setting = true},
    {.name = "--scaling",
     .value = "MODE",
     .words = {"sharp", "integer"},
     .choice = true,
     .help = "sharp (default): the largest 4:3 picture, its pixel\n"
             "edges at most one window pixel soft; integer: whole\n"
             "multiples only, black borders around",
     .apply = setchoice<&options::scaling, scaling::sharp, scaling::integer>,
     .setting = true},
    {.name = "--palette",
     .value = "COLOURS",
     .words = {"original", "high-contrast"},
     .choice = true,
     .help = "original (default): the PC's 16 colours;\n"
             "high-contrast: 16 colours that stay apart for\n"
             "colour-blind eyes; only what is shown and saved",
     .apply = setchoice<&options::palette, palettekind::original, palettekind::highcontrast>,
     .setting = true},
    {.name = "--fps",
     .value = "HZ",
     .help = "the game's speed in frames a second, 10 to 1000\n(default: " +
             std::to_string(defaults.fps) + "): how fast it runs, not how smooth",
     .apply = setnumber<int, &options::fps, 10, 1000>,
     .setting = true,
     .address = true},
    {.name = "--mute", .help = "no sound", .apply = setswitch<&options::mute>, .setting = true},
    {.name = "--volume",
     .value = "N",
     .help = "loudness of the sound, 0 to 100 (default: " + std::to_string(defaults.volume) + ")",
     .apply = setnumber<int, &options::volume, 0, 100>,
     .setting = true},
    {.name = "--autopause",
     .value = "HOW",
     .words = {"on", "off"},
     .choice = true,
     .help = "on (default) or off: pause when the window loses\n"
             "focus or is minimised",
     .apply = setchoice<&options::autopause, true, false>,
     .setting = true},
    {.name = "--notices",
     .value = "HOW",
     .words = {"on", "off"},
     .choice = true,
     .help = "on (default) or off: say over the picture, for a\n"
             "few seconds, what the title says (paused, a picture\n"
             "saved, Caps Lock on, the sound lost or back)",
     .apply = setchoice<&options::notices, true, false>,
     .setting = true},
    {.name = "--shotkey",
     .value = "KEY",
     .words = {"F12", "none"},
     .help = "a second key that saves a picture as PrintScreen\n"
             "does, for desktops that take PrintScreen (default:\n"
             "F12; the game never sees it); 'none' for no key",
     .apply = setshotkey,
     .setting = true,
     .origin = &options::shotkeyfrom},
    {.name = "--pad",
     .value = "BUTTONS",
     .words = {"none"},
     .help = "a game controller's buttons as keys: NAME=KEY pairs\n"
             "as --map has, SDL's names of the buttons on the left\n"
             "(default: " +
             std::string(defaultpadmap) +
             "; the\n"
             "left stick as the d-pad); Start pauses, Back held\n"
             "2 s quits; 'none' for no controller",
     .apply = setpad,
     .setting = true},
    {.name = "--map",
     .value = "KEYS",
     .words = {"arrows"},
     .help = "keys that type another key: NAME=KEY pairs split by\n"
             "commas, SDL's key names on the left, one character\n"
             "or a code 0 to 255 (two digits or more) on the\n"
             "right, e.g. Left=j,Right=l,Space=k; 'arrows' is\n"
             "Left=j,Right=l,Up=k,Space=k; each key once (in any\n"
             "case), and not the window's PrintScreen or Pause",
     .apply = setmap,
     .setting = true,
     .origin = &options::mapfrom},
    {.name = "--config",
     .value = "FILE",
     .help = "read this settings file instead of the usual one",
     .apply = setfile<&options::config>},
    {.name = "--no-config",
     .help = "read no settings file",
     .apply = setswitch<&options::noconfig>},
    {.name = "--help", .alias = "-h", .help = "show this help", .apply = setswitch<&options::help>},
    {.name = "--version", .help = "show the version", .apply = setswitch<&options::version>},
};
#pragma GCC diagnostic pop

} // namespace

// The span looks into a vector that is filled before main starts and not changed afterwards, so it
// may be kept while the program runs. Within this file defaults must stay above rows, whose help
// texts read fps and volume from it. An initializer of a global in another file must not call
// this, as rows may not be built yet.
std::span<const optionrow> optionrows() {
    return rows;
}

// Builds one line for each row, with four bars whether or not the fields between them are empty,
// so that a reader can split by position. The --scaling row gives "--scaling||MODE|sharp
// integer|choice setting", and --help gives "--help|-h|||". Nothing is escaped: a name or word
// added to the table must not contain a bar, a space or a line break.
std::string optionlist() {
    std::string text;
    // Puts a space before each item but the first; an empty list adds nothing, which leaves its
    // field empty between the bars.
    const auto spaced = [&](const auto& items) {
        for (std::size_t i = 0; i < items.size(); ++i) text.append(i ? " " : "").append(items[i]);
    };
    for (const optionrow& d : optionrows()) {
        text.append(d.name).append("|").append(d.alias).append("|").append(d.value).append("|");
        spaced(d.words);
        text.append("|");
        // Collected in a list first, so that the spaces come out right whichever of the three
        // flags are set. The order is fixed: choice, setting, address.
        std::vector<std::string_view> kinds;
        if (d.choice) kinds.push_back("choice");
        if (d.setting) kinds.push_back("setting");
        if (d.address) kinds.push_back("address");
        spaced(kinds);
        text.append("\n");
    }
    return text;
}

} // namespace pw
