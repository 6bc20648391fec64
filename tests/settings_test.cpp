// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "support/launch.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

using Settings = test::tempdirtest;

// Runs loadoptions as main would, with the program's name in argv[0]. The pointers in argv lead
// into args, which is a copy owned by this call and so outlives the use of them.
parsed load(std::vector<std::string> args) {
    std::vector<const char*> argv{"pixelwall"};
    for (auto& a : args) argv.push_back(a.c_str());
    return loadoptions(static_cast<int>(argv.size()), argv.data());
}

TEST_F(Settings, EachKeySetsItsOption) {
    const std::string path = at("good.conf");
    std::ofstream(path) << "# the window as I like it\n"
                           "; another comment\n"
                           "\n"
                           "scale = 3\n"
                           "fullscreen = yes\n"
                           "scaling = integer\n"
                           "fps=30\n"
                           "mute = yes\n"
                           "autopause = off\n"
                           "map = Left=j,Right=l\n"
                           "volume = 80\n";
    options o;
    std::string fault;
    // The true says the file has to be there; with false a missing one is accepted. The fault is
    // printed only if the call fails.
    ASSERT_TRUE(readsettings(path, true, o, fault)) << fault;
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.scaling, scaling::integer);
    EXPECT_EQ(o.fps, 30);
    EXPECT_TRUE(o.mute);
    EXPECT_FALSE(o.autopause);
    ASSERT_EQ(o.keymap.size(), 2u);
    EXPECT_EQ(o.keymap[1].name, "Right");
    EXPECT_EQ(o.keymap[1].code, 'l');
    // mapfrom and scalefrom record where a value was set, so that a complaint made later, after
    // the file has been read, can still name the line.
    EXPECT_EQ(o.mapfrom, path + ":10: map");
    EXPECT_EQ(o.scalefrom, path + ":4: scale");
    EXPECT_EQ(o.volume, 80);

    // A switch can be said off, too.
    std::ofstream(path) << "fullscreen = no\nmute = no\n";
    options p;
    // Both switches start as true, so the checks below pass only if a "no" in the file really
    // writes false and is not just skipped.
    p.fullscreen = p.mute = true;
    ASSERT_TRUE(readsettings(path, true, p, fault)) << fault;
    EXPECT_FALSE(p.fullscreen);
    EXPECT_FALSE(p.mute);
}

TEST_F(Settings, ABadFileNamesItsLineAndFault) {
    struct row {
        const char* text;
        int line;
        const char* says;
    };
    const row table[] = {
        {"scale = 2\nscale = 3\n", 2, "'scale' is set twice"},
        {"scale = 17\n", 1, "scale takes a whole number from 1 to 16, not '17'"},
        {"\n\nfps = fast\n", 3, "fps takes a whole number from 10 to 1000"},
        {"fullscreen = maybe\n", 1, "fullscreen is yes or no, not 'maybe'"},
        {"scaling = smooth\n", 1, "scaling is sharp or integer, not 'smooth'"},
        {"autopause = yes\n", 1, "autopause is on or off"},
        {"map = Left\n", 1, "map: 'Left' is not KEY=CODE"},
        {"colour = red\n", 1, "no setting is called 'colour'"},
        {"seed = 4\n", 1, "'seed' is for the command line only"},
        {"trace = /tmp/x\n", 1, "'trace' is for the command line only"},
        {"scale = 2\n[window]\nfps = 30\n", 2, "no sections"},
        {"# fine\nscale 2\n", 2, "not a 'name = value' line"},
        {"scale = 2\nthis is not a setting\nscale = 4\n", 2, "not a 'name = value' line"},
    };
    for (const row& r : table) {
        const std::string path = at("bad.conf");
        // The temporary stream empties bad.conf, writes the text and closes at the end of the
        // statement, so the file is complete before readsettings opens it.
        std::ofstream(path) << r.text;
        options o;
        std::string fault;
        EXPECT_FALSE(readsettings(path, true, o, fault)) << r.text;
        const std::string want = path + ":" + std::to_string(r.line) + ": ";
        // rfind with position 0 matches at the very start only, so this asks that the fault begins
        // with the path and line, while the next check finds the wording anywhere.
        EXPECT_EQ(fault.rfind(want, 0), 0u) << r.text << " gave: " << fault;
        EXPECT_NE(fault.find(r.says), std::string::npos) << r.text << " gave: " << fault;
    }
    options o;
    std::string fault;
    EXPECT_TRUE(readsettings(at("none.conf"), false, o, fault)) << "a missing usual file is fine";
    // The same missing path fails once the file is required, as it is when the player has named
    // it.
    EXPECT_FALSE(readsettings(at("none.conf"), true, o, fault));
    EXPECT_NE(fault.find("none.conf: cannot be read: No such file"), std::string::npos) << fault;
    // A file that is optional may lack its folder too, not just itself.
    EXPECT_TRUE(readsettings(at("none.conf/deeper.conf"), false, o, fault));
    EXPECT_FALSE(readsettings(dir, true, o, fault));
    EXPECT_EQ(fault, dir + ": is a folder, not a settings file");
}

// The usual file, under XDG_CONFIG_HOME; the command line wins over it.
TEST_F(Settings, TheCommandLineWinsOverTheUsualFile) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The value is copied at once because setenv may invalidate the pointer from getenv. After
    // this, saved serves only to tell whether the variable was set at all.
    const std::string savedvalue = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    std::filesystem::create_directories(dir + "/pixelwall");
    std::ofstream(dir + "/pixelwall/pixelwall.conf") << "scale = 3\nfps = 30\nmap = arrows\n";
    std::ofstream(at("other.conf")) << "scale = 1\n";

    const parsed usual = load({});
    ASSERT_TRUE(usual.error.empty()) << usual.error;
    EXPECT_EQ(usual.opt.scale, 3);
    EXPECT_EQ(usual.opt.fps, 30);
    // The word arrows is a ready-made map that stands for four keys.
    EXPECT_EQ(usual.opt.keymap.size(), 4u);
    EXPECT_EQ(usual.opt.scalefrom, dir + "/pixelwall/pixelwall.conf:1: scale");

    const parsed over = load({"--fps", "50", "--map", "x=q"});
    ASSERT_TRUE(over.error.empty()) << over.error;
    EXPECT_EQ(over.opt.scale, 3);
    EXPECT_EQ(over.opt.fps, 50);
    // A map on the command line replaces the file's map as a whole: one key is left, not the four
    // arrows plus x. The scale, which the command line leaves alone, keeps both its value and its
    // place in the file.
    ASSERT_EQ(over.opt.keymap.size(), 1u);
    EXPECT_EQ(over.opt.mapfrom, "--map");
    EXPECT_EQ(over.opt.scalefrom, usual.opt.scalefrom);
    EXPECT_EQ(load({"--scale", "2"}).opt.scalefrom, "--scale");

    const parsed other = load({"--config", at("other.conf")});
    EXPECT_EQ(other.opt.scale, 1);
    // --config takes the place of the usual file and is not laid over it: other.conf sets no fps,
    // so the default 60 shows and not the 30 from the usual file.
    EXPECT_EQ(other.opt.fps, 60);
    const parsed none = load({"--no-config"});
    // With no file read and no --scale given, scale stays at its default of 0, a value the
    // settings themselves refuse, since they start at 1.
    EXPECT_EQ(none.opt.scale, 0);
    EXPECT_FALSE(load({"--no-config", "--config", "x"}).error.empty());
    // Help and version do not depend on a good settings file.
    std::ofstream(dir + "/pixelwall/pixelwall.conf") << "scale = huge\n";
    EXPECT_TRUE(load({"--help"}).error.empty());
    // The usual file is still the broken one, and an ordinary run, unlike --help, does read it.
    EXPECT_TRUE(load({"--headless", "--frames", "1"}).settings);

    if (saved)
        setenv("XDG_CONFIG_HOME", savedvalue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// A bad file ends the program before any window opens: status 2 (not 1, which a missing
// display would give) and one line. Only a build with the window host: one without it has no
// window to start before, and no SDL key names to check a map's against.
#ifdef PIXELWALL_TESTS_HAVE_WINDOW
TEST_F(Settings, ABadFileStopsTheProgramBeforeTheWindow) {
    std::filesystem::create_directories(dir + "/pixelwall");
    const std::string path = dir + "/pixelwall/pixelwall.conf";
    // The first text fails on its range, which the parser can judge alone. The second is well
    // formed as KEY=CODE and fails only when the key's name is looked up.
    for (const char* text : {"scale = 0\n", "map = Nokey=j\n"}) {
        std::ofstream(path) << "# mine\n" << text;
        const auto r = test::runpixelwall({"--frames", "1"}, {"DISPLAY", "WAYLAND_DISPLAY"},
                                          {"XDG_CONFIG_HOME=" + dir});
        EXPECT_EQ(r.status, 2) << text;
        EXPECT_EQ(r.err.rfind("pixelwall: " + path + ":2: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The command line's map is checked as well, and named as the command line's.
    const auto r = test::runpixelwall({"--no-config", "--map", "Nokey=j"}, {"DISPLAY"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "pixelwall: --map: no key is called 'Nokey'\n");
}
#endif

// Settings texts a player writes, good and bad, line by line: comments after a value, long
// lines read whole (never cut, so no tail of one is read as a setting and later lines keep
// their numbers), switches that say yes or no and nothing else, and no byte that could upset
// the terminal echoed back.
TEST(SettingsText, EachLineIsReadWholeAndByOneRule) {
    // Built once by a lambda called on the spot, so the finished string can be const. It holds 76
    // entries: 26 letters, 12 function keys and 38 named keys. No key may come twice, in any case
    // of letters, or the map would be refused.
    const std::string longmap = [] {
        // A valid map of more than 500 bytes: the letters, the function keys and more, each
        // once.
        std::string m;
        for (char c = 'a'; c <= 'z'; ++c) m += std::string(m.empty() ? "" : ",") + c + "=j";
        for (int f = 1; f <= 12; ++f) m += ",F" + std::to_string(f) + "=l";
        for (const char* k :
             {"Home",         "End",         "Insert",    "Delete",     "Page Up",  "Page Down",
              "Up",           "Down",        "Left",      "Right",      "Space",    "Tab",
              "Backspace",    "Return",      "Keypad 0",  "Keypad 1",   "Keypad 2", "Keypad 3",
              "Keypad 4",     "Keypad 5",    "Keypad 6",  "Keypad 7",   "Keypad 8", "Keypad 9",
              "Keypad Enter", "Keypad +",    "Keypad -",  "Keypad *",   "Keypad /", "Keypad .",
              "Left Shift",   "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt",
              "CapsLock",     "Escape"})
            m += std::string(",") + k + "=k";
        return m;
    }();
    // The setting at the end sits past the 300th byte. A reader that took lines in fixed pieces
    // could see "mute = yes" as the start of a new line and turn the sound off.
    const std::string longcomment = "# " + std::string(300, 'x') + "mute = yes";
    struct good {
        const char* what;
        std::string text;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        bool (*holds)(const options&);
    };
    // Two rows together fix where a comment begins: after a blank, as in "3 # bigger", the #
    // starts one, but in "Space=#" it follows the equals sign directly and is the key's code. For
    // the long map, finding Escape as the last key proves that the line was read to its end.
    const good goods[] = {
        {"a comment after a value", "scale = 3 # bigger\n",
         [](const options& o) { return o.scale == 3; }},
        {"a ; comment after a value", "scale = 3\t; bigger\n",
         [](const options& o) { return o.scale == 3; }},
        {"a # that is a key's code, not a comment", "map = Space=#\n",
         [](const options& o) { return o.keymap.size() == 1 && o.keymap[0].code == '#'; }},
        {"Windows line ends and a byte order mark", "\xEF\xBB\xBFscale = 2\r\nmute = yes\r\n",
         [](const options& o) { return o.scale == 2 && o.mute; }},
        {"a long map line, read whole", "map = " + longmap + "\n",
         [](const options& o) { return o.keymap.size() > 60 && o.keymap.back().name == "Escape"; }},
        {"the tail of a long comment is still comment", longcomment + "\n",
         [](const options& o) { return !o.mute; }},
        {"blanks round names and values", "  \tfps\t=  30  \n",
         [](const options& o) { return o.fps == 30; }},
        {"no line end at the end", "volume = 7", [](const options& o) { return o.volume == 7; }},
    };
    // Guards the test itself: if the list of keys were shortened, the long rows would stop testing
    // long lines without anyone noticing.
    EXPECT_GT(longmap.size(), 500u);
    for (const good& g : goods) {
        SCOPED_TRACE(g.what);
        options o;
        std::string fault;
        EXPECT_TRUE(parsesettings(g.text, "f.conf", o, fault)) << fault;
        EXPECT_TRUE(g.holds(o));
    }

    struct bad {
        const char* what;
        std::string text;
        std::string says; // the whole fault
    };
    const bad bads[] = {
        {"true is not a switch's word", "mute = true\n", "f.conf:1: mute is yes or no, not 'true'"},
        {"nor on", "fullscreen = on\n", "f.conf:1: fullscreen is yes or no, not 'on'"},
        {"nor nothing", "mute =\n", "f.conf:1: mute is yes or no, not ''"},
        {"a line after a long comment keeps its number", longcomment + "\nscale = 0\n",
         "f.conf:2: scale takes a whole number from 1 to 16, not '0'"},
        {"a line after a long map keeps its number", "map = " + longmap + "\nfps = 5\n",
         "f.conf:2: fps takes a whole number from 10 to 1000, not '5'"},
        {"an escape sequence is not echoed", "scale = \x1b[2J\n",
         "f.conf:1: a control character (0x1b) in the line"},
        {"nor a byte past ASCII", "scaling = \xc3\xa9\n",
         "f.conf:1: scaling is sharp or integer, not '?"
         "?'"},
        {"an unknown name, escaped", "col\x7fur = red\n",
         "f.conf:1: a control character (0x7f) in the line"},
        {"a value that is too long is cut in the message",
         "scaling = " + std::string(40, 's') + "\n",
         "f.conf:1: scaling is sharp or integer, not '" + std::string(24, 's') + "...'"},
        {"a name alone", "mute\n", "f.conf:1: not a 'name = value' line"},
        {"a value alone", "= 3\n", "f.conf:1: not a 'name = value' line"},
        {"a key mapped twice in two cases", "map = a=j,A=l\n",
         "f.conf:1: map: 'A' is mapped twice"},
        {"a key name in two cases", "map = Left=j,left=l\n",
         "f.conf:1: map: 'left' is mapped twice"},
        {"the window's screenshot key", "map = PrintScreen=k\n",
         "f.conf:1: map: 'PrintScreen' is the window's own key: it never reaches the game"},
        {"the window's pause key", "map = pause=k\n",
         "f.conf:1: map: 'pause' is the window's own key: it never reaches the game"},
    };
    for (const bad& b : bads) {
        SCOPED_TRACE(b.what);
        options o;
        std::string fault;
        EXPECT_FALSE(parsesettings(b.text, "f.conf", o, fault));
        EXPECT_EQ(fault, b.says);
    }
}

// What --config (or the usual file) may be: a regular file of at most 64 KiB, a link to one,
// or the shell's pipe of <(...). A device, a named pipe with no writer, a huge or endless file
// ends the program at once with status 2, never reading on.
class SettingsFiles : public test::tempdirtest {
  protected:
    // Runs the program with the arguments (none: the usual file) and returns the status, what
    // it said, and the seconds it took.
    struct outcome {
        int status;
        std::string err;
        double seconds;
    };
    // The added arguments make a run with good settings end by itself after one frame, without a
    // window. XDG_CONFIG_HOME points into the test's folder, so the settings of whoever runs the
    // tests are left out of it.
    outcome run(const std::vector<std::string>& args) const {
        // steady_clock does not jump when the system's time is set, so the measured seconds can be
        // relied on.
        const auto from = std::chrono::steady_clock::now();
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--headless", "--frames", "1"});
        const auto r = test::runpixelwall(all, {}, {"XDG_CONFIG_HOME=" + dir});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - from;
        return {r.status, r.err, took.count()};
    }
};

TEST_F(SettingsFiles, OnlyAFileOfSettingsIsRead) {
    const std::string fifo = at("fifo"), sparse = at("sparse.conf"), over = at("over.conf");
    // Opening a pipe for reading normally blocks until some process opens it for writing, and here
    // none does.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    { std::ofstream f(sparse); }
    // Growing the empty file this way gives it a size of 1 GiB without writing the bytes, so the
    // test stays quick and needs hardly any disk.
    std::filesystem::resize_file(sparse, 1ull << 30);
    std::ofstream(over) << std::string(settingsmost + 1, '#');
    // The text after the filler is 11 bytes long: a line end, the nine characters of "scale = 2"
    // and another line end. The file is therefore exactly settingsmost bytes, the largest size
    // that is accepted, while over.conf has one more.
    std::ofstream(at("full.conf")) << std::string(settingsmost - 11, '#') << "\nscale = 2\n";
    std::filesystem::create_directories(dir + "/pixelwall");
    const std::string usual = dir + "/pixelwall/pixelwall.conf";
    struct input {
        const char* what;
        std::vector<std::string> args;
        std::function<void()> make; // before the run; may be empty
        int status;
        std::string says; // in what the run said
    };
    // An empty says is found in any output, so the row that succeeds checks only the status. The
    // last row points the link at a file with a bad scale: the fault proves that the target was
    // read, and it names the link's path, not the target's.
    const input table[] = {
        {"endless zeros",
         {"--config", "/dev/zero"},
         {},
         2,
         "/dev/zero: is a device or a socket, not a settings file"},
        {"endless noise", {"--config", "/dev/urandom"}, {}, 2, "is a device or a socket"},
        {"a named pipe with no writer", {"--config", fifo}, {}, 2, "is a named pipe"},
        {"a sparse gigabyte", {"--config", sparse}, {}, 2, "is larger than 64 KiB"},
        {"one byte over", {"--config", over}, {}, 2, "is larger than 64 KiB"},
        {"just under, read", {"--config", at("full.conf")}, {}, 0, ""},
        {"the usual file as a link to nothing",
         {},
         [&] { std::filesystem::create_symlink(at("gone.conf"), usual); },
         2,
         usual + ": is a link to '" + at("gone.conf") + "', which does not exist"},
        {"the usual file as a link to zeros",
         {},
         [&] { std::filesystem::create_symlink("/dev/zero", usual); },
         2,
         "is a device"},
        {"the usual file as a link to a file",
         {},
         [&] {
             std::ofstream(at("real.conf")) << "scale = 99\n";
             std::filesystem::create_symlink(at("real.conf"), usual);
         },
         2,
         usual + ":1: scale takes a whole number from 1 to 16, not '99'"},
    };
    for (const input& i : table) {
        SCOPED_TRACE(i.what);
        // Rows that make the usual file need its name free, since create_symlink fails on an
        // existing one. remove takes away the link itself and leaves what it points to. Rows with
        // --config run without a usual file.
        std::filesystem::remove(usual);
        if (i.make) i.make();
        const outcome r = run(i.args);
        EXPECT_EQ(r.status, i.status) << r.err;
        EXPECT_NE(r.err.find(i.says), std::string::npos) << r.err;
        EXPECT_LT(r.seconds, 1.0);
    }
}

// The shell's <(...) is read as the file it stands for, whatever it holds.
TEST_F(SettingsFiles, TheShellsPipeIsReadAsAFile) {
    // An emulator (qemu-user) keeps the descriptors and /proc of the process it runs as its
    // own, so what these look at is the emulator's, not the program's.
    if (!test::emulator().empty())
        GTEST_SKIP() << "the emulator answers for the process's descriptors";
    struct piped {
        // The doubled backslash leaves \n in the shell's command, and it is printf in the shell
        // that turns it into a line end.
        const char* text;
        int status;
        const char* says;
    };
    for (const piped& p : {piped{"scale = 2\\n", 0, ""},
                           piped{"# mine\\nscale = 17\\n", 2, ":2: scale takes a whole number"}}) {
        SCOPED_TRACE(p.text);
        test::launch l;
        l.program = "/bin/bash";
        // With -c, the first argument after the command becomes $0, so the program's path needs no
        // quoting inside the command. exec puts the program in the shell's place, and the status
        // that comes back is the program's own. Bash is named outright because <(...) is not part
        // of plain sh.
        l.args = {"-c",
                  std::string("exec \"$0\" --config <(printf '") + p.text +
                      "') --headless --frames 1",
                  PIXELWALL_BINARY};
        l.env = {"XDG_CONFIG_HOME=" + dir};
        const std::string errpath = at("err");
        l.err = ::open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The program has to finish before its error file is read, or the message might be missing
        // or cut short.
        const auto e = test::waitfor(test::start(l));
        ::close(l.err);
        EXPECT_EQ(e.status, p.status) << test::slurp(errpath);
        // The path in the message is whatever name the shell gave its pipe, so only the part from
        // the line number on is compared.
        EXPECT_NE(test::slurp(errpath).find(p.says), std::string::npos) << test::slurp(errpath);
    }
}

// A value echoed from the command line shows no byte that could upset the terminal either.
TEST(EchoedValues, NoControlByteReachesTheTerminal) {
    struct row {
        std::vector<std::string> args;
        std::string says;
    };
    // Here a control byte is replaced by a question mark and the rest is shown, where a settings
    // file would have its line refused. From \x1b[2J only the first byte changes, which gives ?[2J
    // and is enough to stop the terminal acting on it. The literal for two such bytes is split to
    // keep clear of a trigraph.
    const row table[] = {
        {{"--scale", "\x1b[2J"}, "--scale takes a whole number from 1 to 16, not '?[2J'"},
        {{"--map", "\x1b[2J"}, "--map: '?[2J' is not KEY=CODE"},
        {{"--map", "a=\x1b\x1b"},
         "--map: '?"
         "?' is neither one character nor a code from 0 to 255"},
        {{"--keys", "1\r:k"}, "--keys: key item '1?:k' needs a frame number of 1 or more"},
        {{"--autopause", "\x07"}, "--autopause is on or off, not '?'"},
        {{"--\x1b]0;title\x07"}, "unknown option '--?]0;title?'"},
    };
    for (const row& r : table) {
        std::vector<const char*> argv{"pixelwall"};
        for (const auto& a : r.args) argv.push_back(a.c_str());
        // parseoptions is called directly, without loadoptions, and p.error must match in full, so
        // nothing else may be said beside the fault.
        const parsed p = parseoptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(p.error, r.says);
    }
}

} // namespace
} // namespace pw
