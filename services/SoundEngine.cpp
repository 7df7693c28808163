/*
 * Keeps one prepared audio player for each sound name in a map guarded by a mutex. Every public
 * call takes the lock, and the private load and find expect it held. playSound loads a missing
 * sound on first use, so preparing is optional. The audio session is set to the ambient category
 * once, when the single instance is made.
 */
#include "services/SoundEngine.h"

#include "platform/audio/AudioSession.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"

SoundEngine& SoundEngine::instance() {
    // A function-local static: its creation is safe from any thread.
    static SoundEngine engine;
    return engine;
}

SoundEngine::SoundEngine() {
    platform::AudioSession::sharedInstance().setCategory(platform::AudioSession::Category::Ambient);
}

bool SoundEngine::load(const std::string& name) {
    // A name without a dot gets ".caf": "Drop" loads "Drop.caf", while "music.m4a" is used as
    // given. The map is keyed by the name as asked, not by the file name.
    std::string fileName = name.find('.') == std::string::npos ? name + ".caf" : name;
    std::string folder = platform::Bundle::resourcePath();
    std::string path = folder + "/" + fileName;
    // An empty resource path counts as missing, so no path rooted at "/" is tried.
    if (folder.empty() || !platform::Folders::fileExists(path)) {
        platform::Log("Sound file '" + fileName + "' doesn't exist at '" + path + "'");
        return false;
    }
    std::string error;
    auto player = platform::AudioPlayer::create(path, &error);
    if (!player) {
        platform::Log("Sound named '" + fileName + "' had error " + error);
        return false;
    }
    player->prepareToPlay();
    // A repeated load replaces the earlier player under the same name.
    dictionary_[name] = player;
    return true;
}

std::shared_ptr<platform::AudioPlayer> SoundEngine::find(const std::string& name) const {
    auto it = dictionary_.find(name);
    return it == dictionary_.end() ? nullptr : it->second;
}

bool SoundEngine::prepareSound(const std::string& name) {
    std::lock_guard lock(mutex_);
    // While muted nothing is loaded, so a sound first asked for while muted is loaded later by
    // playSound.
    if (muted_) return true;
    return load(name);
}

bool SoundEngine::playSound(const std::string& name) { return playSound(name, 1.0f, 0, nullptr); }

bool SoundEngine::playSound(const std::string& name, float volume, int loops,
                            platform::AudioPlayerDelegate* delegate) {
    std::lock_guard lock(mutex_);
    if (muted_) return true;
    auto player = find(name);
    if (!player) {
        if (!load(name)) return false;
        player = find(name);
        if (!player) return false;
    }
    player->setVolume(volume);
    // A sound still playing goes on undisturbed: no restart, its loops and delegate stay.
    if (player->isPlaying()) return true;
    player->setNumberOfLoops(loops);
    player->setDelegate(delegate);
    // Only a player that is not playing reaches here, and it is rewound, so a finished or stopped
    // sound plays from its start.
    if (player->currentTime() != 0) player->setCurrentTime(0);
    return player->play();
}

bool SoundEngine::stopSound(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (muted_) return true;
    auto player = find(name);
    if (!player || !player->isPlaying()) return false;
    player->stop();
    // Rewinding after the stop makes a later resumeSound or playSound start from the beginning.
    player->setCurrentTime(0);
    return true;
}

bool SoundEngine::resumeSound(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (muted_) return true;
    auto player = find(name);
    if (!player) return false;
    if (player->isPlaying()) {
        platform::Log("Resume found music already playing");
        return true;
    }
    // Resume restarts from the start rather than from where the sound stopped.
    player->setCurrentTime(0);
    if (!player->play()) {
        platform::Log("Resume failed to start playing");
        return false;
    }
    return true;
}

bool SoundEngine::isPlayingSound(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (muted_) return true;
    auto player = find(name);
    return player && player->isPlaying();
}

std::shared_ptr<platform::AudioPlayer> SoundEngine::getSound(const std::string& name) {
    std::lock_guard lock(mutex_);
    return find(name);
}

bool SoundEngine::isMuted() const {
    std::lock_guard lock(mutex_);
    return muted_;
}

void SoundEngine::setMuted(bool muted) {
    std::lock_guard lock(mutex_);
    muted_ = muted;
}

void SoundEngine::reset() {
    std::lock_guard lock(mutex_);
    for (auto& [name, player] : dictionary_) player->stop();
    dictionary_.clear();
    muted_ = false;
}
