// SPDX-License-Identifier: MIT
// What a run may write, and how: names that clash, links, modes, owners, hard links, folders
// the user may not write into, long names. Run as root, the runs that stand for an ordinary
// user are made as nobody.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "support/launch.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

namespace fs = std::filesystem;
using test::slurp;

class OutputTargets : public test::tempdirtest {
  protected:
    void SetUp() override {
        tempdirtest::SetUp();
        root = geteuid() == 0;
        user = root ? 65534 : geteuid();
        group = root ? 65534 : getegid();
        // A copy that every user may run, wherever the build is.
        binary = at("pixelwall");
        fs::copy_file(PIXELWALL_BINARY, binary);
        chmod(binary.c_str(), 0755);
        givetouser(dir);
    }

    // Makes a file or folder the user's (as root: nobody's).
    void givetouser(const std::string& path) const {
        if (root) {
            ASSERT_EQ(lchown(path.c_str(), user, group), 0) << path;
        }
    }

    // A headless run of three frames from the test's folder, as the user or as root.
    test::ending run(std::vector<std::string> args, bool asroot = false) const {
        test::launch l;
        l.program = binary;
        l.args = {"--headless", "--frames", "3", "--seed", "2"};
        l.args.insert(l.args.end(), args.begin(), args.end());
        if (root && !asroot) l.prefix = test::asnobody();
        l.cwd = dir;
        return test::waitfor(test::start(l));
    }

    // Every name under the folder, but the program's copy.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.path() != binary) out.insert(e.path().lexically_relative(dir).string());
        return out;
    }

    bool root = false;
    uid_t user = 0;
    gid_t group = 0;
    std::string binary;
};

// A name that does not exist yet, spelt in two ways, is one file: the second output would
// replace the first. So is one pipe or device under two names.
TEST_F(OutputTargets, TwoSpellingsOfOneNameAreRefused) {
    ASSERT_EQ(mkdir(at("sub").c_str(), 0777), 0);
    givetouser(at("sub"));
    std::ofstream(at("a")) << "old\n";
    ASSERT_EQ(link(at("a").c_str(), at("b").c_str()), 0);
    givetouser(at("a"));
    struct spelling {
        const char* first;
        const char* option;
        std::string second;
    };
    const spelling table[] = {
        {"out", "--record", "out"},
        {"out", "--record", "./out"},
        {"out", "--screenshot", dir + "/out"},
        {"out", "--record", "sub/../out"},
        {"out", "--screenshot", "sub/.././/out"},
        {"a", "--screenshot", "b"}, // two names of one file
        {"/dev/stdout", "--screenshot", "/dev/stdout"},
        {"-", "--screenshot", "/dev/stdout"},
        {"/dev/null", "--record", "/dev/null"},
    };
    const auto before = names();
    for (const spelling& s : table) {
        SCOPED_TRACE(std::string(s.first) + " and " + s.second);
        const auto e = run({"--trace", s.first, s.option, s.second});
        EXPECT_EQ(e.status, 2);
        EXPECT_EQ(names(), before) << "a file was made";
    }
    EXPECT_EQ(slurp(at("a")), "old\n");
}

// Each target: how it is made, the name given to --trace, whether the run may write it, and
// what it is like afterwards. The rows with another user's file or link need root to be made.
class OutputTargetTable : public OutputTargets {
  protected:
    void checktargets(bool others);
};

void OutputTargetTable::checktargets(bool others) {
    const std::string longname(255, 'n');
    struct target {
        const char* what;
        bool needsroot; // to make another user's file or link
        bool asroot;    // the run is root's (otherwise the user's)
        std::function<void()> make;
        std::string name; // given to --trace
        std::string file; // the file that is looked at afterwards
        int status;
        bool written;      // the file holds the trace afterwards
        mode_t mode;       // its mode afterwards
        uid_t owner;       // its owner afterwards, as a uid; -1: the user
        nlink_t links = 1; // its number of names afterwards
    };
    const uid_t theuser = static_cast<uid_t>(-1);
    const auto file = [&](const std::string& name, mode_t mode, bool users = true) {
        std::ofstream(at(name)) << "old\n";
        ASSERT_EQ(chmod(at(name).c_str(), mode), 0);
        if (users) givetouser(at(name));
    };
    const auto folder = [&](const std::string& name, mode_t mode, bool users) {
        ASSERT_EQ(mkdir(at(name).c_str(), 0700), 0);
        if (users) givetouser(at(name));
        ASSERT_EQ(chmod(at(name).c_str(), mode), 0);
    };
    const target table[] = {
        {"another user's link in a sticky folder, to root's private file", true, true,
         [&] {
             folder("shared", 01777, false);
             file("shared/secret", 0600, false);
             ASSERT_EQ(symlink("secret", at("shared/attack.json").c_str()), 0);
             ASSERT_EQ(lchown(at("shared/attack.json").c_str(), 65534, 65534), 0);
         },
         "shared/attack.json", "shared/secret", 2, false, 0600, 0},
        {"the user's own link in a sticky folder", false, false,
         [&] {
             folder("shared", 01777, false);
             file("shared/mine", 0640);
             ASSERT_EQ(symlink("mine", at("shared/link.json").c_str()), 0);
             givetouser(at("shared/link.json"));
         },
         "shared/link.json", "shared/mine", 0, true, 0640, theuser},
        {"a dangling link", false, false,
         [&] {
             ASSERT_EQ(symlink("nothing", at("dangling").c_str()), 0);
             givetouser(at("dangling"));
         },
         "dangling", "nothing", 2, false, 0, 0},
        {"a 0600 file", false, false, [&] { file("private", 0600); }, "private", "private", 0, true,
         0600, theuser},
        {"a 0444 file", false, false, [&] { file("readonly", 0444); }, "readonly", "readonly", 2,
         false, 0444, theuser},
        {"a 0444 file, for root", false, true, [&] { file("readonly", 0444, false); }, "readonly",
         "readonly", 2, false, 0444, geteuid()},
        {"another user's file the user may not write", true, false,
         [&] { file("roots", 0644, false); }, "roots", "roots", 2, false, 0644, 0},
        {"another user's 0600 file, replaced by root", true, true, [&] { file("theirs", 0600); },
         "theirs", "theirs", 0, true, 0600, 65534},
        {"a hard-linked pair", false, false,
         [&] {
             file("one", 0640);
             ASSERT_EQ(link(at("one").c_str(), at("two").c_str()), 0);
         },
         "one", "two", 0, true, 0640, theuser, 2},
        {"a writable file in a read-only folder", false, false,
         [&] {
             folder("ro", 0755, true);
             file("ro/f", 0644);
             ASSERT_EQ(chmod(at("ro").c_str(), 0555), 0);
         },
         "ro/f", "ro/f", 0, true, 0644, theuser},
        {"another user's writable file in their sticky folder", true, false,
         [&] {
             folder("sticky", 01777, false);
             file("sticky/f", 0666, false);
         },
         "sticky/f", "sticky/f", 0, true, 0666, 0},
        {"a new 255-character name", false, false, [] {}, longname, longname, 0, true,
         0666 &
             ~[] {
                 const mode_t m = umask(0);
                 umask(m);
                 return m;
             }(),
         theuser},
        {"an existing 255-character name", false, false, [&] { file(longname, 0600); }, longname,
         longname, 0, true, 0600, theuser},
        // The shortest whose temporary name would be too long uncut.
        {"an existing 249-character name", false, false, [&] { file(longname.substr(6), 0640); },
         longname.substr(6), longname.substr(6), 0, true, 0640, theuser},
    };
    for (const target& t : table) {
        if (t.needsroot != others) continue;
        SCOPED_TRACE(t.what);
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path() != binary) {
                std::error_code ec;
                if (e.is_directory())
                    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
                fs::remove_all(e.path());
            }
        t.make();
        const auto before = names();
        const auto e = run({"--trace", t.name}, t.asroot);
        EXPECT_EQ(e.status, t.status);
        struct stat st;
        if (t.mode == 0) {
            EXPECT_NE(lstat(at(t.file).c_str(), &st), 0) << "the link became a file";
        } else {
            ASSERT_EQ(lstat(at(t.file).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, t.mode);
            EXPECT_EQ(st.st_uid, t.owner == theuser ? user : t.owner);
            EXPECT_EQ(st.st_nlink, t.links);
            const std::string text = slurp(at(t.file));
            if (t.written)
                EXPECT_EQ(text.rfind("{\"frame\":1,", 0), 0u) << text.substr(0, 40);
            else
                EXPECT_EQ(text, "old\n");
        }
        if (t.name != t.file && t.links == 1) {
            ASSERT_EQ(lstat(at(t.name).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
        }
        std::set<std::string> expected = before;
        if (t.status == 0) expected.insert(t.file);
        EXPECT_EQ(names(), expected) << "a file was left or lost";
    }
}

TEST_F(OutputTargetTable, TheUsersOwnAreWrittenOrRefusedAsTheRulesSay) {
    checktargets(false);
}

TEST_F(OutputTargetTable, AnotherUsersAreLeftAloneOrWrittenInPlace) {
    if (!root) GTEST_SKIP() << "making another user's file or link needs root";
    checktargets(true);
}

} // namespace
} // namespace pw
