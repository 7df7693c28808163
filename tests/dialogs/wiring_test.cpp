// The dialogs as the game screen opens them from its toolbar.
#include "GameScreenFixture.h"
#include "core/BoardTypes.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "dialogs/NewGameDialog.h"
#include "dialogs/SettingsDialog.h"
#include "screen/ActivityGadget.h"
#include "services/DefaultsKeys.h"
#include "services/GameState.h"

using namespace platform;

namespace {

using WiringTest = GameScreenFixture;

TEST_F(WiringTest, NewGameFromTheToolbarStartsATwoPlayerGame) {
    launch("phone");
    auto oldJudge = game().judge();
    ASSERT_TRUE(backend_.tap("toolbar.new"));
    auto dialog = std::dynamic_pointer_cast<NewGameDialog>(game().activeDialog());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(game().paused());
    runFor(1);
    EXPECT_TRUE(game().boardBorderView()->isHidden());
    // The toolbar is faded and takes no touches while the page is up.
    EXPECT_FALSE(game().toolbarGadget()->isUserInteractionEnabled());
    ASSERT_TRUE(backend_.tap("newgame.2players"));
    ASSERT_TRUE(backend_.tap("dialog.start"));
    runFor(1);
    settle();
    EXPECT_EQ(game().gameMode(), GameModeTwoPlayers);
    EXPECT_NE(game().judge(), oldJudge);
    EXPECT_FALSE(game().activeDialog());
    EXPECT_FALSE(game().paused());
    EXPECT_FALSE(game().boardBorderView()->isHidden());
    EXPECT_TRUE(game().toolbarGadget()->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(game().toolbarGadget()->alpha(), 1);
}

// "Start" while the computer thinks: the old game is cut loose from the screen and the new one
// starts 0.1 s later; the old search ends against the old judge and its reply never shows.
TEST_F(WiringTest, NewGameWhileTheComputerThinksNeverShowsTheOldReply) {
    launch("phone");
    clock_->setAutoAdvance(false);  // the computer's reply waits on the main loop's time
    ASSERT_TRUE(backend_.tap("piece.e2"));
    runFor(0.01);
    ASSERT_TRUE(backend_.tap("move.e4"));
    runFor(0.45);  // the move has landed; the reply comes no sooner than 0.7 s after it
    auto oldJudge = game().judge();
    ASSERT_EQ(oldJudge->History()->Count(), 1u);
    ASSERT_TRUE(backend_.tap("toolbar.new"));
    auto dialog = std::dynamic_pointer_cast<NewGameDialog>(game().activeDialog());
    ASSERT_TRUE(dialog);
    runFor(0.05);
    dialog->okTapped();
    EXPECT_FALSE(oldJudge->OnMovePerformed());
    EXPECT_EQ(game().judge(), oldJudge);
    runFor(0.11);
    auto newJudge = game().judge();
    EXPECT_NE(newJudge, oldJudge);
    runFor(2);
    settle();
    runFor(1);
    EXPECT_EQ(oldJudge->History()->Count(), 2u);  // the old search did end, on the old judge
    EXPECT_EQ(game().judge(), newJudge);
    EXPECT_EQ(newJudge->History()->Count(), 0u);
    EXPECT_FALSE(game().activeDialog());
    EXPECT_FALSE(game().animationInProgress());
    // The board shows the opening position of the new game, the local player to move.
    for (const char* square : {"piece.e2", "piece.d7", "piece.e7"}) {
        auto* v = backend_.find(square);
        ASSERT_TRUE(v) << square;
        EXPECT_FALSE(v->isHidden()) << square;
    }
    EXPECT_TRUE(backend_.find("piece.e4")->isHidden());
    EXPECT_TRUE(game().activityGadget()->isHidden());
}

TEST_F(WiringTest, SettingsFollowTheScreenWhenItTurns) {
    launch("phone");
    ASSERT_TRUE(backend_.tap("toolbar.settings"));
    auto dialog = std::dynamic_pointer_cast<SettingsDialog>(game().activeDialog());
    ASSERT_TRUE(dialog);
    runFor(1);
    EXPECT_TRUE(nearlyEqual(dialog->frame(), Rect(0, 70, 320, 340)));
    ASSERT_TRUE(backend_.rotateTo(OrientationLandscapeLeft));
    runFor(1);
    // Cut to the landscape screen's height and centred; the rotation row fades out.
    EXPECT_TRUE(nearlyEqual(dialog->frame(), Rect(80, 0, 320, 320)));
    EXPECT_DOUBLE_EQ(dialog->lockLabel()->alpha(), 0);
    auto shot = shots_ / "settings-turned.png";
    ASSERT_TRUE(backend_.screenshot(shot.string()));
    ASSERT_TRUE(backend_.tap("dialog.ok"));
    runFor(1);
    EXPECT_FALSE(game().activeDialog());
}

// "OK" reaches the running game and the stores: the level goes to the computer and the stored
// game, the sounds and the rotation lock to their preferences.
TEST_F(WiringTest, SettingsOkStoresTheLevelSoundsAndRotation) {
    launch("phone");
    ASSERT_TRUE(backend_.tap("toolbar.settings"));
    auto dialog = std::dynamic_pointer_cast<SettingsDialog>(game().activeDialog());
    ASSERT_TRUE(dialog);
    runFor(1);
    auto& slider = *dialog->difficultySlider();
    double travel = slider.bounds().width() - DialogSlider::kThumbSize;
    double x = DialogSlider::kThumbSize / 2 + (5.0 - 1) / (slider.maximumValue() - 1) * travel;
    slider.touchesBegan({x, 20});
    slider.touchesEnded({x, 20}, true);
    ASSERT_TRUE(backend_.tap("settings.sounds"));
    ASSERT_TRUE(backend_.tap("settings.rotation"));
    EXPECT_EQ(game().lockedOrientation(), 1);  // at once
    EXPECT_FALSE(SoundEngine::instance().isMuted());  // only on OK
    ASSERT_TRUE(backend_.tap("dialog.ok"));
    runFor(1);
    EXPECT_FALSE(game().activeDialog());
    EXPECT_EQ(game().difficulty(), 5);
    EXPECT_TRUE(SoundEngine::instance().isMuted());
    auto defaults = UserDefaults::standard();
    EXPECT_FALSE(defaults->boolForKey(defaults_keys::kSoundsPreference));
    ASSERT_TRUE(defaults->contains(defaults_keys::kRotationPreference));
    EXPECT_FALSE(defaults->boolForKey(defaults_keys::kRotationPreference));
    DataManager stored((dir_ / "data").string());
    auto state = stored.loadGameState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->difficulty(), 5);
}

TEST_F(WiringTest, CancelResumesTheSameGame) {
    launch("phone");
    auto judge = game().judge();
    ASSERT_TRUE(backend_.tap("toolbar.new"));
    runFor(1);
    ASSERT_TRUE(backend_.tap("dialog.cancel"));
    runFor(1);
    EXPECT_EQ(game().judge(), judge);
    EXPECT_FALSE(game().paused());
    EXPECT_FALSE(game().activeDialog());
}

}  // namespace
