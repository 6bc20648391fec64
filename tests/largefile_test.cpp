// SPDX-License-Identifier: MIT
// Files past what a 32-bit off_t can say: on a 32-bit target the program and its tests are built
// with 64-bit file offsets, so these hold there as on a 64-bit one. The big files are sparse.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/launch.h"
#include "support/slurp.h"
#include "support/tempdir.h"

namespace pw {
namespace {

class LargeFile : public test::tempdirtest {};

// A trace appended to a standard output that is already 3 GiB long: a 32-bit off_t cannot even
// give the file's size (fstat fails with EOVERFLOW), and writes past 2 GiB fail with EFBIG.
TEST_F(LargeFile, ATraceGoesOnPastTwoGiB) {
    const off_t start = off_t{3} << 30;
    const std::string big = at("big.jsonl");
    int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, start), 0);
    ::close(fd);
    fd = ::open(big.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::vector<std::string> args = {"--headless", "--seed", "7",       "--frames",
                                           "30",         "--keys", "1:l 10:k"};
    test::launch l;
    l.args = args;
    l.args.insert(l.args.end(), {"--trace", "-"});
    l.out = fd;
    l.env = {"XDG_CONFIG_HOME=" + dir};
    const test::ending e = test::waitfor(test::start(l), std::chrono::minutes(5));
    ::close(fd);
    EXPECT_EQ(e.status, 0);

    // What it wrote after the 3 GiB is the trace it writes to a file of its own.
    auto small = args;
    small.insert(small.end(), {"--trace", at("small.jsonl")});
    ASSERT_EQ(test::runpixelwall(small).status, 0);
    const std::string want = test::slurp(at("small.jsonl"));
    ASSERT_FALSE(want.empty());
    struct stat st;
    ASSERT_EQ(stat(big.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, start + static_cast<off_t>(want.size()));
    fd = ::open(big.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string got(want.size(), '\0');
    EXPECT_EQ(pread(fd, got.data(), got.size(), start), static_cast<ssize_t>(want.size()));
    ::close(fd);
    EXPECT_EQ(got, want);
}

} // namespace
} // namespace pw
