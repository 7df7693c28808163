// The mixer path, on SDL's "disk" driver: a real output device that writes to a file, so the
// decoding, conversion and channel handling run without a sound card.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioPlayer.h"
#include "tests/services/TempFolder.h"

using namespace platform;

TEST(AudioDevice, ClipsAreConvertedToTheDeviceAndPlayOnAChannel) {
    TempFolder temp;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", temp.file("out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    if (!AudioOutput::open()) GTEST_SKIP() << "SDL has no disk audio driver here";
    EXPECT_FALSE(AudioOutput::isNull());
    EXPECT_GT(AudioOutput::frequency(), 0);

    // Mono at 11025 Hz: the device runs stereo at its own rate, so the clip must be converted.
    SF_INFO info {};
    info.samplerate = 11025;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(temp.file("Tone.caf").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<short> samples(11025 * 2, 3000);
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);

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
