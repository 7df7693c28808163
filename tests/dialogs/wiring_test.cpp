// The dialogs as the game screen opens them from its toolbar.
#include "GameScreenFixture.h"
#include "core/BoardTypes.h"
#include "core/CheckersGameJudge.h"
#include "dialogs/NewGameDialog.h"
#include "dialogs/SettingsDialog.h"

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
