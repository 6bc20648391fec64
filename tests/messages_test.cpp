// SPDX-License-Identifier: MIT
// What the program says when something is wrong (or merely unusual), and its status then.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/launch.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

using Messages = test::tempdirtest;

// Runs the program once for each row of the table, as a process of its own, with both output
// streams opened by the test. Three things are then held to the row: the exit status, what
// standard error says, and, where the row asks for it, how standard output begins.
TEST_F(Messages, SayTheReasonAndEndWithTheRightStatus) {
    // The temporary stream is closed at the end of this statement, so the demo is complete on disk
    // before any process reads it. It has its end line, so a replay has nothing to warn about and
    // the row can ask for silence.
    std::ofstream(at("bom.demo"), std::ios::binary)
        << "\xEF\xBB\xBFpixelwall-demo 1\nseed 4\nkey 2 'l'\nend 3\n";
    struct message {
        const char* what;
        std::vector<std::string> args;
        // /dev/full opens like any other device but fails each write with ENOSPC, which is where
        // the "No space left on device" rows get their error.
        std::string out = "/dev/null"; // standard output: a device, or a file of the test's
        std::vector<std::string> env;
        int status;
        // A part of the message is enough; empty means standard error must stay empty.
        std::string says;   // on standard error
        // Empty means standard output is not looked at.
        std::string prints; // what standard output begins with
    };
    // Built inside the test because its rows use dir and at(), which belong to the fixture.
    const message table[] = {
        {"a full disk",
         {"--headless", "--frames", "3", "--trace", "/dev/full"},
         "/dev/null",
         {},
         1,
         "could not write '/dev/full': No space left on device",
         ""},
        {"a folder to replay",
         {"--headless", "--replay", dir},
         "/dev/null",
         {},
         2,
         "cannot read demo '" + dir + "': it is a folder",
         ""},
        {"a demo with a byte-order mark",
         {"--headless", "--replay", at("bom.demo")},
         "/dev/null",
         {},
         0,
         "",
         ""},
        {"a frame number that overflows",
         {"--headless", "--frames", "3", "--keys", "99999999999999999999999:l"},
         "/dev/null",
         {},
         2,
         "has a frame number too large",
         ""},
        {"a trace into a full standard output",
         {"--headless", "--frames", "3", "--trace", "-"},
         "/dev/full",
         {},
         1,
         "could not write standard output: No space left on device",
         ""},
        {"a trace into a full /dev/stdout",
         {"--headless", "--frames", "3", "--trace", "/dev/stdout"},
         "/dev/full",
         {},
         1,
         "could not write standard output: No space left on device",
         ""},
        {"the help into a full device",
         {"--help"},
         "/dev/full",
         {},
         1,
         "cannot write to standard output: No space left on device",
         ""},
        {"the version into a full device",
         {"--version"},
         "/dev/full",
         {},
         1,
         "No space left on device",
         ""},
        {"-h", {"-h"}, at("out"), {}, 0, "", "usage: pixelwall"},
        {"the trace into standard output",
         {"--headless", "--frames", "2", "--trace", "-"},
         at("out"),
         {},
         0,
         "",
         "{\"frame\":1,"},
        {"a demo into /dev/stdout, without --force",
         {"--headless", "--frames", "2", "--record", "/dev/stdout"},
         at("out"),
         {},
         0,
         "",
         "pixelwall-demo 1\n"},
#ifdef PIXELWALL_TESTS_HAVE_WINDOW
        {"DISPLAY set but empty",
         {"--frames", "1"},
         "/dev/null",
         {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
         1,
         "DISPLAY is set but empty",
         ""},
#endif
    };
    for (const message& m : table) {
        SCOPED_TRACE(m.what);
        // Several rows share at("out"), so truncating it keeps one row's output from passing for
        // the next one's. On the devices O_CREAT and O_TRUNC change nothing.
        const int out = ::open(m.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = ::open(at("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        test::launch l;
        l.args = m.args;
        l.out = out;
        l.err = err;
        // Replaces only the variables named here; the process inherits the rest of the
        // environment.
        l.env = m.env;
        // A run that hangs is killed after waitfor's default of 60 seconds and leaves status -1,
        // which no row expects, so it fails here instead of blocking the suite.
        const test::ending e = test::waitfor(test::start(l));
        ::close(out);
        ::close(err);
        EXPECT_EQ(e.status, m.status);
        const std::string said = test::slurp(at("err"));
        // An empty string is found in any text, so the search below would pass whatever was said;
        // silence needs a comparison of its own.
        if (m.says.empty())
            EXPECT_EQ(said, "");
        else
            EXPECT_NE(said.find(m.says), std::string::npos) << said;
        // Counts line ends: a message may take one line at most, even where only part of it is
        // compared above.
        EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
        if (!m.prints.empty()) {
            // rfind with position 0 can match only at the very start, so 0 means the output begins
            // with the text and anything else gives npos.
            EXPECT_EQ(test::slurp(m.out).rfind(m.prints, 0), 0u);
        }
    }
}

// A name or value from outside shows in a message with each byte that is not printable ASCII
// as '?', whichever message it is: nothing in it reaches the terminal as it is.
TEST_F(Messages, NamesAndValuesAreEchoedSafely) {
    // The ESC and the BEL each turn into one '?', so this name is expected as "?]0;x?" in the
    // messages.
    const std::string odd = at("\x1b]0;x\x07"); // a folder that is not there
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the d
    // would become part of the escape.
    const std::string config = at("c\x1b"
                                  "d");
    std::filesystem::create_directories(config + "/pixelwall");
    const std::string conf = config + "/pixelwall/pixelwall.conf";
    // The settings file's path as messages must show it, with the ESC in the folder's name as '?'.
    const std::string shownconf = dir + "/c?d/pixelwall/pixelwall.conf";
    // A line break inside a name would split the message in two; it has to show as "a?b.demo".
    std::ofstream(at("a\nb.demo")) << "nonsense\n";
    // Has no end line and its last key is in frame 2, which is the frame the warning names.
    std::ofstream(at("\x9b.demo")) << "pixelwall-demo 1\nseed 3\nkey 2 'l'\n";
    // Has to exist beforehand, since --record without --force refuses only a file that is already
    // there.
    std::ofstream(at("\x1bx")) << "kept\n";
    struct echo {
        const char* what;
        std::vector<std::string> args;
        std::string settings; // the usual settings file's text; empty: none
        int status;
        std::string says; // the whole of standard error, after "pixelwall: "
    };
    const std::string headless[] = {"--headless", "--frames", "2"};
    // Puts the common options in front of a row's own. The replay rows write out their arguments
    // and set no frame count.
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), std::begin(headless), std::end(headless));
        return args;
    };
    const echo table[] = {
        {"a trace in a folder that is not there", run({"--trace", odd + "/t"}), "", 2,
         "cannot write trace file '" + dir + "/?]0;x?/t': No such file or directory"},
        {"a screenshot there", run({"--screenshot", odd + "/s.png"}), "", 2,
         "cannot write screenshot '" + dir + "/?]0;x?/s.png': No such file or directory"},
        {"a recording there", run({"--record", odd + "/r.demo"}), "", 2,
         "cannot record into '" + dir + "/?]0;x?/r.demo': No such file or directory"},
        {"an existing recording", run({"--record", at("\x1bx")}), "", 2,
         "'" + dir + "/?x' already exists: --force records over it"},
        {"a demo that is not there",
         {"--headless", "--replay", odd},
         "",
         2,
         "cannot read demo '" + dir + "/?]0;x?': No such file or directory"},
        {"a bad demo",
         {"--headless", "--replay", at("a\nb.demo")},
         "",
         2,
         dir + "/a?b.demo:1: not a pixelwall demo: the first line must be 'pixelwall-demo 1'"},
        {"a demo cut short",
         {"--headless", "--replay", at("\x9b.demo")},
         "",
         0,
         "warning: '" + dir +
             "/?.demo' has no end line (a recording cut short?): it plays to its last key, "
             "frame 2"},
        {"a settings file in an odd folder", run({}), "scale = 99\n", 2,
         shownconf + ":1: scale takes a whole number from 1 to 16, not '99'"},
        {"a section with no end", run({}), "[window\n", 2,
         shownconf + ":1: not a 'name = value' line (and the settings have no [sections])"},
        {"a section", run({}), "[window]\n", 2,
         shownconf + ":1: the settings have no sections: write them without '[window]'"},
        {"the window's own key as the settings' shotkey", run({}), "shotkey = Pause\n", 2,
         shownconf + ":1: shotkey: 'Pause' is the window's own key: choose another"},
        {"the window's own key as --shotkey", run({"--shotkey", "printscreen"}), "", 2,
         "--shotkey: 'printscreen' is the window's own key: choose another (see pixelwall "
         "--help)"},
#ifdef PIXELWALL_TESTS_HAVE_WINDOW
        {"an unknown --shotkey", run({"--shotkey", "\x1b[31m"}), "", 2,
         "--shotkey: no key is called '?[31m'"},
        {"an unknown shotkey in the settings, in C1 bytes", run({}),
         "# mine\nshotkey = \xc2\x9b"
         "31m\n",
         2, shownconf + ":2: shotkey: no key is called '??31m'"},
        {"a settings shotkey that the command line puts right", run({"--shotkey", "F11"}),
         "shotkey = \xc2\x9b"
         "31m\n",
         0, ""},
#endif
    };
    for (const echo& e : table) {
        SCOPED_TRACE(e.what);
        // Clears the settings of the row before, or a bad value there would fail rows that have
        // none. Removing a file that does not exist is no error.
        std::filesystem::remove(conf);
        if (!e.settings.empty()) std::ofstream(conf) << e.settings;
        // Points the program at the test's own settings folder, so the user's settings cannot
        // change a result.
        const auto r = test::runpixelwall(e.args, {}, {"XDG_CONFIG_HOME=" + config});
        EXPECT_EQ(r.status, e.status) << r.err;
        // Compares the whole text, so a raw byte, a second line or a missing line end fails the
        // row.
        EXPECT_EQ(r.err, e.says.empty() ? "" : "pixelwall: " + e.says + "\n");
    }
}

} // namespace
} // namespace pw
