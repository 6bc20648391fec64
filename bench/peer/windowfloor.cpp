// SPDX-License-Identifier: MIT
// The least an SDL window at 60 frames a second costs on this machine, to set beside the
// game's window in scripts/bench: a window of the game's size at scale 2, its events read,
// one small rectangle drawn and sent a frame (SDL sends it to an X server as the game's are),
// and a sleep to the next frame's deadline. No game, no scaling, no sound.
// Usage: pixelwall_windowfloor SECONDS
#include <SDL.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("pixelwall_windowfloor", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 1280, 960, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return 1;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int frame = 0; frame < seconds * 60; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) frame = seconds * 60;
        SDL_Rect r{(frame * 4) % 1264, 480, 16, 16};
        SDL_FillRect(surface, &r, static_cast<Uint32>(frame * 0x010203));
        SDL_UpdateWindowSurfaceRects(window, &r, 1);
        next.tv_nsec += 1'000'000'000 / 60;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
