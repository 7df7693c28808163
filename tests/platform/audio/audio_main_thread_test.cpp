// SDL's audio is started on the main thread only: its init and quit are not safe across threads,
// and the main thread may be quitting SDL while a sound is being prepared. A sound prepared on
// another thread is decoded there; the device is opened, and sounds are played, on the main thread. Its own program,
// because the device is tried only once per process.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/foundation/RunLoop.h"
#include "tests/platform/audio/DiskAudio.h"
#include "tests/platform/audio/WriteClip.h"
#include "tests/support/TempFolder.h"

using namespace platform;

TEST(AudioMainThread, ASoundPreparedOnAnotherThreadPlaysOnADeviceOpenedOnTheMainThread) {
    RunLoop::markMainThread();
    if (!DiskAudio::available()) GTEST_SKIP() << DiskAudio::kMissing;
    TempFolder temp;
    const DiskAudio disk(temp.file("out.raw"));
    writeClip(temp.file("Tone.caf"), 0.5, 11025, 3000);

    std::shared_ptr<AudioPlayer> player;
    std::thread([&] { player = AudioPlayer::create(temp.file("Tone.caf")); }).join();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "SDL's audio was started off the main thread";

    ASSERT_TRUE(player->play());
    ASSERT_FALSE(AudioOutput::isNull()) << "no device opened on SDL's disk driver";
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(AudioOutput::playedSounds().empty()) << "played on the null backend, not on the device";

    // A play from another thread is refused, in every build: neither a sound converted for the
    // device already nor one still to convert touches SDL's audio there.
    std::shared_ptr<AudioPlayer> fresh = AudioPlayer::create(temp.file("Tone.caf"));
    ASSERT_NE(fresh, nullptr);
    bool playedElsewhere = true, freshElsewhere = true;
    std::thread([&] {
        playedElsewhere = player->play();
        freshElsewhere = fresh->play();
    }).join();
    EXPECT_FALSE(playedElsewhere);
    EXPECT_FALSE(freshElsewhere);
    EXPECT_TRUE(AudioOutput::playedSounds().empty());
    player.reset();
    AudioOutput::forceNull();
}
