#include "platform/audio/AudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioPlayerDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace platform {
namespace {

std::string lastComponent(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::create(const std::string& path, std::string* error) {
    SF_INFO info {};
    SoundFilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        if (error) *error = sf_strerror(nullptr);
        return nullptr;
    }
    if (info.frames <= 0 || info.samplerate <= 0 || info.channels <= 0 || info.channels > 8) {
        if (error) *error = "The file holds no sound";
        return nullptr;
    }
    double duration = static_cast<double>(info.frames) / info.samplerate;
    std::shared_ptr<AudioPlayer> player(new AudioPlayer(path, duration));
    std::vector<int16_t>& pcm = player->decoded_;
    pcm.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t frames = sf_readf_short(file.get(), pcm.data(), info.frames);
    if (frames <= 0) {
        if (error) *error = "The sound cannot be decoded";
        return nullptr;
    }
    pcm.resize(static_cast<size_t>(frames) * static_cast<size_t>(info.channels));
    player->rate_ = info.samplerate;
    player->channels_ = info.channels;
    return player;
}

bool AudioPlayer::convertForDevice() {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(channels_), rate_, AUDIO_S16SYS,
                          static_cast<Uint8>(AudioOutput::channels()), AudioOutput::frequency()) < 0) {
        return false;
    }
    size_t bytes = decoded_.size() * sizeof(int16_t);
    std::vector<uint8_t> buffer(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(buffer.data(), decoded_.data(), bytes);
    if (cvt.needed) {
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) return false;
        buffer.resize(static_cast<size_t>(cvt.len_cvt));
    }
    samples_ = std::move(buffer);
    chunk_.reset(Mix_QuickLoad_RAW(samples_.data(), static_cast<Uint32>(samples_.size())));
    if (!chunk_) return false;
    decoded_ = {};
    return true;
}

// The channel still playing the chunk is halted before the chunk (and then the samples behind it)
// are freed.
AudioPlayer::~AudioPlayer() {
    if (ownsChannel()) Mix_HaltChannel(channel_);
}

// A device closed since (the window's end) holds no channel of anyone's. The chunk is looked at
// first: there is one only once the device was tried, so asking for it here never opens it.
bool AudioPlayer::ownsChannel() const {
    return chunk_ && channel_ >= 0 && AudioOutput::open() && Mix_Playing(channel_) &&
           Mix_GetChunk(channel_) == chunk_.get();
}

bool AudioPlayer::prepareToPlay() { return true; }

bool AudioPlayer::play() {
    // The device belongs to the main thread, which quits SDL at the end: from another thread a
    // sound is neither converted nor played there, in every build. Once the device is closed every
    // sound passes silently, as on the null backend, the ones converted for it included.
    const bool device = AudioOutput::open();
    if (device && !RunLoop::isMainThread()) return false;
    std::lock_guard lock(mutex_);
    currentTime_ = 0;
    ++playCount_;
    if (device) {
        if (!chunk_ && !convertForDevice()) return false;
        if (ownsChannel()) Mix_HaltChannel(channel_);
        Mix_VolumeChunk(chunk_.get(), static_cast<int>(volume_ * MIX_MAX_VOLUME + 0.5f));
        channel_ = Mix_PlayChannel(-1, chunk_.get(), loops_);
        if (channel_ < 0) return false;
    } else {
        channel_ = -1;
        AudioOutput::recordPlayed(lastComponent(path_));
    }
    playing_ = true;
    startedAt_ = Clock::current()->now();
    scheduleFinish();
    return true;
}

// The delegate hears of the end on the main run loop when the sound's time has run out.
void AudioPlayer::scheduleFinish() {
    if (!delegate_ || loops_ < 0) return;
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    uint64_t play = playCount_;
    RunLoop::main().post(
        [weak, play] {
            auto self = weak.lock();
            if (!self) return;
            AudioPlayerDelegate* delegate = nullptr;
            {
                std::lock_guard lock(self->mutex_);
                if (self->playCount_ != play || !self->playing_) return;
                self->playing_ = false;
                delegate = self->delegate_;
            }
            if (delegate) delegate->audioPlayerDidFinishPlaying(self.get(), true);
        },
        duration_ * (loops_ + 1));
}

void AudioPlayer::stop() {
    std::lock_guard lock(mutex_);
    if (ownsChannel()) Mix_HaltChannel(channel_);
    channel_ = -1;
    playing_ = false;
    currentTime_ = 0;
}

bool AudioPlayer::isPlaying() const {
    std::lock_guard lock(mutex_);
    if (!playing_) return false;
    if (channel_ >= 0) return ownsChannel();
    if (loops_ < 0) return true;
    return Clock::current()->now() < startedAt_ + duration_ * (loops_ + 1);
}

double AudioPlayer::currentTime() const {
    std::lock_guard lock(mutex_);
    if (!playing_) return currentTime_;
    double elapsed = Clock::current()->now() - startedAt_;
    return duration_ > 0 ? std::fmod(elapsed, duration_) : 0;
}

void AudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard lock(mutex_);
    currentTime_ = std::max(0.0, seconds);
}

float AudioPlayer::volume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

void AudioPlayer::setVolume(float volume) {
    std::lock_guard lock(mutex_);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (chunk_) Mix_VolumeChunk(chunk_.get(), static_cast<int>(volume_ * MIX_MAX_VOLUME + 0.5f));
}

int AudioPlayer::numberOfLoops() const {
    std::lock_guard lock(mutex_);
    return loops_;
}

void AudioPlayer::setNumberOfLoops(int loops) {
    std::lock_guard lock(mutex_);
    loops_ = loops;
}

AudioPlayerDelegate* AudioPlayer::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

void AudioPlayer::setDelegate(AudioPlayerDelegate* delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

}  // namespace platform
