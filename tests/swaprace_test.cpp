// SPDX-License-Identifier: MIT
// A name swapped between the look and the open: a pipe or a device output swapped for a link to
// another file, a settings file or a demo swapped for a pipe that never answers. Each race is
// run on purpose, by the tests' copy of the program, which renames the swap over the name at
// that very moment: the run refuses, says so, ends at once, and every other file stays as it
// was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "support/launch.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

class SwapRaces : public test::tempdirtest {
  protected:
    // Every entry of the folder: its kind and inode, and a file's length and hash or a link's
    // text, so that any change to any of them shows.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            struct stat st = {};
            lstat(e.path().c_str(), &st);
            std::string what =
                std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_ino);
            if (S_ISREG(st.st_mode)) {
                const std::string bytes = test::slurp(e.path());
                what += " " + std::to_string(bytes.size()) + " bytes, hash " +
                        std::to_string(std::hash<std::string>{}(bytes));
            }
            if (S_ISLNK(st.st_mode)) what += " -> " + fs::read_symlink(e.path()).string();
            out[e.path().filename()] = what;
        }
        return out;
    }

    const std::string real = fs::canonical(dir).string();
    std::string in(const std::string& name) const { return real + "/" + name; }
};

TEST_F(SwapRaces, ANameSwappedBeforeItsOpenIsRefusedAndNothingElseChanges) {
    const std::string victim = in("victim"), out = in("out"), swap = in("swap");
    const auto fifo = [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); };
    const auto linkto = [](const std::string& to, const std::string& p) {
        fs::create_symlink(to, p);
    };
    const std::string demo = "pixelwall-demo 1\nseed 3\nkey 2 'l'\nend 5\n";
    struct race {
        const char* what;
        std::function<bool()> make; // the names before the run; false: not possible here
        std::vector<std::string> args;
    };
    const race table[] = {
        {"--trace: a pipe swapped for a link",
         [&] {
             fifo(out);
             linkto(victim, swap);
             return true;
         },
         {"--trace", out}},
        {"--screenshot: a pipe swapped for a link",
         [&] {
             fifo(out);
             linkto(victim, swap);
             return true;
         },
         {"--screenshot", out}},
        {"--record: a pipe swapped for a link",
         [&] {
             fifo(out);
             linkto(victim, swap);
             return true;
         },
         {"--record", out}},
        {"--trace: a pipe swapped for another pipe",
         [&] {
             fifo(out);
             fifo(swap);
             return true;
         },
         {"--trace", out}},
        {"--trace: a device swapped for a link",
         [&] {
             linkto(victim, swap);
             // /dev/null's own numbers, in the test's folder where it can be renamed over.
             return mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         },
         {"--trace", out}},
        {"--trace: a file swapped for a link",
         [&] {
             std::ofstream(out) << "an earlier trace\n";
             linkto(victim, swap);
             return true;
         },
         {"--trace", out}},
        {"--record --force: a file swapped for a pipe",
         [&] {
             std::ofstream(out) << demo;
             fifo(swap);
             return true;
         },
         {"--record", out, "--force"}},
        {"--config: a link to a file swapped for a pipe",
         [&] {
             std::ofstream(in("real.conf")) << "scale = 2\n";
             linkto(in("real.conf"), out);
             fifo(swap);
             return true;
         },
         {"--config", out}},
        {"--config: a file swapped for a pipe",
         [&] {
             std::ofstream(out) << "scale = 2\n";
             fifo(swap);
             return true;
         },
         {"--config", out}},
        {"--config: a file swapped for a link to a device",
         [&] {
             std::ofstream(out) << "scale = 2\n";
             linkto("/dev/zero", swap);
             return true;
         },
         {"--config", out}},
        {"--replay: a demo swapped for a pipe",
         [&] {
             std::ofstream(out) << demo;
             fifo(swap);
             return true;
         },
         {"--replay", out}},
        {"--replay: a demo swapped for a link to another",
         [&] {
             std::ofstream(out) << demo;
             std::ofstream(in("other.demo")) << demo;
             linkto(in("other.demo"), swap);
             return true;
         },
         {"--replay", out}},
    };
    const test::tempdir caught;
    for (const race& r : table) {
        SCOPED_TRACE(r.what);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        std::ofstream(victim) << "not to be written\n";
        if (!r.make()) {
            std::cout << "skipped (making a device is not permitted here): " << r.what << "\n";
            continue;
        }
        // What the folder should hold afterwards: as before, but for the swap, which the run
        // itself renamed over the name.
        auto expected = snapshot();
        expected[fs::path(out).filename()] = expected[fs::path(swap).filename()];
        expected.erase(fs::path(swap).filename());

        test::launch l;
        l.program = PIXELWALL_RACE_BINARY;
        l.args = {"--headless", "--frames", "3"};
        l.args.insert(l.args.end(), r.args.begin(), r.args.end());
        l.env = {"XDG_CONFIG_HOME=" + caught.path(), "PIXELWALL_RACE_AT=" + out,
                 "PIXELWALL_RACE_FROM=" + swap, "PIXELWALL_RACE_TO=" + out};
        const std::string errpath = caught.at("err");
        l.err = ::open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const auto from = std::chrono::steady_clock::now();
        const auto e = test::waitfor(test::start(l), std::chrono::seconds(20));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - from;
        ::close(l.err);
        const std::string said = test::slurp(errpath);
        EXPECT_EQ(e.status, 2) << said;
        EXPECT_NE(said.find("it changed while being opened"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_LT(took.count(), 3.0) << "it waited";
        EXPECT_EQ(snapshot(), expected) << "a file changed, or one was left";
    }
}

} // namespace
} // namespace pw
