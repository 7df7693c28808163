#include "platform/audio/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/foundation/Log.h"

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

bool openDevice(OutputState& s) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    const char* current = SDL_GetCurrentAudioDriver();
    if (!current || std::strcmp(current, "dummy") == 0 ||
        Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    if (Mix_QuerySpec(&s.frequency, &format, &s.channels) == 0 || format != AUDIO_S16SYS) {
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
    if (!s.tried) {
        s.tried = true;
        s.open = openDevice(s);
        if (!s.open) Log("No audio device opened; sounds are logged instead of played");
    }
    return s.open;
}

bool AudioOutput::isNull() { return !open(); }

void AudioOutput::forceNull() {
    OutputState& s = output();
    std::lock_guard lock(s.mutex);
    if (s.open) {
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
    {
        std::lock_guard lock(output().mutex);
        output().played.push_back(fileName);
    }
    Log("Sound (no audio device): " + fileName);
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
