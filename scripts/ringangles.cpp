// SPDX-License-Identifier: MIT
// Prints the probe angles with their extended-precision cosines and sines as the table of
// src/playfield/ringangles.h. It must run where long double is the x87's extended format:
//   g++ -std=c++20 -Isrc -Itests scripts/ringangles.cpp -o /tmp/ringangles && /tmp/ringangles
#include <cstdio>

#include "game/gamestate.h"
#include "support/x87oracle.h"

#ifndef PIXELWALL_X87_ORACLE
#error "long double is not the x87's extended format here: these would be other values"
#endif

namespace {

void print(const pw::extended& e, const char* end) {
    std::printf("{%-6s 0x%016llxu, %d}%s", e.negative ? "true," : "false,",
                static_cast<unsigned long long>(e.significand), e.exponent, end);
}

} // namespace

int main() {
    using namespace pw::oracle;
    for (const double a : angles(pw::gamestate{}.fullcirclerad)) {
        char angle[32];
        std::snprintf(angle, sizeof angle, "%a,", a);
        std::printf("    {%-22s", angle);
        print(bitsof(trig(a, axis::x)), ", ");
        print(bitsof(trig(a, axis::y)), "},\n");
    }
}
