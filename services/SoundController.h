#pragma once
// Background music: an ambient track that repeats at once and a music track that comes back two
// minutes after it ends. Nothing in the game starts it.
#include <mutex>
#include <optional>
#include <string>

#include "platform/audio/AudioPlayerDelegate.h"

class SoundController : public platform::AudioPlayerDelegate {
public:
    static SoundController& sharedInstance();

    static void startMusic();
    static void stopMusic();
    static void resumeMusic();

    void playAmbient();
    void playMusic();
    void audioPlayerDidFinishPlaying(platform::AudioPlayer* player, bool successfully) override;

    std::optional<std::string> currentAmbientTitle() const;
    void setCurrentAmbientTitle(std::optional<std::string> title);

private:
    SoundController() = default;
    mutable std::mutex mutex_;
    std::optional<std::string> currentAmbientTitle_;
};
