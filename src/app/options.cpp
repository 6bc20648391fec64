// SPDX-License-Identifier: MIT
#include "app/options.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/optiontable.h"
#include "hosts/common/quoted.h"

namespace pw {

// Builds the help text, applies settings and parses the command line from one table, optionrows(),
// so a row's name, value and apply function serve all three. parseoptions starts from a copy of
// base, applies the arguments from left to right, then sorts the scripted keys and checks which
// options may go together. applysetting changes a single option by name. Both report faults as
// text, empty for success, and note where a value came from in rows that have an origin.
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
    for (const optionrow& d : optionrows()) {
        std::string head = "  ";
        if (!d.alias.empty()) head.append(d.alias).append(", ");
        head.append(d.name);
        if (!d.value.empty()) head.append(" ").append(d.value);
        // Help starts at column 21, or two spaces after a longer head: a head of 8 characters is
        // padded to 21, one of 25 to 27.
        head.resize(std::max(head.size() + 2, helpcolumn), ' ');
        std::string_view help = d.help;
        // One pass per line of help, with the head only on the first. A row with empty help prints
        // nothing, not even its name.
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
    for (const optionrow& d : optionrows()) {
        if (!d.setting) continue;
        // The name loses its two dashes but gains a space, so a line ends at 77 characters at
        // most: 70 plus an 8-character name passes the test and makes 77.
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
    for (const optionrow& d : optionrows())
        if (d.name.substr(2) == name) {
            if (!d.setting)
                return std::string(1, '\'').append(name).append("' is for the command line only");
            // A switch says yes or no here, and nothing else.
            const bool isswitch = d.value.empty();
            if (isswitch && value != "yes" && value != "no")
                return std::string(name) + " is yes or no, not " + quoted(value);
            // A yes becomes the empty value that a bare switch passes on the command line; a no is
            // handed on as it is.
            const std::string error = d.apply(o, d, name, isswitch && value == "yes" ? "" : value);
            if (error.empty() && d.origin) o.*d.origin = where + ": " + std::string(name);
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
        // Splits at the first '=' only, so --record=a=b gives the value a=b. The flag tells an
        // empty inline value, as in --record=, from none at all.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlinevalue = true;
        }
        const optionrow* def = nullptr;
        // Without the test for an empty alias, an empty argument would match every row that has
        // none.
        for (const optionrow& d : optionrows())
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
            // Takes the next argument, so the loop doesn't see it as an option. The check below
            // covers only this form: a value starting with two dashes can still be given after
            // '='.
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
        r.error = def->apply(r.opt, *def, def->name, value);
        if (!r.error.empty()) return r;
        if (def->origin) r.opt.*def->origin = def->name; // over the settings file's
    }
    // Sorted once, however many --keys there were.
    sortkeys(r.opt.keys);
    // Help and version skip the checks of combinations, but not the faults found in the loop
    // above.
    if (r.opt.help || r.opt.version) return r;
    // These checks see what base brought as well as the arguments, and the first that fails is the
    // one reported.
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
