#include "platform/audio/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/foundation/ChildProcess.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/RunLoop.h"

namespace platform {
namespace {

// How long the sound may take to answer before the run goes on without it: a device opens in well
// under a second, even on a loaded machine.
constexpr double kAnswerLimit = 3;

struct OutputState {
    std::mutex mutex;
    bool tried = false;
    bool open = false;
    int frequency = 0;
    int channels = 0;
    std::vector<std::string> played;
};

// Never destroyed: players freed while the process ends still ask whether the device is open.
OutputState& output() {
    static OutputState* s = new OutputState;
    return *s;
}

// Opens the mixer on a real device, with its format in `frequency` and `channels`; false with the
// reason in `why` when sound stays off.
bool openDevice(int& frequency, int& channels, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio device can be reached (") + SDL_GetError() + ")";
        return false;
    }
    const char* current = SDL_GetCurrentAudioDriver();
    if (!current || std::strcmp(current, "dummy") == 0) {
        why = "no audio driver but the silent \"dummy\" one is available";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        why = std::string("the audio device cannot be opened (") + Mix_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || format != AUDIO_S16SYS) {
        why = "the audio device does not take 16-bit samples";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(16);
    return true;
}

enum class Answer { Opened, Refused, Silent, Stopped, Unknown };

// Opens the device in a child process first. A sound server that takes the connection and never
// answers (a hung PulseAudio or PipeWire) holds SDL's audio init for half a minute, and on the main
// thread nothing would hear a stop meanwhile; in the child the wait has a bound and a stop ends it.
// `why` says why the child found no device (Refused) or what ended the wait (Silent).
Answer askDevice(std::string& why) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return Answer::Unknown;
    OwnedFd whyIn(fds[0]), whyOut(fds[1]);
    const auto outcome = runInChildProcess(
        [&] {
            // What the drivers tried on the way say of themselves ("ALSA lib ... cannot find card")
            // would stand beside the one line that says sound is off.
            if (const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) ::dup2(null, STDERR_FILENO);
            int frequency = 0, channels = 0;
            std::string reason;
            if (openDevice(frequency, channels, reason)) return 0;
            (void)writeAll(whyOut.get(), reason);
            return 1;
        },
        kAnswerLimit);
    whyOut.reset();
    switch (outcome.end) {
        case ChildOutcome::End::Finished: {
            if (outcome.status == 0) return Answer::Opened;
            char buffer[512];
            for (ssize_t n; (n = ::read(whyIn.get(), buffer, sizeof buffer)) > 0;) why.append(buffer, size_t(n));
            if (why.empty()) why = "the audio device cannot be opened";
            return Answer::Refused;
        }
        case ChildOutcome::End::TimedOut:
            why = "the sound system did not answer within " + std::to_string(int(kAnswerLimit)) + " seconds";
            return Answer::Silent;
        case ChildOutcome::End::Stopped: return Answer::Stopped;
        case ChildOutcome::End::NotStarted:
        case ChildOutcome::End::Lost: break;
    }
    return Answer::Unknown;
}

// The device for this run, opened on the main thread once the child found it answers; false with
// the reason in `why` (empty when a stop cut the asking short: the run is ending anyway).
bool startDevice(OutputState& s, std::string& why) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0) {
        why = "the audio driver is set to \"dummy\" (SDL_AUDIODRIVER)";
        return false;
    }
    switch (askDevice(why)) {
        case Answer::Opened:
        case Answer::Unknown: break;  // not known (no child could be had), so it is tried here
        case Answer::Refused:
        case Answer::Silent:
        case Answer::Stopped: return false;
    }
    return openDevice(s.frequency, s.channels, why);
}

}  // namespace

bool AudioOutput::open() {
    OutputState& s = output();
    std::lock_guard lock(s.mutex);
    if (!s.tried && RunLoop::isMainThread()) {
        s.tried = true;
        std::string why;
        s.open = startDevice(s, why);
        // Said once: the sounds themselves then pass silently.
        if (!s.open && !why.empty()) Log("Sound is off: " + why);
    }
    return s.open;
}

bool AudioOutput::isNull() { return !open(); }

void AudioOutput::forceNull() {
    OutputState& s = output();
    std::lock_guard lock(s.mutex);
    if (s.open) {
        // Refused in every build: SDL's audio is closed on the main thread only.
        if (!RunLoop::isMainThread()) return;
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.tried = true;
    s.open = false;
}

std::vector<std::string> AudioOutput::playedSounds() {
    std::lock_guard lock(output().mutex);
    return output().played;
}

void AudioOutput::clearPlayedSounds() {
    std::lock_guard lock(output().mutex);
    output().played.clear();
}

void AudioOutput::recordPlayed(const std::string& fileName) {
    std::lock_guard lock(output().mutex);
    output().played.push_back(fileName);
}

int AudioOutput::frequency() {
    std::lock_guard lock(output().mutex);
    return output().frequency;
}

int AudioOutput::channels() {
    std::lock_guard lock(output().mutex);
    return output().channels;
}

}  // namespace platform
