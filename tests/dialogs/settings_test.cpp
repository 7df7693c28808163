/*
 * Checks SettingsDialog: the difficulty slider with its level numbers, and the sounds, rotation,
 * auto-difficulty and voice-chat rows. It also checks the leaderboards button and how all of these
 * change with mode, device and orientation. Sounds and both stored preferences change only on OK,
 * while rotation locks at once. Voice chat goes through VoiceChatControl's current object when one
 * is set, else through the GameCenter service. A slider is driven by converting a value to a touch
 * point, and the static row-step and tick-spacing helpers are checked with worked numbers.
 */
#include <algorithm>

#include "DialogFixture.h"
#include "core/BoardTypes.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/VoiceChatControl.h"
#include "gamecenter/GameCenter.h"
#include "services/DefaultsKeys.h"

using namespace platform;

namespace {

class FakeVoiceChat : public VoiceChatControl {
public:
    // Records the mute state in a plain field so tests can read what the dialog wrote.
    bool isVoiceChatMuted() const override { return muted; }
    void setVoiceChatMuted(bool m) override { muted = m; }
    bool muted = false;
};

class SettingsTest : public DialogFixture {
protected:
    void TearDown() override {
        // The fake lives on a test's stack, so the current control is cleared before the next test
        // can reach it.
        VoiceChatControl::setCurrent(nullptr);
        DialogFixture::TearDown();
    }
    std::shared_ptr<SettingsDialog> open() { return flipIn(std::make_shared<SettingsDialog>(&screen_)); }
    // Lifts a finger on the slider where the value `v` lies.
    void releaseSliderAt(DialogSlider& slider, double v) {
        // The thumb's centre travels the width less one thumb. The minimum lies at kThumbSize / 2,
        // the maximum at width - kThumbSize / 2, and values between map linearly.
        double travel = slider.bounds().width() - DialogSlider::kThumbSize;
        double x = DialogSlider::kThumbSize / 2 +
                   (v - slider.minimumValue()) / (slider.maximumValue() - slider.minimumValue()) * travel;
        // y = 20 is half the slider's 40-point height.
        slider.touchesBegan({x, 20});
        slider.touchesEnded({x, 20}, true);
    }
    std::shared_ptr<UserDefaults> defaults() { return UserDefaults::standard(); }
};

TEST_F(SettingsTest, OnePlayerChessLayout) {
    auto d = open();
    ASSERT_EQ(d->tickLabels().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // Level numbers run from 1 to 8, 30 points apart starting at x = 50.
        EXPECT_TRUE(nearlyEqual(d->tickLabels()[i]->frame(), Rect(50 + 30 * i, 106, 240, 20))) << i;
        EXPECT_EQ(d->tickLabels()[i]->text(), std::to_string(i + 1));
    }
    EXPECT_TRUE(nearlyEqual(d->difficultySlider()->frame(), Rect(40, 110, 236, 40)));
    EXPECT_FLOAT_EQ(d->difficultySlider()->value(), 3);
    EXPECT_FLOAT_EQ(d->difficultySlider()->maximumValue(), 8);
    // 112.5 centres a 95-point button in 320 points.
    EXPECT_TRUE(nearlyEqual(d->okButton()->frame(), Rect(112.5, 276, 95, 24)));
    EXPECT_TRUE(nearlyEqual(d->soundsLabel()->frame(), Rect(40, 152, 150, 28)));
    EXPECT_EQ(d->soundsSwitch()->frame().origin, (Point{222, 150}));
    EXPECT_TRUE(nearlyEqual(d->lockLabel()->frame(), Rect(40, 187, 150, 28)));
    EXPECT_EQ(d->lockSwitch()->frame().origin, (Point{222, 185}));
    EXPECT_TRUE(d->labelAutoDifficulty()->isHidden());
    EXPECT_TRUE(d->autoDifficultySwitch()->isHidden());
    // Outside remote mode there is no leaderboards button at all.
    EXPECT_FALSE(d->buttonLeaderboards());
    EXPECT_EQ(d->difficultyLabel()->textColor(), Color::black());
    EXPECT_DOUBLE_EQ(d->lockLabel()->alpha(), 1);
}

// The slider lies over the lower part of the level numbers on every device and takes the
// touches there.
TEST_F(SettingsTest, LevelNumbersLieBehindTheSliderWhichTakesTheirTouches) {
    for (const char* device : {"phone", "phone-6", "phone-plus", "tablet"}) {
        SCOPED_TRACE(device);
        useDevice(device);
        auto d = open();
        const auto& views = d->subviews();
        auto place = [&](const View* v) {
            return std::find_if(views.begin(), views.end(), [&](const auto& p) { return p.get() == v; }) -
                   views.begin();
        };
        // The slider's index in subviews. The index must be valid, and every tick label must come
        // before it, so the labels are drawn behind the slider.
        const auto slider = place(d->difficultySlider().get());
        ASSERT_LT(slider, static_cast<long>(views.size()));
        for (const auto& tick : d->tickLabels()) {
            EXPECT_LT(place(tick.get()), slider) << tick->text();
            const Rect t = tick->frame();
            // A point 2 above a label's bottom edge must hit the slider, not the label.
            const Point lower = d->convertToRoot({t.x() + 3, t.maxY() - 2});
            EXPECT_EQ(window_->hitTestWindow(lower), d->difficultySlider().get()) << tick->text();
        }
        // Each device closes its dialog and waits so that the next one opens fresh.
        d->dismissDialog();
        runFor(1.0);
    }
}

TEST_F(SettingsTest, SliderSnapsAndOkAppliesTheLevelWithTheAutoFlag) {
    screen_.autoDifficulty_ = true;
    auto d = open();
    EXPECT_TRUE(d->autoDifficultySwitch()->isOn());
    // The released value snaps to the nearest level: 3.4 gives 3, 3.5 gives 4, and 9 is clamped to
    // the maximum 8.
    releaseSliderAt(*d->difficultySlider(), 3.4);
    EXPECT_FLOAT_EQ(d->difficultySlider()->value(), 3);
    releaseSliderAt(*d->difficultySlider(), 3.5);
    EXPECT_FLOAT_EQ(d->difficultySlider()->value(), 4);
    releaseSliderAt(*d->difficultySlider(), 9);
    EXPECT_FLOAT_EQ(d->difficultySlider()->value(), 8);
    releaseSliderAt(*d->difficultySlider(), 6.2);
    ASSERT_TRUE(backend_.tap("dialog.ok"));
    // 6.2 snaps to 6. The second number is the auto-difficulty flag, on here because screen_
    // started with it.
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"applyDifficulty 6 1", "saveGameState", "dialogClosing"}));
    runFor(0.81);
    EXPECT_EQ(screen_.calls.back(), "dialogClosed");
}

TEST_F(SettingsTest, SoundsTakeEffectOnlyOnOkAndBothPreferencesAreStored) {
    auto d = open();
    EXPECT_TRUE(d->soundsSwitch()->isOn());
    // Flipping the switch neither mutes the engine nor writes the preference before OK.
    backend_.tap("settings.sounds");
    EXPECT_FALSE(d->soundsSwitch()->isOn());
    EXPECT_FALSE(SoundEngine::instance().isMuted());
    EXPECT_FALSE(defaults()->contains(defaults_keys::kSoundsPreference));
    backend_.tap("dialog.ok");
    EXPECT_TRUE(SoundEngine::instance().isMuted());
    EXPECT_EQ(defaults()->boolValue(defaults_keys::kSoundsPreference), std::optional<bool>(false));
    // OK stores the rotation preference as well, though it was not touched.
    EXPECT_EQ(defaults()->boolValue(defaults_keys::kRotationPreference), std::optional<bool>(true));
    // Written through to the file.
    UserDefaults::resetAll();
    EXPECT_EQ(UserDefaults::standard()->boolValue(defaults_keys::kSoundsPreference), std::optional<bool>(false));
}

TEST_F(SettingsTest, RotationLocksAtOnceButIsStoredOnlyByOk) {
    auto d = open();
    backend_.tap("settings.rotation");
    // Rotation reaches screen_ during the tap but is written only on OK. Three taps leave it
    // locked, which is stored as false.
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"setLockedOrientation 1"}));
    EXPECT_FALSE(defaults()->contains(defaults_keys::kRotationPreference));
    backend_.tap("settings.rotation");
    EXPECT_EQ(screen_.calls.back(), "setLockedOrientation 0");
    backend_.tap("settings.rotation");
    backend_.tap("dialog.ok");
    EXPECT_EQ(defaults()->boolValue(defaults_keys::kRotationPreference), std::optional<bool>(false));
}

TEST_F(SettingsTest, TwoPlayersShowTheDifficultyDisabledAndApplyNone) {
    screen_.gameMode_ = GameModeTwoPlayers;
    auto d = open();
    // With two players the slider shows 1, takes no touches and greys its captions. OK then
    // applies no difficulty and saves nothing.
    EXPECT_FLOAT_EQ(d->difficultySlider()->value(), 1);
    EXPECT_FALSE(d->difficultySlider()->isUserInteractionEnabled());
    EXPECT_NE(d->difficultyLabel()->textColor(), Color::black());
    EXPECT_NE(d->tickLabels()[0]->textColor(), Color::black());
    backend_.tapView(d->difficultySlider().get());
    EXPECT_FLOAT_EQ(d->difficultySlider()->value(), 1);
    backend_.tap("dialog.ok");
    EXPECT_EQ(screen_.count("saveGameState"), 0);
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing"}));
}

TEST_F(SettingsTest, RemoteGameRowsVoiceChatAndLeaderboards) {
    FakeVoiceChat voice;
    VoiceChatControl::setCurrent(&voice);
    screen_.gameMode_ = GameModeRemote;
    auto d = open();
    // The remote layout has no slider or level numbers, and the auto-difficulty label is out of
    // the tree.
    EXPECT_FALSE(d->difficultySlider());
    EXPECT_TRUE(d->tickLabels().empty());
    EXPECT_FALSE(d->labelAutoDifficulty()->superview());
    // Rows move by half or whole steps of 35 from y = 152: -17.5 rounds to -18 and gives 134, and
    // 52.5 rounds to 53 and gives 205.
    EXPECT_EQ(d->soundsLabel()->frame().y(), 134);
    EXPECT_EQ(d->soundsSwitch()->frame().y(), 132);
    EXPECT_EQ(d->labelMic()->frame().y(), 170);
    EXPECT_EQ(d->switchMic()->frame().y(), 168);
    EXPECT_EQ(d->lockLabel()->frame().y(), 205);
    EXPECT_EQ(d->lockSwitch()->frame().y(), 203);
    EXPECT_TRUE(nearlyEqual(d->buttonLeaderboards()->frame(), Rect(90, 90, 140, 24)));
    // The switch shows "on" while the fake is unmuted, and turning it off mutes the fake.
    EXPECT_TRUE(d->switchMic()->isOn());
    backend_.tap("settings.voicechat");
    EXPECT_TRUE(voice.muted);

    backend_.tap("settings.leaderboards");
    // Leaderboards closes the dialog before reporting the tap, and the sounds preference has been
    // written by then.
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing", "leaderboardsTapped"}));
    EXPECT_TRUE(defaults()->contains(defaults_keys::kSoundsPreference));
}

// Without another control the row reads and writes the Game Center service's stored setting,
// which the service keeps even while the link is not registered.
TEST_F(SettingsTest, VoiceChatRowUsesTheGameCenterService) {
    // No control is current here, so the row talks to the GameCenter service.
    auto center = GameCenter::instance();
    center->setVoiceChatMuted(false);
    screen_.gameMode_ = GameModeRemote;
    auto d = open();
    EXPECT_TRUE(d->switchMic()->isOn());
    backend_.tap("settings.voicechat");
    EXPECT_FALSE(d->switchMic()->isOn());
    EXPECT_TRUE(center->isVoiceChatMuted());
    runFor(0.01);
    backend_.tap("settings.voicechat");
    EXPECT_FALSE(center->isVoiceChatMuted());
    runFor(0.01);
    center->setVoiceChatMuted(true);
    auto again = flipIn(std::make_shared<SettingsDialog>(&screen_));
    // A new dialog reads the service's muted state, so its switch starts off.
    EXPECT_FALSE(again->switchMic()->isOn());
}

TEST_F(SettingsTest, RowStepRoundsHalvesAwayFromZero) {
    Rect r{40, 152, 150, 28};
    // The step is 35 on a phone: 152 - 17.5 rounds to 134, and 152 + 52.5 rounds to 205. On a
    // tablet -0.5 gives 117, that is 35 points up.
    EXPECT_EQ(SettingsDialog::getRect(r, -0.5f).y(), 134);
    EXPECT_EQ(SettingsDialog::getRect(r, 1.5f).y(), 205);
    useDevice("tablet");
    EXPECT_EQ(SettingsDialog::getRect(r, -0.5f).y(), 117);
    EXPECT_EQ(SettingsDialog::tickSpacing(8), 30);
    EXPECT_EQ(SettingsDialog::tickSpacing(9), 24);  // 220 / 9 on a tablet
    useDevice("phone");
    // 25.6 rounds to 26 here, while the tablet's 24.4 gives 24.
    EXPECT_EQ(SettingsDialog::tickSpacing(9), 26);  // 230 / 9
    EXPECT_EQ(SettingsDialog::tickSpacing(4), 70);
}

TEST_F(SettingsTest, TabletHasNoRotationRowAndWritesOnlyTheSounds) {
    useDevice("tablet");
    auto d = open();
    // On a tablet the rotation row is absent, and OK leaves the stored rotation value alone while
    // still writing the sounds.
    EXPECT_FALSE(d->lockSwitch());
    EXPECT_TRUE(nearlyEqual(d->frame(), Rect(64, 172, 640, 680)));
    EXPECT_TRUE(nearlyEqual(d->okButton()->frame(), Rect(225, 552, 190, 48)));
    EXPECT_EQ(d->soundsSwitch()->frame().origin, (Point{504, 314}));
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(d->tickLabels()[i]->frame().x(), 90 + 64 * i);
        EXPECT_DOUBLE_EQ(d->tickLabels()[i]->frame().y(), 212);
    }
    defaults()->setBool(false, defaults_keys::kRotationPreference);
    backend_.tap("dialog.ok");
    EXPECT_EQ(defaults()->boolValue(defaults_keys::kRotationPreference), std::optional<bool>(false));
    EXPECT_EQ(defaults()->boolValue(defaults_keys::kSoundsPreference), std::optional<bool>(true));
}

TEST_F(SettingsTest, RotationRowFadesWithTheOrientation) {
    useDevice("phone", true);
    auto d = open();
    // In landscape the rotation row is fully transparent. Back in portrait, layout sets its alpha
    // to 1 through an animation that ends within 0.31 s.
    EXPECT_DOUBLE_EQ(d->lockLabel()->alpha(), 0);
    EXPECT_DOUBLE_EQ(d->lockSwitch()->alpha(), 0);
    // Invisible, so it takes no touch.
    EXPECT_NE(window_->hitTestWindow(d->lockSwitch()->convertToRoot({20, 15})), d->lockSwitch().get());
    Application::shared().setStatusBarOrientation(OrientationPortrait);
    d->layoutSubviewsInternal();
    EXPECT_DOUBLE_EQ(d->lockLabel()->alpha(), 1);
    EXPECT_TRUE(d->lockLabel()->hasRunningAnimations());
    runFor(0.31);
    EXPECT_FALSE(d->lockLabel()->hasRunningAnimations());
}

}  // namespace
