// SPDX-License-Identifier: MIT
#include "pictures.h"

#include <array>

#include "platform/palette.h"
#include "platform/screen.h"

namespace pw::py {

namespace {

struct rgbtable {
    std::array<uint8_t, 16 * 3> bytes{};
    constexpr rgbtable() {
        for (size_t i = 0; i < 16; ++i) {
            bytes[3 * i] = static_cast<uint8_t>(palette[i] >> 16);
            bytes[3 * i + 1] = static_cast<uint8_t>(palette[i] >> 8);
            bytes[3 * i + 2] = static_cast<uint8_t>(palette[i]);
        }
    }
};
constexpr rgbtable rgbof;

} // namespace

size_t picturebytes(picture kind) {
    switch (kind) {
    case picture::indices:
        return size_t{screenwidth} * screenheight;
    case picture::indiceshalf:
        return size_t{halfwidth} * halfheight;
    case picture::rgb:
        return size_t{screenwidth} * screenheight * 3;
    case picture::rgbhalf:
        return size_t{halfwidth} * halfheight * 3;
    }
    return 0;
}

void halveindices(const uint8_t* screen, uint8_t* out) {
    for (int y = 0; y < halfheight; ++y) {
        const uint8_t* top = screen + static_cast<size_t>(2 * y) * screenwidth;
        const uint8_t* bottom = top + screenwidth;
        uint8_t* row = out + static_cast<size_t>(y) * halfwidth;
        for (int x = 0; x < halfwidth; ++x) {
            const uint8_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x],
                          d = bottom[2 * x + 1];
            row[x] = a ? a : b ? b : c ? c : d;
        }
    }
}

void torgb(const uint8_t* screen, uint8_t* out) {
    const uint8_t* table = rgbof.bytes.data();
    const size_t pixels = size_t{screenwidth} * screenheight;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* c = table + 3 * screen[i];
        out[3 * i] = c[0];
        out[3 * i + 1] = c[1];
        out[3 * i + 2] = c[2];
    }
}

void halvergb(const uint8_t* screen, uint8_t* out) {
    const uint8_t* table = rgbof.bytes.data();
    for (int y = 0; y < halfheight; ++y) {
        const uint8_t* top = screen + static_cast<size_t>(2 * y) * screenwidth;
        const uint8_t* bottom = top + screenwidth;
        uint8_t* row = out + static_cast<size_t>(y) * halfwidth * 3;
        for (int x = 0; x < halfwidth; ++x) {
            const uint8_t* a = table + 3 * top[2 * x];
            const uint8_t* b = table + 3 * top[2 * x + 1];
            const uint8_t* c = table + 3 * bottom[2 * x];
            const uint8_t* d = table + 3 * bottom[2 * x + 1];
            for (int k = 0; k < 3; ++k)
                row[3 * x + k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    }
}

void makepicture(picture kind, const uint8_t* screen, uint8_t* out) {
    switch (kind) {
    case picture::indices:
        return; // the screen itself
    case picture::indiceshalf:
        return halveindices(screen, out);
    case picture::rgb:
        return torgb(screen, out);
    case picture::rgbhalf:
        return halvergb(screen, out);
    }
}

} // namespace pw::py
