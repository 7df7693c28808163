// Without a sound device the log says once that sound is off and why; the sounds then pass
// silently. Its own program, because the device is tried only once per process.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/foundation/Log.h"
#include "tests/platform/audio/WriteClip.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using namespace platform;

TEST(AudioOff, TheLogSaysOnceThatSoundIsOffAndWhy) {
    TempFolder temp;
    writeClip(temp.file("Drop.caf"), 0.1);

    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    LogCapture log;
    for (int i = 0; i < 5; ++i) {
        auto player = AudioPlayer::create(temp.file("Drop.caf"));
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->play());
    }
    EXPECT_TRUE(AudioOutput::isNull());
    EXPECT_EQ(AudioOutput::playedSounds().size(), 5u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Sound is off: the audio driver is set to \"dummy\" (SDL_AUDIODRIVER)"});
}
