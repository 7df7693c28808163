/*
 * Builds the whole settings dialog once, in the constructor, from the game mode read off the game
 * screen; with no screen, it is treated as a one-player game. The rotation and voice-chat switches
 * act as soon as they are flipped. The slider, auto and sound switches only take effect when OK
 * applies difficulty and sound and writes the preferences. layoutSubviewsInternal only fades the
 * rotation row and places OK. In a remote game the difficulty row is left out, and the remaining
 * rows are moved relative to the hidden auto-difficulty row.
 */
#include "dialogs/SettingsDialog.h"

#include <cmath>
#include <string>

#include "core/BoardGameFactory.h"
#include "core/BoardTypes.h"
#include "dialogs/SkinView.h"
#include "dialogs/VoiceChatControl.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "services/DefaultsKeys.h"
#include "services/SoundEngine.h"

using namespace platform;

namespace {

const Color kBrown = Color::rgba(102.0f / 255.0f, 54.0f / 255.0f, 8.0f / 255.0f);

// A switch's place: scaled, and on a tablet moved further by (60, 14) unscaled points.
Point switchOrigin(double x, double y) {
    float s = NonModalDialog::scaleFactor();
    bool pad = Screen::isPad();
    return {x * s + (pad ? 60 : 0), y * s + (pad ? 14 : 0)};
}

std::shared_ptr<DialogSwitch> makeSwitch(Point origin, bool on, const char* testId) {
    auto sw = std::make_shared<DialogSwitch>(origin);
    sw->setOn(on);
    sw->setOnTintColor(kBrown);
    sw->setTestId(testId);
    return sw;
}

}  // namespace

SettingsDialog::SettingsDialog(DialogGameScreen* gameViewController)
    : NonModalDialog({0, 0, 320 * scaleFactor(), 340 * scaleFactor()}), gameViewController_(gameViewController) {
    float s = scaleFactor();
    // Moves every caption row 2 points down for English-compatible locales and 2 up for others;
    // caption() adds it.
    double m = isLocaleEnglishCompatible() ? 2 : -2;
    bool pad = Screen::isPad();
    setTestId("dialog.settings");
    // Without a game screen the dialog behaves as for a game against the computer, but the slider
    // starts at 1 and the auto switch starts off.
    mode_ = gameViewController_ ? gameViewController_->gameMode() : GameModeComputer;
    bool computer = mode_ == GameModeComputer;
    bool remote = mode_ == GameModeRemote;

    // OK gets its position in layoutSubviewsInternal, not here.
    auto ok = createDefaultButtonWithTitle("OK", action(&SettingsDialog::okTapped), 95);
    ok->setTestId("dialog.ok");
    setOkButton(ok);
    addSubview(ok);

    labelTitle_ = makeLabel("Settings", {0, 40 * s, 320 * s, 30 * s}, DialogFontTitle, TextAlignment::Center);
    addSubview(labelTitle_);

    auto factory = BoardGameFactory::current();
    int minLevel = factory ? factory->minBrainLevel() : 1;
    int maxLevel = factory ? factory->maxBrainLevel() : 8;
    // Example: levels 0..7 give levelOffset_ 1 and levels 8, so the slider runs 1..8 and okTapped
    // subtracts 1. With no factory the range is 1..8 and the offset 0.
    levelOffset_ = minLevel == 0 ? 1 : 0;
    int levels = maxLevel + levelOffset_;
    // In a remote game no difficulty label, ticks or slider are made, so difficultySlider_ stays
    // null; difficultyDragged and okTapped check for that.
    if (!remote) {
        difficultyLabel_ = makeLabel("Difficulty", {40 * s, 78 * s, 240 * s, 28 * s}, DialogFontBody, TextAlignment::Left);
        // In any mode other than against the computer, the row is shown but disabled and the
        // slider ignores touches.
        setLabelEnabled(*difficultyLabel_, computer);
        addSubview(difficultyLabel_);
        double d = tickSpacing(levels);
        double y = isLocaleEnglishCompatible() ? 106 : 105;
        for (int i = 0; i < levels; ++i) {
            // Tick i sits (50 + i*d)*s from the left; on a tablet it moves a further -10 + 4i, so
            // tick 0 shifts -10 and tick 7 shifts +18.
            Rect frame{(50 + i * d) * s + (pad ? -10 + 4 * i : 0), y * s, 240 * s, 20 * s};
            auto tick = makeLabel("", frame, DialogFontSmall, TextAlignment::Left);
            tick->setText(std::to_string(i + 1));
            setLabelEnabled(*tick, computer);
            tickLabels_.push_back(tick);
            addSubview(tick);
        }
        difficultySlider_ = std::make_shared<DialogSlider>(Rect{40 * s, 110 * s, 236 * s, 40 * s});
        difficultySlider_->setMinimumValue(1);
        difficultySlider_->setMaximumValue(static_cast<float>(levels));
        // The slider starts at the screen's difficulty plus the offset, on the 1-based scale.
        int first = computer && gameViewController_ ? gameViewController_->difficulty() + levelOffset_ : 1;
        difficultySlider_->setValue(static_cast<float>(first));
        difficultySlider_->setMinimumTrackTintColor(kBrown);
        difficultySlider_->setUserInteractionEnabled(computer);
        difficultySlider_->addTarget(action(&SettingsDialog::difficultyDragged));
        difficultySlider_->setTestId("settings.difficulty");
        // The slider lies over the lower part of the numbers and takes the touches there.
        addSubview(difficultySlider_);
    }

    auto caption = [&](const char* key, double y) {
        auto label = makeLabel(key, {40 * s, (y + m) * s, 150 * s, 28 * s}, DialogFontBody, TextAlignment::Left);
        label->setAdjustsFontSizeToFitWidth(true);
        return label;
    };

    // The hidden auto-difficulty row carries the flag through and anchors the rows of a remote game.
    labelAutoDifficulty_ = caption("Auto Difficulty", 150);
    labelAutoDifficulty_->setHidden(true);
    // The switch starts on only in a one-player game whose screen has auto difficulty on. okTapped
    // reads it even though it is never shown.
    autoDifficultySwitch_ = makeSwitch(switchOrigin(222, 150),
                                       computer && gameViewController_ && gameViewController_->autoDifficulty(),
                                       "settings.autodifficulty");
    autoDifficultySwitch_->setHidden(true);
    // The auto row is added only outside a remote game; it is built in every mode, so okTapped can
    // always read the switch.
    if (!remote) {
        addSubview(labelAutoDifficulty_);
        addSubview(autoDifficultySwitch_);
    }

    // Sounds takes the same place as the hidden auto row (y 150), so it appears first below the
    // slider.
    soundsLabel_ = caption("Play Sounds", 150);
    soundsSwitch_ = makeSwitch(switchOrigin(222, 150), !SoundEngine::instance().isMuted(), "settings.sounds");
    addSubview(soundsLabel_);
    addSubview(soundsSwitch_);

    // The rotation row exists only on a phone. On a tablet lockLabel_ and lockSwitch_ stay null,
    // which lockTapped, okTapped and layoutSubviewsInternal check.
    if (!pad) {
        lockLabel_ = caption("Interface Rotation", 185);
        // The switch is on when the locked orientation is 0; lockTapped writes 0 back for on and 1
        // for off.
        lockSwitch_ = makeSwitch(switchOrigin(222, 185),
                                 gameViewController_ && gameViewController_->lockedOrientation() == 0, "settings.rotation");
        lockSwitch_->addTarget(action(&SettingsDialog::lockTapped));
        addSubview(lockLabel_);
        addSubview(lockSwitch_);
    }

    if (remote) {
        VoiceChatControl* voice = VoiceChatControl::current();
        // Voice Chat also starts at y 150 and is moved with the other rows below.
        labelMic_ = caption("Voice Chat", 150);
        switchMic_ = makeSwitch(switchOrigin(222, 150), voice && !voice->isVoiceChatMuted(), "settings.voicechat");
        switchMic_->addTarget(action(&SettingsDialog::voiceChatTapped));
        addSubview(labelMic_);
        addSubview(switchMic_);
        buttonLeaderboards_ = createDefaultButtonWithTitle("Leaderboards", action(&SettingsDialog::leaderboardsTapped), 140);
        Rect b = buttonLeaderboards_->frame();
        // Only the origin changes; the size chosen by createDefaultButtonWithTitle is kept.
        buttonLeaderboards_->setFrame({90 * s, 90 * s, b.width(), b.height()});
        buttonLeaderboards_->setTestId("settings.leaderboards");
        addSubview(buttonLeaderboards_);

        Rect anchorCaption = labelAutoDifficulty_->frame(), anchorSwitch = autoDifficultySwitch_->frame();
        // moveRow puts a caption and its switch a number of row steps from the auto row, keeping
        // the anchor's size.
        auto moveRow = [&](Label& label, DialogSwitch& sw, float rows) {
            label.setFrame(getRect(anchorCaption, rows));
            sw.setOrigin(getRect(anchorSwitch, rows).origin);
            if (!isLocaleEnglishCompatible()) label.setFont(getDefaultFontForID(pad ? DialogFontSmall : DialogFontButton));
        };
        // Example on a phone with s = 1 in English: the step is 35, and the captions start at 152.
        // Sounds moves -17.5, rounded to -18 (y 134); Voice Chat moves +18 (y 170); rotation moves
        // +53 (y 205).
        moveRow(*soundsLabel_, *soundsSwitch_, -0.5f);
        moveRow(*labelMic_, *switchMic_, 0.5f);
        // On a tablet there is no rotation row, so only two rows move.
        if (lockLabel_) moveRow(*lockLabel_, *lockSwitch_, 1.5f);
    }
}

Rect SettingsDialog::getRect(const Rect& rect, float rows) {
    double step = Screen::isPad() ? 70.0 : 35.0 * scaleFactor();
    return {rect.x(), rect.y() + std::round(rows * step), rect.width(), rect.height()};
}

double SettingsDialog::tickSpacing(int levels) {
    switch (levels) {
        case 4: return 70;
        case 5: return 53;
        case 6: return 42;
        case 7: return 35;
        case 8: return 30;
        // Level counts 4 to 8 use fixed spacings. Others divide 230 (220 on a tablet) by the count
        // and round, so 10 levels give 23; a count of zero or less gives 0.
        default: return levels > 0 ? std::round((Screen::isPad() ? 220.0 : 230.0) / levels) : 0;
    }
}

void SettingsDialog::layoutSubviewsInternal() {
    NonModalDialog::layoutSubviewsInternal();
    float s = scaleFactor();
    bool pad = Screen::isPad();
    if (!pad && lockLabel_) {
        // The rotation row fades out over 0.3 s when the status bar is not in portrait, and back
        // in when it is. The shared_ptr copies keep both views alive for the animation.
        double alpha = Application::shared().statusBarOrientation() == OrientationPortrait ? 1.0 : 0.0;
        auto label = lockLabel_;
        auto sw = lockSwitch_;
        Animation::animate(0.3, [label, sw, alpha] {
            label->setAlpha(alpha);
            sw->setAlpha(alpha);
        });
    }
    // OK is centred on a 320 x K reference box, 40 points above its bottom; if that box is taller
    // than the dialog, the dialog's bounds are used. Example: a 320 x 340 dialog, s = 1 and a
    // 30-point button give y = 340 - 30 - 40 = 270 either way.
    double K = pad ? 340 : 375;
    double refW = 320 * s, refH = K * s;
    if (K * s > bounds().height()) refW = bounds().width(), refH = bounds().height();
    Rect ok = okButton()->frame();
    okButton()->setFrame({(refW - ok.width()) / 2, refH - ok.height() - 40 * s, ok.width(), ok.height()});
}

void SettingsDialog::difficultyDragged() {
    // Each drag event snaps the slider to the nearest whole level.
    if (difficultySlider_) difficultySlider_->setValue(std::round(difficultySlider_->value()));
}

void SettingsDialog::lockTapped() {
    if (gameViewController_ && lockSwitch_) gameViewController_->setLockedOrientation(lockSwitch_->isOn() ? 0 : 1);
}

void SettingsDialog::voiceChatTapped() {
    if (auto* voice = VoiceChatControl::current(); voice && switchMic_) voice->setVoiceChatMuted(!switchMic_->isOn());
}

void SettingsDialog::leaderboardsTapped() {
    // The settings are applied and the dialog dismissed before the delegate opens the leaderboard.
    okTapped();
    if (delegate()) delegate()->leaderboardsTapped();
}

void SettingsDialog::okTapped() {
    // Difficulty is applied only if the screen is in one-player mode at the time of OK and the
    // slider exists. levelOffset_ brings the value back to the factory's scale.
    if (gameViewController_ && gameViewController_->gameMode() == GameModeComputer && difficultySlider_) {
        int level = static_cast<int>(std::round(difficultySlider_->value())) - levelOffset_;
        gameViewController_->applyDifficulty(level, autoDifficultySwitch_->isOn());
        gameViewController_->saveGameState();
    }
    // The sound setting is applied and stored on every OK, changed or not.
    bool sounds = soundsSwitch_->isOn();
    SoundEngine::instance().setMuted(!sounds);
    auto defaults = UserDefaults::standard();
    defaults->setBool(sounds, defaults_keys::kSoundsPreference);
    // Stored only where the rotation row exists; lockTapped has already applied the orientation
    // itself.
    if (!Screen::isPad() && lockSwitch_) defaults->setBool(lockSwitch_->isOn(), defaults_keys::kRotationPreference);
    defaults->synchronize();
    dismissDialog();
}

void SettingsDialog::changeSkinTapped() { SkinView::presentInDialog(*this, labelTitle_); }
