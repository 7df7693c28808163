#pragma once
// The sound output device, opened through SDL2_mixer on the main thread: the window's backend opens
// it at start, before the sounds are prepared on a thread of their own. SDL's init and quit are not
// safe across threads, and the main thread quits SDL at the end while that preparation may still
// run, so no other thread ever opens or closes the device. When no device opens (no sound card, CI,
// SDL_AUDIODRIVER=dummy) the log says once that sound is off and why, and the null backend takes
// over: it records what would have played, keeps time with platform::Clock, and the program
// carries on.
#include <string>
#include <vector>

namespace platform {

class AudioOutput {
public:
    // Opens the device when not yet tried and called on the main thread; true when real sound comes
    // out. Another thread gets what the main thread found, and false while it has not tried.
    static bool open();
    static bool isNull();
    // Makes every later player use the null backend, without the line that sound is off (tests, and
    // a headless run, which turns sound off itself); closes a device already open (main thread).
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
