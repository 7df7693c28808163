/*
 * Tests SoundEngine's loading, playing, stopping, muting and threading, and SoundController's
 * music loop. Audio output records each play, and time is virtual. Before each test the fixture
 * writes short clips into the test bundle with libsndfile, and a clip's length decides when its
 * play ends. Time moves only through clock->advance or RunLoop::runFor. The engine is a shared
 * singleton, so TearDown resets it and empties the main run loop; otherwise loaded sounds, muting
 * and pending repeats would carry into the next test.
 */
#include "services/SoundEngine.h"

#include <sndfile.h>

#include <thread>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "services/SoundController.h"
#include "tests/services/ServicesFixture.h"

using platform::AudioOutput;

class SoundEngineTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // Drop lasts 0.5 s, and the restart test relies on this: two steps of 0.3 s fall on either
        // side of its end.
        writeClip("Drop.caf", 0.5);
        writeClip("Select.caf", 0.25);
    }
    // The sounds stop while the virtual clock still runs.
    void TearDown() override {
        // The singleton outlives the test, and clearing the loop drops timers such as the music's
        // repeat.
        SoundEngine::instance().reset();
        platform::RunLoop::main().clear();
        ServicesFixture::TearDown();
    }
    // A mono 16-bit clip of `seconds` at 8 kHz; the container follows `format`.
    void writeClip(const std::string& name, double seconds, int format = SF_FORMAT_CAF | SF_FORMAT_PCM_16) {
        SF_INFO info {};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = format;
        SNDFILE* file = sf_open(bundle.file(name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        // The frame count is seconds times the rate; for example, 0.25 s gives 2000 frames, all
        // with the same nonzero value.
        std::vector<short> samples(static_cast<size_t>(seconds * 8000), 500);
        sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
    }
    // Holds file names, one per real play and in order, so a play that was refused or muted adds
    // nothing.
    std::vector<std::string> played() const { return AudioOutput::playedSounds(); }

    platform::ScopedVirtualClock clock;
    // Every test shares this one engine, and the fixture's first call to instance() creates it.
    SoundEngine& engine = SoundEngine::instance();
};

TEST_F(SoundEngineTest, CreatingTheEngineSetsTheAmbientCategory) {
    // Getting the instance is enough to set the category; no sound has to be played.
    EXPECT_EQ(platform::AudioSession::sharedInstance().category(), platform::AudioSession::Category::Ambient);
}

TEST_F(SoundEngineTest, NamesWithoutADotGetTheCafExtension) {
    // The name has a dot, so it is used as given instead of gaining ".caf".
    writeClip("tune.wav", 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_TRUE(engine.prepareSound("Select"));
    EXPECT_NE(engine.getSound("Select"), nullptr);
    EXPECT_EQ(engine.getSound("Select")->path(), bundle.file("Select.caf"));
    EXPECT_TRUE(engine.prepareSound("tune.wav"));
    EXPECT_EQ(engine.getSound("tune.wav")->path(), bundle.file("tune.wav"));

    platform::LogCapture log;
    // No file was written under this name, so preparing fails, logs the full path and caches
    // nothing.
    EXPECT_FALSE(engine.prepareSound("ambient.m4a"));
    EXPECT_TRUE(log.contains("Sound file 'ambient.m4a' doesn't exist at '" + bundle.file("ambient.m4a") + "'"));
    EXPECT_EQ(engine.getSound("ambient.m4a"), nullptr);
}

TEST_F(SoundEngineTest, APlayingSoundIsNotRestarted) {
    // At 0.3 s the 0.5 s clip is still playing, so the second call returns true but records no
    // play. At 0.6 s it has ended, and the third call plays again.
    EXPECT_TRUE(engine.playSound("Drop"));
    clock->advance(0.3);
    EXPECT_TRUE(engine.playSound("Drop"));
    EXPECT_TRUE(engine.isPlayingSound("Drop"));
    EXPECT_EQ(played(), std::vector<std::string>{"Drop.caf"});
    clock->advance(0.3);  // the first play has ended
    EXPECT_FALSE(engine.isPlayingSound("Drop"));
    EXPECT_TRUE(engine.playSound("Drop"));
    EXPECT_EQ(played().size(), 2u);
}

TEST_F(SoundEngineTest, StopAndResume) {
    EXPECT_FALSE(engine.stopSound("Drop"));    // not loaded
    EXPECT_FALSE(engine.resumeSound("Drop"));  // not loaded
    engine.playSound("Drop");
    EXPECT_TRUE(engine.stopSound("Drop"));
    EXPECT_FALSE(engine.isPlayingSound("Drop"));
    // Stopping a sound that is not playing returns false.
    EXPECT_FALSE(engine.stopSound("Drop"));  // no longer playing

    platform::LogCapture log;
    // A resume after a stop plays again and counts as a play. A second resume while playing only
    // logs and returns true, which keeps the total at 2.
    EXPECT_TRUE(engine.resumeSound("Drop"));
    EXPECT_TRUE(engine.isPlayingSound("Drop"));
    EXPECT_TRUE(engine.resumeSound("Drop"));
    EXPECT_TRUE(log.contains("Resume found music already playing"));
    EXPECT_EQ(played().size(), 2u);
}

TEST_F(SoundEngineTest, MissingAndUndecodableFilesAreLoggedAtEveryAttempt) {
    // This file exists but cannot be decoded, so it fails with the "had error" line, not the
    // missing-file one.
    bundle.write("Queen.caf", "not a sound at all");
    platform::LogCapture log;
    EXPECT_FALSE(engine.playSound("Win"));
    EXPECT_FALSE(engine.playSound("Win"));
    EXPECT_FALSE(engine.playSound("Queen"));
    int missing = 0;
    // Two missing-file lines show that a failed load is not remembered: each attempt looks for the
    // file again.
    for (const auto& line : log.lines()) missing += line.starts_with("Sound file 'Win.caf' doesn't exist at '");
    EXPECT_EQ(missing, 2);
    EXPECT_TRUE(log.contains("Sound named 'Queen.caf' had error "));
    EXPECT_TRUE(played().empty());
}

TEST_F(SoundEngineTest, WhileMutedNothingLoadsOrPlaysAndEveryAnswerIsYes) {
    // While muted, every call says yes without loading or playing anything, even for a name with
    // no file.
    engine.setMuted(true);
    EXPECT_TRUE(engine.isMuted());
    EXPECT_TRUE(engine.prepareSound("Select"));
    EXPECT_EQ(engine.getSound("Select"), nullptr);
    EXPECT_TRUE(engine.playSound("Select"));
    EXPECT_TRUE(engine.isPlayingSound("Select"));
    EXPECT_TRUE(engine.stopSound("Select"));
    EXPECT_TRUE(engine.resumeSound("Select"));
    EXPECT_TRUE(engine.playSound("Missing"));
    EXPECT_TRUE(played().empty());

    engine.setMuted(false);
    // The muted play started nothing, so after unmuting "Select" is not playing, and the first
    // real play loads it.
    EXPECT_FALSE(engine.isPlayingSound("Select"));
    EXPECT_TRUE(engine.playSound("Select"));
    EXPECT_NE(engine.getSound("Select"), nullptr);
    EXPECT_EQ(played(), std::vector<std::string>{"Select.caf"});
}

TEST_F(SoundEngineTest, PreloadingOnAnotherThreadWhileTheMainThreadPlays) {
    const char* names[] = {"Select", "Drop", "PaperShift", "Queen", "Draw", "Win", "Lost"};
    for (const char* name : names) writeClip(std::string(name) + ".caf", 0.1);
    std::thread preload([&] {
        for (const char* name : names) engine.prepareSound(name);
    });
    // The plays cycle through the seven names while the other thread prepares them, so loads race
    // with plays. After the join every name must be in the cache.
    for (int i = 0; i < 50; ++i) engine.playSound(names[i % 7]);
    preload.join();
    for (const char* name : names) EXPECT_NE(engine.getSound(name), nullptr) << name;
}

TEST_F(SoundEngineTest, TheAmbientTrackRepeatsAtOnceAndTheMusicAfterTwoMinutes) {
    // Our own clips under the music player's names (the shipped game has no music files).
    writeClip("ambient.m4a", 1.0);
    writeClip("music.m4a", 2.0);
    auto& controller = SoundController::sharedInstance();
    // Cleared so that the title checked below comes from this startMusic call and not from an
    // earlier test.
    controller.setCurrentAmbientTitle(std::nullopt);
    auto& loop = platform::RunLoop::main();

    SoundController::startMusic();
    EXPECT_EQ(controller.currentAmbientTitle(), "ambient.m4a");
    EXPECT_EQ(played().size(), 1u);
    // 1.01 s passes the end of the 1 s clip, and the loop starts it again without a pause.
    loop.runFor(1.01);
    EXPECT_EQ(played().size(), 2u);  // ended and started again on the next pass
    SoundController::stopMusic();
    EXPECT_FALSE(engine.isPlayingSound("ambient.m4a"));
    loop.runFor(5);
    EXPECT_EQ(played().size(), 2u);  // a stopped track does not come back by itself

    // The music plays at once (the third entry). No replay comes in the next 121.01 s, then one
    // comes within 1.5 s. This fits a two-minute pause counted from the clip's end at 2 s.
    controller.playMusic();
    loop.runFor(2.01);
    EXPECT_EQ(played().size(), 3u);
    loop.runFor(119);
    EXPECT_EQ(played().size(), 3u);
    loop.runFor(1.5);
    EXPECT_EQ(played(), (std::vector<std::string>{"ambient.m4a", "ambient.m4a", "music.m4a", "music.m4a"}));
}
