// SPDX-License-Identifier: MIT
// Build tool: prints the program's table of options, one option a line, for the makers of the
// man page and the bash completion (data/*.cmake) and the install's check of the completion.
#include <cstdio>
#include <string>

#include "app/optiontable.h"

int main() {
    const std::string text = pw::optionlist();
    return std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
