// SPDX-License-Identifier: MIT
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace pw {

// One option: a row of the one table that the parser, the settings file, --help, the man page,
// the completion and the checks of the other lists (the README's, the page's address) all
// read, so that none of them can name an option or a value the program does not take.
struct optionrow {
    std::string_view name;  // "--scale"
    std::string_view alias; // a short name, or empty
    std::string_view value; // the value's name in the help ("N", "FILE"); empty for a switch
    // The words the value may be: with choice, all of them, each setting a value of its own (the
    // messages list them); else the few words an open value also takes ("none"), offered by the
    // completion beside whatever else the value may be.
    std::vector<std::string_view> words;
    bool choice = false;
    std::string help; // lines after the first are its continuation
    // Applies the option given as name (the command line's "--scale" or the settings file's
    // "scale"); returns an error text, or empty.
    std::string (*apply)(options&, const optionrow&, std::string_view name,
                         std::string_view value) = nullptr;
    // The settings file may set it too: the window's options, which the window is given.
    bool setting = false;
    // The page passes it on from its address, ?name=value, as the program's option.
    bool address = false;
    // Where the value was given is kept here, to be named by a fault found later: the option's
    // name, or the settings file's line.
    std::string options::*origin = nullptr;
};

// Every option, in the order --help lists them.
std::span<const optionrow> optionrows();

// The table in lines for the build's tools and the install's checks, one an option:
// "NAME|ALIAS|VALUE|WORDS|KINDS", the words and the kinds (choice, setting, address) split by
// spaces.
std::string optionlist();

} // namespace pw
