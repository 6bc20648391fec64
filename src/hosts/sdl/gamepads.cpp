// SPDX-License-Identifier: MIT
#include "hosts/sdl/gamepads.h"

#include <algorithm>
#include <cstdio>

namespace pw {

// Turns SDL's controller events into key codes and window actions, using a button table built once
// from the map; names SDL does not know are skipped. onevent keeps the list of open pads, the
// stick's side and the state of Back up to date, and reports what each event means. Holding Back
// produces no event of its own, so quitheld has to be called regularly to notice it.
gamepads::gamepads(const std::vector<mappedkey>& map) {
    for (const mappedkey& k : map) {
        const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(k.name.c_str());
        if (b != SDL_CONTROLLER_BUTTON_INVALID) buttons.emplace_back(b, k.code);
    }
}

gamepads::~gamepads() {
    // The pads are closed while the subsystem still runs, and it is quit only if start succeeded,
    // which keeps SDL's count of starts balanced.
    for (SDL_GameController* c : open) SDL_GameControllerClose(c);
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The pads plugged in already come as SDL_CONTROLLERDEVICEADDED events, as later ones do.
bool gamepads::start() {
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return started;
}

std::unique_ptr<gamepads> startgamepads(const std::vector<mappedkey>& map) {
    auto pads = std::make_unique<gamepads>(map);
    if (pads->start()) return pads;
    std::fprintf(stderr, "pixelwall: no game controllers: %s\n", SDL_GetError());
    return nullptr;
}

int gamepads::codeof(SDL_GameControllerButton b) const {
    for (const auto& [button, code] : buttons)
        if (button == b) return code;
    // A button outside the map gives -1: onevent still reports a press, but with no key to type.
    return -1;
}

void gamepads::rename() {
    padname.clear();
    if (!open.empty())
        if (const char* n = SDL_GameControllerName(open.back())) padname = n;
    if (padname.empty() && !open.empty()) padname = "a game controller";
}

gamepads::meaning gamepads::onevent(const SDL_Event& e) {
    meaning m;
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        m.mine = true;
        // For an added pad, which is a device index; for a removed one it is the instance id.
        // Hence the id is looked up here before comparing.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            // One event for each pad: a pad opened already (present at start) is not twice.
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            const bool known = std::any_of(open.begin(), open.end(), [&](SDL_GameController* o) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(o)) == id;
            });
            // Opening a pad again only raises SDL's reference count, and this close takes it back.
            if (known)
                SDL_GameControllerClose(c);
            else
                open.push_back(c);
            rename();
            m.plugged = !known;
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED: {
        m.mine = true;
        const auto gone = std::find_if(open.begin(), open.end(), [&](SDL_GameController* o) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(o)) == e.cdevice.which;
        });
        if (gone != open.end()) {
            SDL_GameControllerClose(*gone);
            open.erase(gone);
            rename();
            m.plugged = true;
        }
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
        m.mine = true;
        const auto b = static_cast<SDL_GameControllerButton>(e.cbutton.button);
        if (b == SDL_CONTROLLER_BUTTON_START) {
            m.pause = true;
        } else if (b == SDL_CONTROLLER_BUTTON_BACK) {
            // The press only starts the timing; quitheld decides later, and a release before then
            // cancels it.
            backdown = true;
            backsince = SDL_GetTicks64();
            quitsent = false;
        } else {
            m.press = true;
            m.code = codeof(b);
        }
        break;
    }
    case SDL_CONTROLLERBUTTONUP:
        m.mine = true;
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) backdown = false;
        break;
    case SDL_CONTROLLERAXISMOTION:
        m.mine = true;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            // A value of 12000 still counts as the middle, 12001 as right and -12001 as left.
            const int side = e.caxis.value < -deadzone ? -1 : e.caxis.value > deadzone ? 1 : 0;
            // Pushed past the dead zone to a side: that side's key, once, as a press of the
            // d-pad; back to the middle types nothing, as letting go of an arrow does not.
            if (side != 0 && side != stick) {
                m.press = true;
                m.code = codeof(side < 0 ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
                                         : SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            }
            // Stored for the middle too, so that a second push to the same side types its key
            // again.
            stick = side;
        }
        break;
    default:
        break;
    }
    return m;
}

bool gamepads::quitheld(uint64_t now_ms) {
    // now_ms must come from the clock of SDL_GetTicks64, as backsince does. With Back pressed at
    // 5000, the first call at 7000 or later returns true, and quitsent then blocks further ones
    // until Back is pressed anew.
    if (!backdown || quitsent || now_ms < backsince + quithold_ms) return false;
    quitsent = true;
    return true;
}

} // namespace pw
