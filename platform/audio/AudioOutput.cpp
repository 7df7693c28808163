#include "platform/audio/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace platform {
namespace {

struct OutputState {
    std::mutex mutex;
    bool tried = false;
    bool open = false;
    int frequency = 0;
    int channels = 0;
    std::vector<std::string> played;
};

OutputState& output() {
    static OutputState s;
    return s;
}

// Opens the mixer on a real device; false with the reason in `why` when sound stays off.
bool openDevice(OutputState& s, std::string& why) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0) {
        why = "the audio driver is set to \"dummy\" (SDL_AUDIODRIVER)";
        return false;
    }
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
    if (Mix_QuerySpec(&s.frequency, &format, &s.channels) == 0 || format != AUDIO_S16SYS) {
        why = "the audio device does not take 16-bit samples";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(16);
    return true;
}

}  // namespace

bool AudioOutput::open() {
    OutputState& s = output();
    std::lock_guard lock(s.mutex);
    if (!s.tried && RunLoop::isMainThread()) {
        s.tried = true;
        std::string why;
        s.open = openDevice(s, why);
        // Said once: the sounds themselves then pass silently.
        if (!s.open) Log("Sound is off: " + why);
    }
    return s.open;
}

bool AudioOutput::isNull() { return !open(); }

void AudioOutput::forceNull() {
    OutputState& s = output();
    std::lock_guard lock(s.mutex);
    if (s.open) {
        RunLoop::assertMainThread();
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
