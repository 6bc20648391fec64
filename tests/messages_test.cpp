// SPDX-License-Identifier: MIT
// What the program says when something is wrong (or merely unusual), and its status then.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "support/launch.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

using Messages = test::tempdirtest;

TEST_F(Messages, SayTheReasonAndEndWithTheRightStatus) {
    std::ofstream(at("bom.demo"), std::ios::binary)
        << "\xEF\xBB\xBFpixelwall-demo 1\nseed 4\nkey 2 'l'\nend 3\n";
    struct message {
        const char* what;
        std::vector<std::string> args;
        std::string out = "/dev/null"; // standard output: a device, or a file of the test's
        std::vector<std::string> env;
        int status;
        std::string says;   // on standard error
        std::string prints; // what standard output begins with
    };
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
        const int out = ::open(m.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = ::open(at("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        test::launch l;
        l.args = m.args;
        l.out = out;
        l.err = err;
        l.env = m.env;
        const test::ending e = test::waitfor(test::start(l));
        ::close(out);
        ::close(err);
        EXPECT_EQ(e.status, m.status);
        const std::string said = test::slurp(at("err"));
        if (m.says.empty())
            EXPECT_EQ(said, "");
        else
            EXPECT_NE(said.find(m.says), std::string::npos) << said;
        EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
        if (!m.prints.empty()) {
            EXPECT_EQ(test::slurp(m.out).rfind(m.prints, 0), 0u);
        }
    }
}

} // namespace
} // namespace pw
