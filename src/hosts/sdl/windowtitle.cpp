// SPDX-License-Identifier: MIT
#include "hosts/sdl/windowtitle.h"

#include <utility>

namespace pw {

// Builds the title from the most pressing thing to say and remembers what it last said, so that
// update can answer nullptr until that changes; say only stores a message, which the next update
// shows.
windowtitle::windowtitle(const std::vector<mappedkey>& map) {
    for (const auto& [name, code] : map) {
        maptext += (maptext.empty() ? "" : " ") + name + "=";
        // Codes 33 to 126 show as the character, others as a number: F1 typing 97 gives F1=a,
        // typing 27 gives F1=27.
        maptext += code > 32 && code < 127 ? std::string(1, static_cast<char>(code))
                                           : std::to_string(code);
    }
}

void windowtitle::say(std::string text, uint64_t until_ms) {
    message = std::move(text);
    messageend = message.empty() ? 0 : until_ms;
}

const char* windowtitle::update(uint64_t now_ms, const state& s) {
    if (messageend != 0 && now_ms >= messageend) {
        message.clear();
        messageend = 0;
    }
    // The value nothing is never chosen here, so the first call always differs from saying and
    // makes a title.
    const says now = messageend != 0 ? says::message
                     : s.paused      ? says::paused
                     : s.capslock    ? says::capslock
                     : s.replay      ? says::replay
                                     : says::keys;
    // A message counts as new by its end time, and a change of pad matters only while the keys are
    // shown.
    if (now == saying && (now != says::message || messageend == saidmessageend) &&
        (now != says::keys || s.pad == saidpad))
        return nullptr;
    saying = now;
    saidmessageend = messageend;
    if (s.pad != saidpad) saidpad = s.pad;
    title = "pixelwall · ";
    switch (now) {
    case says::message:
        title += message;
        break;
    case says::paused:
        title += "paused: press a key to go on";
        break;
    case says::capslock:
        title += "Caps Lock is on: the game reads lower-case keys";
        break;
    case says::replay:
        title += "replay · Esc ends it";
        break;
    case says::nothing:
    case says::keys:
        title += "j l move · k laser · d a second ball · q quit";
        if (!maptext.empty()) title += " · map " + maptext;
        if (!saidpad.empty()) title += " · pad " + saidpad;
        break;
    }
    return title.c_str();
}

} // namespace pw
