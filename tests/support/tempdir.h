// SPDX-License-Identifier: MIT
#pragma once
// A fresh folder of the test's own, removed with everything in it when the test is done with
// it: one for each test of a fixture, or one for a single run of the program.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace pw::test {

// Made by mkdtemp, so that no other process, nor a test running beside this one, has it.
class tempdir {
  public:
    tempdir() {
        std::string name = (std::filesystem::temp_directory_path() / "pixelwall-XXXXXX").string();
        if (!mkdtemp(name.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
        made = name;
    }
    ~tempdir() {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    }
    tempdir(const tempdir&) = delete;
    tempdir& operator=(const tempdir&) = delete;

    const std::string& path() const { return made; }
    std::string at(const std::string& name) const { return made + "/" + name; }

  private:
    std::string made;
};

// A fixture whose every test gets a folder of its own, in dir.
class tempdirtest : public ::testing::Test {
  protected:
    std::string at(const std::string& name) const { return folder.at(name); }

    tempdir folder;
    const std::string dir = folder.path();
};

} // namespace pw::test
