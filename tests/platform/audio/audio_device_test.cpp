// The mixer path, on SDL's "disk" driver: a real output device that writes to a file, so the
// decoding, conversion and channel handling run without a sound card.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioPlayer.h"
#include "tests/platform/audio/DiskAudio.h"
#include "tests/platform/audio/WriteClip.h"
#include "tests/support/TempFolder.h"

using namespace platform;

TEST(AudioDevice, ClipsAreConvertedToTheDeviceAndPlayOnAChannel) {
    TempFolder temp;
    if (!DiskAudio::available()) GTEST_SKIP() << DiskAudio::kMissing;
    const DiskAudio disk(temp.file("out.raw"));
    ASSERT_TRUE(AudioOutput::open()) << "no device opened on SDL's disk driver";
    EXPECT_FALSE(AudioOutput::isNull());
    EXPECT_GT(AudioOutput::frequency(), 0);

    // Mono at 11025 Hz: the device runs stereo at its own rate, so the clip must be converted.
    writeClip(temp.file("Tone.caf"), 2.0, 11025, 3000);

    auto player = AudioPlayer::create(temp.file("Tone.caf"));
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->duration(), 2.0, 1e-9);
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(AudioOutput::playedSounds().empty());  // a real device records nothing
    player->setVolume(0.5f);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->play());
    player.reset();  // freeing a playing sound halts its channel first

    AudioOutput::forceNull();
    EXPECT_TRUE(AudioOutput::isNull());
}
