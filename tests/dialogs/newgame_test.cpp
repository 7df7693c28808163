/*
 * Checks NewGameDialog: layout on phone, tablet and another locale, how touches move the selection
 * marks, and which colour is proposed after a finished game. It also checks the calls Start and
 * Cancel make on screen_. The fixture can set up a one-player judge with the computer to move and
 * the fixture's listener on four judge callbacks. In that case Start first detaches the listener
 * and then waits until screen_ reports no running animation.
 */
#include "DialogFixture.h"
#include "core/BoardGameFactory.h"
#include "core/BoardTypes.h"
#include "core/CheckersGameJudge.h"
#include "core/CheckersGameJudgeDelegate.h"
#include "core/CheckersPlayer.h"
#include "dialogs/NewGameDialog.h"

using namespace platform;

namespace {

class NewGameTest : public DialogFixture {
protected:
    // The dialog is built from screen_, so it reads gameMode_, checkerColorNo_ and wasGameEnd_
    // from there when it is made.
    std::shared_ptr<NewGameDialog> open() { return flipIn(std::make_shared<NewGameDialog>(&screen_)); }
    // A one-player game in which the computer (side 1) is to move and the screen hears the judge.
    void computerToMove() {
        auto factory = BoardGameFactory::current();
        auto first = std::make_shared<CheckersPlayer>();
        auto second = std::make_shared<CheckersPlayer>();
        // The second player gets black. Together with the turn set below, the computer side is the
        // one to move.
        second->setMyCheckerType(CheckerTypeBlack);
        screen_.judge_ = factory->createGameJudgeForBoard(factory->createBoardData(), first, second);
        screen_.judge_->setTurnCheckerType(CheckerTypeBlack);
        // The same listener goes on all four callbacks, so a test can check that Start cleared
        // each of them.
        screen_.judge_->setOnGameEnd(&listener_);
        screen_.judge_->setOnMovePerformed(&listener_);
        screen_.judge_->setOnMoveSkipped(&listener_);
        screen_.judge_->setOnMoveUndone(&listener_);
    }
    // This field lives as long as the fixture, so the judge's pointers to it stay valid for the
    // whole test.
    CheckersGameJudgeDelegate listener_;
};

TEST_F(NewGameTest, LayoutOnAPhone) {
    auto d = open();
    EXPECT_TRUE(nearlyEqual(d->frame(), Rect(0, 85, 320, 310)));
    EXPECT_TRUE(nearlyEqual(d->okButton()->frame(), Rect(65, 246, 90, 24)));
    EXPECT_TRUE(nearlyEqual(d->cancelButton()->frame(), Rect(165, 246, 90, 24)));
    // The mark sits 3 points left of and above the chosen game button. With two players it moves
    // to 174 - 3 = 171.
    EXPECT_TRUE(nearlyEqual(d->gameSelectionImage()->frame(), Rect(49, 87, 100, 65)));
    // Retina phone: no extra point on the colour mark.
    EXPECT_TRUE(nearlyEqual(d->colorSelectionImage()->frame(), Rect(200, 183, 30, 30)));
    EXPECT_TRUE(nearlyEqual(d->game1Label()->frame(), Rect(52, 124, 96, 30)));
    EXPECT_TRUE(nearlyEqual(d->game2Button()->frame(), Rect(174, 90, 96, 64)));
    EXPECT_TRUE(nearlyEqual(d->myCheckersLabel()->frame(), Rect(55, 184, 140, 30)));
    EXPECT_EQ(d->myCheckersLabel()->text(), Bundle::localizedString("My Checkers"));
    // The marks lie above the controls but take no touches.
    EXPECT_EQ(window_->hitTestWindow(d->color1Button()->convertToRoot({15, 20})), d->color1Button().get());
    EXPECT_EQ(window_->hitTestWindow(d->game1Button()->convertToRoot({48, 10})), d->game1Button().get());
}

TEST_F(NewGameTest, ChoicesMoveTheMarksAndTheCaption) {
    // The mode is set before the dialog is made so that the dialog starts from it.
    screen_.gameMode_ = GameModeTwoPlayers;
    auto d = open();
    EXPECT_EQ(d->gameMode(), GameModeTwoPlayers);
    EXPECT_TRUE(nearlyEqual(d->gameSelectionImage()->frame(), Rect(171, 87, 100, 65)));
    EXPECT_EQ(d->myCheckersLabel()->text(), Bundle::localizedString("Bottom Checkers"));

    // A game choice counts when the finger is lifted inside it.
    d->game1Button()->touchesBegan({10, 10});
    EXPECT_EQ(d->gameMode(), GameModeTwoPlayers);
    // The second argument says the finger was lifted inside. Only then does the mode switch, and
    // the caption and mark follow.
    d->game1Button()->touchesEnded({10, 10}, true);
    EXPECT_EQ(d->gameMode(), GameModeComputer);
    EXPECT_EQ(d->myCheckersLabel()->text(), Bundle::localizedString("My Checkers"));
    EXPECT_TRUE(nearlyEqual(d->gameSelectionImage()->frame(), Rect(49, 87, 100, 65)));

    // A colour counts as soon as the finger touches it.
    d->color2Button()->touchesBegan({5, 5});
    EXPECT_EQ(d->checkerColorNo(), 2);
    // Choosing colour 2 moves the mark 35 points right, from 200 to 235.
    EXPECT_TRUE(nearlyEqual(d->colorSelectionImage()->frame(), Rect(235, 183, 30, 30)));
    backend_.tap("newgame.color1");
    EXPECT_EQ(d->checkerColorNo(), 1);
    backend_.tap("newgame.2players");
    EXPECT_EQ(d->gameMode(), GameModeTwoPlayers);
}

TEST_F(NewGameTest, AfterAFinishedGameTheOtherColourIsProposed) {
    // After a finished game the dialog proposes the opposite of screen_'s colour: 1 gives 2 and 2
    // gives 1. Without a finished game it keeps screen_'s colour, here 2.
    screen_.wasGameEnd_ = true;
    EXPECT_EQ(std::make_shared<NewGameDialog>(&screen_)->checkerColorNo(), 2);
    screen_.checkerColorNo_ = 2;
    EXPECT_EQ(std::make_shared<NewGameDialog>(&screen_)->checkerColorNo(), 1);
    screen_.wasGameEnd_ = false;
    EXPECT_EQ(std::make_shared<NewGameDialog>(&screen_)->checkerColorNo(), 2);
}

TEST_F(NewGameTest, StartAppliesTheChoicesAndCloses) {
    auto d = open();
    backend_.tap("newgame.color2");
    backend_.tap("newgame.2players");
    ASSERT_TRUE(backend_.tap("dialog.start"));
    // Start reports in this fixed order and closes last. In "applyGameStartWithMode" the first
    // number follows the mode and the second the colour.
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"stopActivityGadget", "applyCheckerColorNo 2",
                                                       "applyGameStartWithMode 2 2", "saveGameState", "dialogClosing"}));
    runFor(0.81);
    EXPECT_EQ(screen_.calls.back(), "dialogClosed");
    // After closing, the dialog is no longer in the view tree.
    EXPECT_FALSE(inTree(*d));
}

TEST_F(NewGameTest, StartWithTheColourUnchangedLeavesTheColourAlone) {
    open();
    backend_.tap("dialog.start");
    // Colour 1 is the one screen_ already has, so no colour call is made, but the game still
    // starts with it.
    EXPECT_EQ(screen_.count("applyCheckerColorNo 1"), 0);
    EXPECT_EQ(screen_.count("applyGameStartWithMode 1 1"), 1);
}

TEST_F(NewGameTest, RemoteModePassesOnUntilAChoiceIsMade) {
    screen_.gameMode_ = GameModeRemote;
    auto d = open();
    // Remote mode marks neither game button: the mark stands at (200, -10), away from both
    // choices.
    EXPECT_TRUE(nearlyEqual(d->gameSelectionImage()->frame(), Rect(200, -10, 100, 65)));
    EXPECT_EQ(d->myCheckersLabel()->text(), Bundle::localizedString("My Checkers"));
    backend_.tap("dialog.start");
    // Start passes remote mode on unchanged, since no choice replaced it.
    EXPECT_EQ(screen_.count("applyGameStartWithMode 3 1"), 1);
}

TEST_F(NewGameTest, StartWhileTheComputerIsToMoveCutsTheOldGameLooseFirst) {
    screen_.gameMode_ = GameModeComputer;
    computerToMove();
    auto judge = screen_.judge_;
    auto d = open();
    backend_.tap("dialog.start");
    // Start detaches every judge callback at once, so the old game can no longer reach the
    // listener.
    EXPECT_EQ(judge->OnGameEnd(), nullptr);
    EXPECT_EQ(judge->OnMovePerformed(), nullptr);
    EXPECT_EQ(judge->OnMoveSkipped(), nullptr);
    EXPECT_EQ(judge->OnMoveUndone(), nullptr);
    // Nothing reaches screen_ yet: the start is only pending.
    EXPECT_TRUE(screen_.calls.empty());
    EXPECT_TRUE(d->isStartPending());
    // A second tap and Cancel while the start waits change nothing.
    backend_.tap("dialog.start");
    backend_.tap("dialog.cancel");
    EXPECT_TRUE(screen_.calls.empty());
    runFor(0.05);
    EXPECT_TRUE(screen_.calls.empty());
    // An animation still running holds the start back further.
    screen_.animationInProgress_ = true;
    runFor(0.06);
    EXPECT_TRUE(screen_.calls.empty());
    runFor(0.3);
    EXPECT_TRUE(screen_.calls.empty());
    screen_.animationInProgress_ = false;
    runFor(0.1);
    // Once no animation is running, the pending start is applied within 0.1 s.
    EXPECT_EQ(screen_.count("applyGameStartWithMode 1 1"), 1);
    runFor(1);
    // More time passes, yet the start is still applied exactly once, so the second tap queued
    // nothing.
    EXPECT_EQ(screen_.count("applyGameStartWithMode 1 1"), 1);
    EXPECT_EQ(screen_.count("dialogClosed"), 1);
}

TEST_F(NewGameTest, CancelChangesNothing) {
    auto d = open();
    backend_.tap("newgame.color2");
    backend_.tap("newgame.2players");
    backend_.tap("dialog.cancel");
    runFor(1);
    // Cancel makes only the two closing calls, and the choices made before it are dropped.
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing", "dialogClosed"}));
}

TEST_F(NewGameTest, OtherLocalesMoveCaptionsAndWidenTheButtons) {
    ScopedLocale russian("Настройки");
    auto d = open();
    // In this locale the captions rise 5 points (124 to 119) and the game buttons lose 5 points of
    // height. OK and Cancel widen from 90 to 100, with OK moving 10 left so the 10-point gap
    // between them stays.
    EXPECT_TRUE(nearlyEqual(d->game1Label()->frame(), Rect(52, 119, 96, 30)));
    EXPECT_TRUE(nearlyEqual(d->game1Button()->frame(), Rect(52, 90, 96, 59)));
    EXPECT_TRUE(nearlyEqual(d->okButton()->frame(), Rect(55, 246, 100, 24)));
    EXPECT_TRUE(nearlyEqual(d->cancelButton()->frame(), Rect(165, 246, 100, 24)));
}

TEST_F(NewGameTest, NonRetinaPhoneGrowsTheColourMarkByAPoint) {
    // With scale 1.0 the colour mark is 31 points square instead of 30.
    Device::setScale(1.0);
    auto d = open();
    EXPECT_TRUE(nearlyEqual(d->colorSelectionImage()->frame(), Rect(200, 183, 31, 31)));
}

}  // namespace
