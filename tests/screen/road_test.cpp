// The road of a move and its undo on the game screen, details that the broader play tests leave
// out: en passant, undoing a record that moved no piece, the texts of a two-player game.
#include <algorithm>

#include "ScreenFixture.h"
#include "core/CheckersBoardCell.h"
#include "core/CheckersBoardData.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "platform/audio/AudioOutput.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Label.h"
#include "screen/ActivityGadget.h"
#include "screen/ChessScoreGadget.h"
#include "services/GameState.h"

using namespace platform;

namespace {

// Each test restores a saved game through launchWith() and then drives the screen by test ids,
// checking views, stored moves and the sounds counted since the restore.
class RoadTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        AudioOutput::forceNull();
        AudioOutput::clearPlayedSounds();
    }
    // The state is saved before launch() so the screen starts from it. The 2.5 s run lets the
    // restore finish, and clearing sounds afterwards keeps its sounds out of count().
    void launchWith(int mode, const std::string& moves, int state = 2, int result = 1) {
        {
            DataManager dm((dir_ / "data").string());
            auto r = dm.createGameState();
            r->setGameMode(mode);
            r->setPlayer1Color(1);
            r->setStartPlayer(1);
            // Only state 3 marks the game as both started and ended, as the draw-record test uses.
            r->setGameStartedAndEnded(state == 3);
            r->setMoves(moves);
            r->setDifficulty(2);
            r->setDifficultyMode(1);
            r->setGameState(state);
            r->setGameResult(result);
            ASSERT_TRUE(dm.saveGameState(r));
        }
        launch();
        backend_.runFor(2.5);
        AudioOutput::clearPlayedSounds();
    }
    std::string storedMoves() {
        DataManager dm((dir_ / "data").string());
        auto r = dm.loadGameState();
        // Missing state or moves give "?" so a comparison fails instead of dereferencing nothing.
        return r ? r->moves().value_or("?") : "?";
    }
    int count(const std::string& sound) {
        auto s = AudioOutput::playedSounds();
        // Sounds are recorded with their file suffix, so count("Drop") matches "Drop.caf".
        return static_cast<int>(std::count(s.begin(), s.end(), sound + ".caf"));
    }
    // Squares are numbered from a8 across each rank: "a8" is 0, "h1" is 63, "d5" is 3 + 8*3 = 27.
    static int index(const std::string& square) { return (square[0] - 'a') + 8 * ('8' - square[1]); }
    bool pieceShown(const std::string& square) { return !screen().checkersW()[index(square)]->isHidden(); }
    void tap(const std::string& id) {
        ASSERT_TRUE(backend_.tap(id)) << id;
        // The short run lets the tap's handling take place before the next step.
        backend_.runFor(0.01);
    }
    std::string moveLabel(int i) {
        auto* l = dynamic_cast<Label*>(backend_.find("score.move" + std::to_string(i)));
        return l ? l->text() : "?";
    }
};

// After black's d7>d5, the pawn on e5 may take en passant on d6. The captured d5 pawn stays fully
// shown while the mover flies, fades only after the landing, and by 0.8 s is hidden.
TEST_F(RoadTest, EnPassantFadesThePawnBesideTheTargetAfterTheLanding) {
    launchWith(2, "W[e2>e4] B[a7>a6] W[e4>e5] B[d7>d5]");
    auto& s = screen();
    tap("piece.e5");
    tap("move.d6");
    EXPECT_EQ(count("Drop"), 1);
    EXPECT_TRUE(pieceShown("d5"));
    backend_.runFor(0.35);
    EXPECT_TRUE(pieceShown("d5"));  // still flying
    EXPECT_DOUBLE_EQ(s.checkersW()[index("d5")]->presentationAlpha(), 1.0);
    backend_.runFor(0.15);  // landed; the fade has begun
    EXPECT_TRUE(pieceShown("d6"));
    EXPECT_LT(s.checkersW()[index("d5")]->presentationAlpha(), 1.0);
    backend_.runFor(0.3);
    EXPECT_FALSE(pieceShown("d5"));
    // Once hidden, its alpha is back at 1.0, so only the hidden flag marks the capture.
    EXPECT_DOUBLE_EQ(s.checkersW()[index("d5")]->alpha(), 1.0);
    // The capture is the fifth half-move, so its label is numbered 5.
    EXPECT_EQ(moveLabel(0), "5. e5xd6");
}

TEST_F(RoadTest, UndoOfADrawRecordMovesNoViewAndPlaysDrop) {
    // "B[a8=a8]" moves no piece, and state 3 with result 2 stores a finished game. Undo drops that
    // record, plays one Drop, leaves e4 alone and saves the shorter move list.
    launchWith(2, "W[e2>e4] B[a8=a8]", 3, 2);
    auto& s = screen();
    ASSERT_EQ(s.judge()->History()->Count(), 2u);
    tap("toolbar.undo");
    settle();
    backend_.runFor(0.5);
    settle();
    EXPECT_EQ(s.judge()->History()->Count(), 1u);
    EXPECT_EQ(count("Drop"), 1);
    EXPECT_TRUE(pieceShown("e4"));
    EXPECT_EQ(storedMoves(), "W[e2>e4]");
}

TEST_F(RoadTest, TurnedLayoutWritesEveryMoveNumberFirstAndTheColonApart) {
    Device::applyProfile("phone");
    launchWith(2, "W[e2>e4] B[e7>e5]");
    ASSERT_TRUE(backend_.rotateTo(OrientationLandscapeLeft));
    backend_.runFor(0.5);
    EXPECT_EQ(moveLabel(1), "2. e7e5");
    EXPECT_EQ(moveLabel(0), "1. e2e4");
    auto text = [&](int i) {
        auto* l = dynamic_cast<Label*>(backend_.find("score.time" + std::to_string(i)));
        return l ? l->text() : "?";
    };
    EXPECT_EQ(text(0), "00");  // the minutes without their colon
    EXPECT_EQ(text(1), ":");
    ASSERT_TRUE(backend_.rotateTo(OrientationPortrait));
    backend_.runFor(0.5);
    // Upright, the number follows the move text, reversed as ".2".
    EXPECT_EQ(moveLabel(1), "e7e5 .2");
    EXPECT_EQ(text(0), "00:");
    EXPECT_EQ(text(1), "");
}

// After d7>d5, the bishop on b5 checks along c6–d7–e8. The notice is turned toward black at the
// top, fades in over about 0.45 s, holds, then is removed.
TEST_F(RoadTest, CheckNoticeFacesTheTopPlayerInATwoPlayerGame) {
    launchWith(2, "W[e2>e4] B[d7>d5]");
    tap("piece.f1");
    tap("move.b5");
    auto* notice = backend_.find("notice");
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->transform().isIdentity());
    EXPECT_NEAR(notice->presentationAlpha(), 0.0, 0.05);
    backend_.runFor(0.45);
    EXPECT_NEAR(notice->presentationAlpha(), 1.0, 0.05);
    backend_.runFor(0.4);  // shown for 0.5 s
    EXPECT_NEAR(notice->presentationAlpha(), 1.0, 0.05);
    backend_.runFor(0.5);
    EXPECT_FALSE(backend_.find("notice"));
}

}  // namespace
