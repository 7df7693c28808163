// The window's end closes the sound before SDL quits: what the run loop still does after it (a
// computer move landing while the background work winds down) plays and converts nothing on a
// device that is gone, and passes silently as on the null backend. Its own program, because the
// sound device is tried only once per process.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/backend/SdlBackend.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StopRequest.h"
#include "platform/ui/Application.h"
#include "tests/platform/audio/DiskAudio.h"
#include "tests/platform/audio/WriteClip.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// Plays a sound at launch, on the device the window opened, and then asks the run to stop.
class PlayAtLaunch : public ApplicationDelegate {
public:
    explicit PlayAtLaunch(std::shared_ptr<AudioPlayer> player) : player_(std::move(player)) {}
    bool didFinishLaunching() override {
        onDevice = !AudioOutput::isNull() && player_->play();
        RunLoop::main().post([] { requestStop(SIGTERM); });
        return true;
    }
    bool onDevice = false;

private:
    std::shared_ptr<AudioPlayer> player_;
};

TEST(WindowSound, NoSoundIsPlayedOrConvertedOnceTheWindowHasEnded) {
    if (!DiskAudio::available()) GTEST_SKIP() << DiskAudio::kMissing;
    RunLoop::markMainThread();
    TempFolder temp;
    const ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    const DiskAudio disk(temp.file("out.raw"));
    writeClip(temp.file("Played.caf"), 0.5, 11025, 3000);
    writeClip(temp.file("Later.caf"), 0.5, 11025, 3000);
    auto played = AudioPlayer::create(temp.file("Played.caf"));
    auto later = AudioPlayer::create(temp.file("Later.caf"));
    ASSERT_TRUE(played && later);
    auto delegate = std::make_shared<PlayAtLaunch>(played);
    auto& app = Application::shared();
    app.setDelegate(delegate);

    SdlBackend::run();
    clearStopRequest();
    app.reset();
    ASSERT_TRUE(delegate->onDevice) << "no sound played on a device opened on SDL's disk driver";
    ASSERT_EQ(SDL_WasInit(0), 0u) << "SDL is still running";

    // As the moves still landing then would: one sound converted for the device already, one not.
    AudioOutput::clearPlayedSounds();
    EXPECT_TRUE(played->play());
    EXPECT_TRUE(later->play());
    EXPECT_TRUE(AudioOutput::isNull()) << "the device is taken as open after SDL has quit";
    EXPECT_EQ(AudioOutput::playedSounds(), (std::vector<std::string>{"Played.caf", "Later.caf"}));
}

}  // namespace
