/*
 * A single controller loops the ambient track by acting as the audio players' delegate. When the
 * ambient track finishes, it restarts at once; any other finish schedules the music track after a
 * pause. A mutex guards the ambient title, since both the finish callback and the static helpers
 * read it.
 */
#include "services/SoundController.h"

#include "platform/foundation/RunLoop.h"
#include "services/SoundEngine.h"

namespace {
constexpr const char* kDefaultAmbient = "ambient.m4a";
constexpr const char* kMusic = "music.m4a";
constexpr double kMusicPause = 120.0;
}  // namespace

SoundController& SoundController::sharedInstance() {
    static SoundController controller;
    return controller;
}

void SoundController::startMusic() { sharedInstance().playAmbient(); }

void SoundController::stopMusic() {
    if (auto title = sharedInstance().currentAmbientTitle()) SoundEngine::instance().stopSound(*title);
}

void SoundController::resumeMusic() {
    if (auto title = sharedInstance().currentAmbientTitle()) {
        SoundEngine::instance().stopSound(*title);
        SoundEngine::instance().resumeSound(*title);
    }
}

void SoundController::playAmbient() {
    std::string title;
    {
        std::lock_guard lock(mutex_);
        // The first play picks the default ambient track, so later stops and resumes find a title.
        if (!currentAmbientTitle_) currentAmbientTitle_ = kDefaultAmbient;
        title = *currentAmbientTitle_;
    }
    SoundEngine::instance().playSound(title, 1.0f, 0, this);
}

void SoundController::playMusic() { SoundEngine::instance().playSound(kMusic, 1.0f, 0, this); }

void SoundController::audioPlayerDidFinishPlaying(platform::AudioPlayer* player, bool) {
    auto title = currentAmbientTitle();
    auto ambient = title ? SoundEngine::instance().getSound(*title) : nullptr;
    if (ambient && ambient.get() == player) {
        // Posting to the main run loop defers the replay until this callback has returned. The
        // music waits kMusicPause seconds.
        platform::RunLoop::main().post([] { SoundController::sharedInstance().playAmbient(); }, 0.0);
    } else {
        platform::RunLoop::main().post([] { SoundController::sharedInstance().playMusic(); }, kMusicPause);
    }
}

std::optional<std::string> SoundController::currentAmbientTitle() const {
    std::lock_guard lock(mutex_);
    return currentAmbientTitle_;
}

void SoundController::setCurrentAmbientTitle(std::optional<std::string> title) {
    std::lock_guard lock(mutex_);
    currentAmbientTitle_ = std::move(title);
}
