#pragma once
// The sound output device, opened through SDL2_mixer on the main thread: the window's backend opens
// it at start, before the sounds are prepared on a thread of their own and before it starts SDL's
// video, and closes it before SDL quits. SDL's init and quit are not safe across threads, and the
// main thread quits SDL at the end while that preparation may still run, so no other thread ever
// opens or closes the device. The device is first opened in a child process that a bound and a stop
// end (platform/foundation/ChildProcess.h), and in this one only when it answered there: a sound
// server that takes the connection and never answers would otherwise hold the main thread, where
// no stop is heard. When no device opens (no sound card, CI, SDL_AUDIODRIVER=dummy, a server that
// does not answer within seconds) the log says once that sound is off and why, and the null
// backend takes over: it records what would have played, keeps time with platform::Clock, and the
// program carries on.
#include <string>
#include <vector>

namespace platform {

class AudioOutput {
public:
    // Opens the device when not yet tried and called on the main thread; true when real sound comes
    // out. Another thread gets what the main thread found, and false while it has not tried. Call
    // it first while the program has no other thread (it starts a child process), and before SDL's
    // video: the wait for an answer lasts a few seconds at most.
    static bool open();
    static bool isNull();
    // Makes every later player use the null backend, without the line that sound is off (tests, a
    // headless run, which turns sound off itself, and the window's end, before SDL quits); closes a
    // device already open. An open device is closed on the main thread only: from another thread
    // the call changes nothing.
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
