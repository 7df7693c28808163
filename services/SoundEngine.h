#pragma once
// Plays the short sound effects by name ("Select", "Drop", "PaperShift", "Queen", "Draw", "Win",
// "Lost"; each in "<name>.caf" in the bundle). Each sound is loaded once and kept. While muted
// every operation does nothing and answers true. The table is guarded: the effects are preloaded
// on a background thread while the main thread plays.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/AudioPlayer.h"
#include "platform/audio/AudioPlayerDelegate.h"

class SoundEngine {
public:
    static SoundEngine& instance();

    bool prepareSound(const std::string& name);
    bool playSound(const std::string& name);
    bool playSound(const std::string& name, float volume, int loops, platform::AudioPlayerDelegate* delegate);
    bool stopSound(const std::string& name);
    bool resumeSound(const std::string& name);
    bool isPlayingSound(const std::string& name);
    // The loaded player of that name, without loading it.
    std::shared_ptr<platform::AudioPlayer> getSound(const std::string& name);
    bool isMuted() const;
    void setMuted(bool muted);

    // Empties the table and clears the mute flag (tests).
    void reset();

private:
    SoundEngine();
    // With mutex_ held.
    bool load(const std::string& name);
    std::shared_ptr<platform::AudioPlayer> find(const std::string& name) const;

    mutable std::mutex mutex_;
    bool muted_ = false;
    std::map<std::string, std::shared_ptr<platform::AudioPlayer>> dictionary_;
};
