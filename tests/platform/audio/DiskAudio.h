#pragma once
// SDL's "disk" audio driver for a test: a real output device, tried as a sound card would be, that
// writes what it plays to a file. Whether a test can have it is decided by whether this SDL was
// built with the driver, never by whether the device then opened: a device that does not open on
// it (the sound probe giving up too soon, say) is a fault, and the test fails on it.
#include <SDL.h>

#include <cstring>
#include <string>

#include "tests/support/ScopedEnv.h"

class DiskAudio {
public:
    // Why a test that needs the driver is skipped where available() is false.
    static constexpr const char* kMissing = "SDL here was built without its \"disk\" audio driver";

    // Sets the driver up for as long as it lives, writing into `file`.
    explicit DiskAudio(const std::string& file)
        : driver_("SDL_AUDIODRIVER", "disk"), file_("SDL_DISKAUDIOFILE", file), delay_("SDL_DISKAUDIODELAY", "1") {}

    static bool available() {
        for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
            if (const char* name = SDL_GetAudioDriver(i); name && std::strcmp(name, "disk") == 0) return true;
        }
        return false;
    }

private:
    ScopedEnv driver_, file_, delay_;
};
