#pragma once
// One loaded sound: decoded once (libsndfile, so ".caf" files play), then played, stopped and
// restarted without touching the file again. Thread-safe. Made on any thread, it touches nothing of
// SDL's; the first play on a device converts the clip for it, and plays belong on the main thread,
// where the device lives (AudioOutput.h): the conversion uses SDL's audio, which the main thread
// quits at the end. A play from another thread while a device is open is refused (false), and once
// the device is closed every play passes silently, as on the null backend.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioHandles.h"

namespace platform {

class AudioPlayerDelegate;

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    // Decodes the file; nullptr when it cannot be read or decoded, with the reason in `error`.
    static std::shared_ptr<AudioPlayer> create(const std::string& path, std::string* error = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    bool prepareToPlay();
    // Starts from the current position (only 0 is kept: the sound always starts at its beginning).
    bool play();
    void stop();
    bool isPlaying() const;

    double duration() const { return duration_; }
    double currentTime() const;
    void setCurrentTime(double seconds);
    float volume() const;
    void setVolume(float volume);
    // Extra plays after the first; a negative number loops until stopped.
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);
    AudioPlayerDelegate* delegate() const;
    void setDelegate(AudioPlayerDelegate* delegate);

    const std::string& path() const { return path_; }

private:
    AudioPlayer(std::string path, double duration) : path_(std::move(path)), duration_(duration) {}
    bool ownsChannel() const;  // with mutex_ held
    void scheduleFinish();     // with mutex_ held
    bool convertForDevice();   // with mutex_ held, from play() on the main thread with the device open

    mutable std::mutex mutex_;
    std::string path_;
    double duration_;
    // The clip as the file holds it (interleaved 16-bit samples), until it is converted.
    std::vector<int16_t> decoded_;
    int rate_ = 0;
    int channels_ = 0;
    std::vector<uint8_t> samples_;  // device-format PCM behind chunk_
    MixChunkPtr chunk_;  // after samples_, so it is freed first
    int channel_ = -1;
    double startedAt_ = 0;
    bool playing_ = false;  // null backend: started and not stopped
    uint64_t playCount_ = 0;
    double currentTime_ = 0;
    float volume_ = 1.0f;
    int loops_ = 0;
    AudioPlayerDelegate* delegate_ = nullptr;
};

}  // namespace platform
