#pragma once
namespace platform {

class AudioPlayer;

// Told on the main run loop when a player has played to its end (not when it was stopped).
class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) = 0;
};

}  // namespace platform
