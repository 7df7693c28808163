#pragma once
// Difficulty (one-player games), sound effects and, on a phone, whether the screen follows the
// device's orientation; in a two-device game also voice chat and the leaderboard. "OK" applies
// and stores the settings; there is no cancel.
#include <memory>
#include <vector>

#include "dialogs/DialogGameScreen.h"
#include "dialogs/DialogSlider.h"
#include "dialogs/DialogSwitch.h"
#include "dialogs/NonModalDialog.h"
#include "platform/ui/Label.h"

class SettingsDialog : public NonModalDialog {
public:
    explicit SettingsDialog(DialogGameScreen* gameViewController);

    void layoutSubviewsInternal() override;
    // The rectangle moved down by `rows` row steps (70 points on a tablet, 35 x s on a phone),
    // rounded to whole points.
    static platform::Rect getRect(const platform::Rect& rect, float rows);
    // Spacing of the difficulty ticks for `levels` levels.
    static double tickSpacing(int levels);
    void difficultyDragged();
    void lockTapped();
    void voiceChatTapped();
    void leaderboardsTapped();
    void okTapped();
    // Opens the skin chooser over the dialog; no control on the dialog sends it.
    void changeSkinTapped();

    const std::shared_ptr<DialogSlider>& difficultySlider() const { return difficultySlider_; }
    const std::shared_ptr<DialogSwitch>& autoDifficultySwitch() const { return autoDifficultySwitch_; }
    DialogGameScreen* gameViewController() const { return gameViewController_; }
    void setGameViewController(DialogGameScreen* g) { gameViewController_ = g; }
    const std::shared_ptr<DialogSwitch>& soundsSwitch() const { return soundsSwitch_; }
    const std::shared_ptr<DialogSwitch>& lockSwitch() const { return lockSwitch_; }
    const std::shared_ptr<platform::Label>& lockLabel() const { return lockLabel_; }
    const std::shared_ptr<platform::Label>& soundsLabel() const { return soundsLabel_; }
    const std::shared_ptr<DialogSwitch>& switchMic() const { return switchMic_; }
    const std::shared_ptr<platform::Label>& labelMic() const { return labelMic_; }
    const std::shared_ptr<DefaultDialogButton>& buttonLeaderboards() const { return buttonLeaderboards_; }
    const std::shared_ptr<platform::Label>& labelAutoDifficulty() const { return labelAutoDifficulty_; }
    const std::shared_ptr<platform::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<platform::Label>& difficultyLabel() const { return difficultyLabel_; }
    const std::vector<std::shared_ptr<platform::Label>>& tickLabels() const { return tickLabels_; }
    // The game mode read when the dialog was built.
    int mode() const { return mode_; }

    std::string className() const override { return "SettingsDialog"; }

private:
    // 1 when the factory's levels start at 0 (the slider starts at 1), else 0.
    int levelOffset_ = 0;
    int mode_ = 0;
    std::shared_ptr<DialogSlider> difficultySlider_;
    std::shared_ptr<DialogSwitch> autoDifficultySwitch_;
    DialogGameScreen* gameViewController_ = nullptr;
    std::shared_ptr<DialogSwitch> soundsSwitch_;
    std::shared_ptr<DialogSwitch> lockSwitch_;
    std::shared_ptr<platform::Label> lockLabel_;
    std::shared_ptr<platform::Label> soundsLabel_;
    std::shared_ptr<DialogSwitch> switchMic_;
    std::shared_ptr<platform::Label> labelMic_;
    std::shared_ptr<DefaultDialogButton> buttonLeaderboards_;
    std::shared_ptr<platform::Label> labelAutoDifficulty_;
    std::shared_ptr<platform::Label> labelTitle_;
    std::shared_ptr<platform::Label> difficultyLabel_;
    std::vector<std::shared_ptr<platform::Label>> tickLabels_;
};
