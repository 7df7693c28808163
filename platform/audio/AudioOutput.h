#pragma once
// The sound output device, opened on first use through SDL2_mixer. When no device opens (no sound
// card, CI, SDL_AUDIODRIVER=dummy) the log says once that sound is off and why, and the null
// backend takes over: it records what would have played, keeps time with platform::Clock, and the
// program carries on.
#include <string>
#include <vector>

namespace platform {

class AudioOutput {
public:
    // Opens the device when not yet tried; true when real sound comes out.
    static bool open();
    static bool isNull();
    // Makes every later player use the null backend, without the line that sound is off (tests, and
    // a headless run, which turns sound off itself); closes a device already open.
    static void forceNull();

    // The file names (last path component) that played on the null backend, in order.
    static std::vector<std::string> playedSounds();
    static void clearPlayedSounds();
    static void recordPlayed(const std::string& fileName);

    // The device's format, valid when a device is open.
    static int frequency();
    static int channels();
};

}  // namespace platform
