// SPDX-License-Identifier: MIT
// Outputs on a disk that fills up, through bind mounts, onto closed standard descriptors and
// other processes' files: a run that fails leaves the old files as they were, and two names of
// one file are caught however they are reached. The disks are small tmpfs mounts made by the
// test (it runs as root in CI); where mounting is not permitted those cases are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "support/launch.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

namespace fs = std::filesystem;
using test::slurp;

class OutputFaults : public test::tempdirtest {
  protected:
    void TearDown() override {
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    }

    // A tmpfs of the given size at dir/name; false (and the test skipped) where mounting is not
    // permitted.
    bool smalldisk(const std::string& name, const std::string& size) {
        const std::string path = at(name);
        fs::create_directories(path);
        if (mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) return false;
        mounts.push_back(path);
        return true;
    }

    bool bind(const std::string& from, const std::string& to) {
        fs::create_directories(at(to));
        if (mount(at(from).c_str(), at(to).c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        mounts.push_back(at(to));
        return true;
    }

    // Fills a disk until nothing more fits.
    static void fill(const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }

    std::set<std::string> names(const std::string& folder) const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename());
        return out;
    }

    // A headless run of the given frames with the arguments.
    static test::runresult run(uint64_t frames, std::vector<std::string> args,
                               const std::vector<std::string>& set = {}) {
        std::vector<std::string> all = {"--headless", "--seed", "2", "--frames",
                                        std::to_string(frames)};
        all.insert(all.end(), args.begin(), args.end());
        return test::runpixelwall(all, {}, set);
    }

    std::vector<std::string> mounts;
};

#define SMALLDISK(name, size)                                                                      \
    if (!smalldisk(name, size)) GTEST_SKIP() << "mounting a tmpfs is not permitted here"

// The file outlives the run that fails: on a full disk its old contents stay, byte for byte,
// under each of its names, and no temporary file is left; a full folder for the hidden copy is
// named as such, not blamed on the file.
TEST_F(OutputFaults, AFullDiskLeavesTheOldContentsOfAFileWrittenInPlace) {
    SMALLDISK("disk", "1m");
    std::string old;
    for (int i = 0; i < 300; ++i) old += "old line " + std::to_string(i) + "\n";
    const std::string a = at("disk/a"), b = at("disk/b");
    std::ofstream(a) << old;
    ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
    fill(at("disk/filler"));
    const auto before = names(at("disk"));

    const auto r = run(2000, {"--trace", a});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_TRUE(slurp(a) == old) << "the old contents of a changed";
    EXPECT_TRUE(slurp(b) == old) << "the old contents of b changed";
    EXPECT_EQ(names(at("disk")), before);

    // The hidden copy's folder is the one that is full: the file is untouched, and said to be.
    SMALLDISK("tmp", "16k");
    fill(at("tmp/filler"));
    fs::remove(at("disk/filler"));
    const auto s = run(2000, {"--trace", a}, {"TMPDIR=" + at("tmp")});
    EXPECT_EQ(s.status, 1) << s.err;
    EXPECT_NE(s.err.find("temporary copy of '" + a + "' in '" + at("tmp") + "'"), std::string::npos)
        << s.err;
    EXPECT_NE(s.err.find("is as it was"), std::string::npos) << s.err;
    EXPECT_TRUE(slurp(a) == old) << "the old contents of a changed";

    // With room, the file takes the whole new contents under both names, and no more.
    const auto t = run(2000, {"--trace", a});
    EXPECT_EQ(t.status, 0) << t.err;
    const std::string fresh = slurp(a);
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), 2000);
    EXPECT_TRUE(slurp(b) == fresh) << "b is not a's other name";
}

// A folder reached through a bind mount is the same folder: two outputs under one name in it
// are refused before anything is written, whether the file is there yet or not.
TEST_F(OutputFaults, OneFolderThroughABindMountIsOneFolder) {
    fs::create_directories(at("a"));
    if (!bind("a", "b")) GTEST_SKIP() << "bind mounts are not permitted here";
    struct pair {
        const char* what;
        bool exists;
        std::string first, second;
    };
    const pair table[] = {
        {"a new file", false, at("a/x"), at("b/x")},
        {"an existing file", true, at("a/x"), at("b/x")},
        {"a new file, one name relative", false, "x", at("b/x")},
    };
    for (const pair& p : table) {
        SCOPED_TRACE(p.what);
        fs::remove(at("a/x"));
        if (p.exists) std::ofstream(at("a/x")) << "demo\n";
        test::launch l;
        l.args = {"--headless", "--frames", "3",       "--record",
                  p.first,      "--force",  "--trace", p.second};
        l.cwd = at("a");
        l.env = {"XDG_CONFIG_HOME=" + dir};
        const auto e = test::waitfor(test::start(l));
        EXPECT_EQ(e.status, 2);
        EXPECT_EQ(names(at("a")), p.exists ? std::set<std::string>{"x"} : std::set<std::string>{});
        if (p.exists) {
            EXPECT_EQ(slurp(at("a/x")), "demo\n");
        }
    }
    // Two names in the one folder are two files.
    fs::remove(at("a/x"));
    const auto r = run(3, {"--record", at("a/x"), "--trace", at("b/y")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(at("a")), (std::set<std::string>{"x", "y"}));
}

// Started with a standard descriptor closed, the program never takes that number for a file of
// its own: what goes to standard output or error is lost, not written into an output.
TEST_F(OutputFaults, AClosedStandardDescriptorIsNeverAnOutput) {
    // An emulator (qemu-user) keeps the descriptors and /proc of the process it runs as its
    // own, so what these look at is the emulator's, not the program's.
    if (!test::emulator().empty())
        GTEST_SKIP() << "the emulator answers for the process's descriptors";
    {
        // No end line: the run warns on standard error.
        std::ofstream cut(at("cut.demo"));
        cut << "pixelwall-demo 1\nseed 3\nkey 2 108\n";
    }
    struct closedcase {
        const char* what;
        std::string command; // after the program's name; run by sh in the test's folder
        std::string file;    // an output that must hold only its own lines
    };
    const closedcase table[] = {
        {"a trace to closed standard output", "--seed 3 --record c.demo --trace - >&-", "c.demo"},
        {"a screenshot to closed standard output", "--seed 3 --trace t.jsonl --screenshot - >&-",
         "t.jsonl"},
        {"a warning to closed standard error", "--replay cut.demo --trace t.jsonl 2>&-", "t.jsonl"},
        {"closed standard input", "--seed 3 --record c.demo <&-", "c.demo"},
    };
    for (const closedcase& c : table) {
        SCOPED_TRACE(c.what);
        fs::remove(at("c.demo"));
        fs::remove(at("t.jsonl"));
        test::launch l;
        l.program = "/bin/sh";
        l.args = {"-c", "exec \"$0\" --headless --frames 5 " + c.command, PIXELWALL_BINARY};
        l.cwd = dir;
        l.env = {"XDG_CONFIG_HOME=" + dir};
        const auto e = test::waitfor(test::start(l));
        EXPECT_EQ(e.status, 0);
        const std::string text = slurp(at(c.file));
        ASSERT_FALSE(text.empty());
        std::size_t from = 0;
        while (from < text.size()) {
            const std::size_t nl = text.find('\n', from);
            ASSERT_NE(nl, std::string::npos) << "an unfinished line in " << c.file;
            const std::string line = text.substr(from, nl - from);
            if (c.file == "c.demo")
                EXPECT_TRUE(line.starts_with("pixelwall-demo") || line.starts_with("#") ||
                            line.starts_with("seed ") || line.starts_with("key ") ||
                            line.starts_with("end "))
                    << line;
            else
                EXPECT_TRUE(line.starts_with("{\"frame\":")) << line;
            from = nl + 1;
        }
        if (c.file == "c.demo") {
            const auto r = test::runpixelwall({"--headless", "--replay", at("c.demo")});
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }
}

// A name in /proc/PID/fd of another process's regular file is that file: written whole, its old
// contents gone, as any regular file is; one whose name no longer leads to it (removed) is
// written in place through the link, cut to the new length.
TEST_F(OutputFaults, AnotherProcesssOpenFileIsWrittenAsTheFileItIs) {
    // An emulator (qemu-user) keeps the descriptors and /proc of the process it runs as its
    // own, so what these look at is the emulator's, not the program's.
    if (!test::emulator().empty())
        GTEST_SKIP() << "the emulator answers for the process's descriptors";
    const std::string old(20000, 'o');
    struct held {
        const char* what;
        bool removed; // the file's name is gone while the other process holds it open
    };
    for (const held h : {held{"a file by its name", false}, held{"a removed file", true}}) {
        SCOPED_TRACE(h.what);
        const std::string file = at("held");
        std::ofstream(file) << old;
        test::launch holder;
        holder.program = "/bin/sh";
        holder.args = {"-c", "exec 3<>\"$0\"; exec sleep 30", file};
        const pid_t pid = test::start(holder);
        ASSERT_GT(pid, 0);
        const std::string link = "/proc/" + std::to_string(pid) + "/fd/3";
        // Until the shell has opened it: descriptor 3 may first be one the child inherited.
        struct stat want = {}, got = {};
        ASSERT_EQ(stat(file.c_str(), &want), 0);
        for (int i = 0; i < 1000; ++i) {
            if (stat(link.c_str(), &got) == 0 && got.st_ino == want.st_ino &&
                got.st_dev == want.st_dev)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(got.st_ino, want.st_ino) << "the holder never opened the file";
        if (h.removed) fs::remove(file);
        const auto r = run(20, {"--trace", link});
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(run(20, {"--trace", at("fresh")}).status, 0);
        EXPECT_TRUE(slurp(h.removed ? link : file) == slurp(at("fresh")))
            << "not the trace alone, or old bytes left after it";
        kill(pid, SIGKILL);
        test::waitfor(pid);
        fs::remove(file);
    }
}

// Names that cannot be an output file are refused before the game starts, naming why.
TEST_F(OutputFaults, NamesThatCannotBeAFileAreRefusedAtTheStart) {
    std::ofstream(at("plain")) << "x";
    struct refused {
        const char* name;
        const char* because;
    };
    const refused table[] = {
        {"nofolder/", "it ends in '/', so it names a folder"},
        {"plain/", "Not a directory"},
        {"/proc/self/fd/0", "it is open only for reading"},
        {"/dev/stdin", "it is open only for reading"},
    };
    const int input = ::open(at("plain").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    for (const refused& c : table) {
        SCOPED_TRACE(c.name);
        const std::string errpath = at("err");
        test::launch l;
        l.args = {"--headless", "--frames", "3", "--trace", c.name};
        l.cwd = dir;
        l.in = input;
        l.env = {"XDG_CONFIG_HOME=" + dir};
        l.err = ::open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const auto e = test::waitfor(test::start(l));
        ::close(l.err);
        EXPECT_EQ(e.status, 2);
        EXPECT_NE(slurp(errpath).find(c.because), std::string::npos) << slurp(errpath);
        EXPECT_EQ(names(dir), (std::set<std::string>{"plain", "err"}));
    }
    ::close(input);
    EXPECT_EQ(slurp(at("plain")), "x");
}

// A stop while an output waits for a pipe's reader ends the run with the stop's status and
// says nothing: an interrupted open is no fault of the pipe's.
TEST_F(OutputFaults, AStopWhileAPipeWaitsForItsReaderSaysNothing) {
    // Under an emulator (qemu-user) a signal that comes while the program waits in a call is
    // the emulator's to deliver, and it takes the call up again.
    if (!test::emulator().empty()) GTEST_SKIP() << "the emulator delivers the signals itself";
    const std::string fifo = at("pipe"), errpath = at("err");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        // A test started in the background has SIGINT ignored, and the program would keep it
        // so (as under nohup): the run gets the signal as a terminal would give it.
        struct sigaction dfl = {}, saved = {};
        dfl.sa_handler = SIG_DFL;
        sigaction(sig, &dfl, &saved);
        test::launch l;
        l.args = {"--headless", "--frames", "3", "--trace", fifo};
        l.env = {"XDG_CONFIG_HOME=" + dir};
        l.err = ::open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t pid = test::start(l);
        sigaction(sig, &saved, nullptr);
        ::close(l.err);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, sig);
        const auto e = test::waitfor(pid);
        EXPECT_EQ(e.status, 128 + sig);
        EXPECT_EQ(slurp(errpath), "");
    }
}

} // namespace
} // namespace pw
