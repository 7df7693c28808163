/*
 * Tests AudioPlayer on the null backend, which plays nothing but records each play and keeps time
 * on the virtual clock. Before each test, SetUp clears the main loop and the played-sound record
 * and writes a fresh 0.5 s clip, so counts and timings start from zero. Delegate reports reach
 * FinishRecorder only through the main loop, so those tests run the loop. The last test checks the
 * shared AudioSession on its own.
 */
#include "platform/audio/AudioPlayer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioPlayerDelegate.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "tests/platform/audio/WriteClip.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// Counts only finishes reported as successful, so a stop that is reported as unsuccessful leaves
// the count unchanged.
struct FinishRecorder : AudioPlayerDelegate {
    int finished = 0;
    void audioPlayerDidFinishPlaying(AudioPlayer*, bool successfully) override {
        if (successfully) ++finished;
    }
};

}  // namespace

class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::markMainThread();
        RunLoop::main().clear();
        AudioOutput::clearPlayedSounds();
        writeClip(temp.file("Drop.caf"), 0.5);
    }
    ScopedVirtualClock clock;
    TempFolder temp;
};

TEST_F(AudioPlayerTest, WithoutADeviceTheNullBackendRecordsAndKeepsTime) {
    // The tests run with SDL_AUDIODRIVER=dummy, which counts as no device.
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    EXPECT_TRUE(AudioOutput::isNull());

    auto player = AudioPlayer::create(temp.file("Drop.caf"));
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->duration(), 0.5, 1e-9);
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(AudioOutput::playedSounds(), std::vector<std::string>{"Drop.caf"});

    // The 0.5 s clip is still playing at 0.4 s and has ended by 0.6 s.
    clock->advance(0.4);
    EXPECT_TRUE(player->isPlaying());
    clock->advance(0.2);
    EXPECT_FALSE(player->isPlaying());

    player->setNumberOfLoops(2);  // three plays in all
    ASSERT_TRUE(player->play());
    // Three plays of 0.5 s take 1.5 s, so the player is still playing at 1.4 s.
    clock->advance(1.4);
    EXPECT_TRUE(player->isPlaying());
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    // The count is 2 because each call to play() is recorded once, not each loop.
    EXPECT_EQ(AudioOutput::playedSounds().size(), 2u);
}

TEST_F(AudioPlayerTest, TheDelegateHearsOfTheEndButNotOfAStop) {
    AudioOutput::forceNull();
    auto player = AudioPlayer::create(temp.file("Drop.caf"));
    ASSERT_NE(player, nullptr);
    FinishRecorder recorder;
    player->setDelegate(&recorder);

    player->play();
    // 0.6 s of loop time passes the end of the 0.5 s clip, so exactly one finish is reported.
    RunLoop::main().runFor(0.6);
    EXPECT_EQ(recorder.finished, 1);

    player->play();
    player->stop();
    // A stopped sound reports nothing, even after its length has passed.
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(recorder.finished, 1);
}

// Bad content yields null and fills the error text; a missing file also yields null, here with no
// error text asked for.
TEST_F(AudioPlayerTest, FilesThatAreNotSoundAreRefusedWithAReason) {
    temp.write("Broken.caf", "definitely not audio");
    std::string error;
    EXPECT_EQ(AudioPlayer::create(temp.file("Broken.caf"), &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(AudioPlayer::create(temp.file("Missing.caf")), nullptr);
}

// Uses the shared session, so whatever category it holds carries over to any later test in the
// process.
TEST(AudioSession, KeepsTheCategoryAskedFor) {
    auto& session = AudioSession::sharedInstance();
    EXPECT_TRUE(session.setCategory(AudioSession::Category::Ambient));
    EXPECT_EQ(session.category(), AudioSession::Category::Ambient);
    EXPECT_TRUE(session.setActive(true));
    EXPECT_TRUE(session.isActive());
}
