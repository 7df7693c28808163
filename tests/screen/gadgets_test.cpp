/*
 * Checks the score gadget's move notation, clock labels, list of the newest six records and
 * device-dependent sizes, and the activity gadget's train of dots, its stop fade and its restart
 * timing. Each test runs on the phone profile with a cleared main run loop and the scoped clock,
 * so runFor moves time in exact steps. Profiles set inside a test are undone by Device::reset in
 * TearDown.
 */
#include <cmath>

#include "ScreenFixture.h"
#include "chess/ChessGameFactory.h"
#include "core/BoardGameFactory.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "core/CheckersPlayer.h"
#include "core/ChessBoardData.h"
#include "core/ChessFigure.h"
#include "core/ChessFigureMove.h"
#include "screen/ActivityGadget.h"
#include "screen/ChessScoreGadget.h"

using namespace platform;

namespace {

// Fixture for the gadget tests; TearDown clears the loop before resetting the device, so no timer
// from one test runs against another test's profile.
class GadgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::markMainThread();
        RunLoop::main().clear();
        Device::applyProfile("phone");
    }
    void TearDown() override {
        RunLoop::main().clear();
        Device::reset();
    }
    ScopedVirtualClock clock;
};

// Builds a move record by hand, with no judge involved: from and to squares as column x and row y
// counted from the top, a move type, the side and figure of the piece, and an optional promotion
// figure.
std::shared_ptr<ChessFigureMove> step(const std::shared_ptr<CheckersBoardData>& board, int fx, int fy, int tx, int ty,
                                      int type, int side, int figure, int upgrade = 0) {
    auto m = std::make_shared<ChessFigureMove>(board, MakeBoardPosition(fx, fy), MakeBoardPosition(tx, ty), type);
    m->setCheckerType(side);
    m->setChecker(std::make_shared<ChessFigure>(side, figure, side == 0 ? -1 : 1));
    if (upgrade) {
        m->setWasUpgraded(true);
        m->setUpgradeFigureType(upgrade);
    }
    return m;
}

TEST_F(GadgetTest, MovesAreWrittenInCoordinateNotation) {
    auto g = ChessScoreGadget::create(Rect{});
    auto board = ChessBoardData::create();
    struct Case {
        std::shared_ptr<ChessFigureMove> move;
        const char* text;
    };
    // Row 6 is rank 2 and row 0 is rank 8, so (4, 6) to (4, 4) reads e2e4. Captures insert x. A
    // promotion appends =Q for side 0 and =q for side 1. A king moving two files gets a trailing
    // o, while a single-file king step does not.
    const Case cases[] = {
        {step(board, 4, 6, 4, 4, MoveTypeMove, 0, FigurePawn), "e2e4"},
        {step(board, 4, 4, 3, 3, MoveTypeCapture, 0, FigurePawn), "e4xd5"},
        {step(board, 4, 1, 4, 0, MoveTypeMove, 0, FigurePawn, FigureQueen), "e7e8=Q"},
        {step(board, 1, 6, 0, 7, MoveTypeCapture, 1, FigurePawn, FigureQueen), "b2xa1=q"},
        {step(board, 4, 7, 6, 7, MoveTypeMove, 0, FigureKing), "e1g1o"},
        {step(board, 4, 0, 2, 0, MoveTypeMove, 1, FigureKing), "e8c8o"},
        {step(board, 4, 7, 5, 7, MoveTypeMove, 0, FigureKing), "e1f1"},
        {step(board, 4, 3, 3, 2, MoveTypeCapture, 0, FigurePawn), "e5xd6"},
    };
    for (const auto& c : cases) EXPECT_EQ(g->moveToSAN(c.move), c.text);
    // With the images swapped, files and ranks are mirrored: file 4 becomes 7 - 4 = 3 (d), rank 2
    // becomes 9 - 2 = 7, so e2e4 reads d7d5.
    g->setImagesSwapped(true);
    EXPECT_EQ(g->moveToSAN(step(board, 4, 6, 4, 4, MoveTypeMove, 0, FigurePawn)), "d7d5");
    // A special record moves no piece and never fails the list.
    auto special = std::make_shared<ChessFigureMove>(board, MakeBoardPosition(0, 0), MakeBoardPosition(0, 0), MoveTypeSurrender);
    EXPECT_FALSE(g->moveToSAN(special).empty());
}

TEST_F(GadgetTest, ClocksShowMinutesAndSecondsInBothOrientations) {
    auto g = ChessScoreGadget::create(Rect{});
    struct Case {
        double t;
        const char *minutes, *seconds;
    };
    // Seconds are cut, not rounded (59.9 shows 59), and minutes have no two-digit cap: 6000 s is
    // 100:00 and five days plus 1 s is 7200:01. 1e18 s is held at 999999:59.
    for (const auto& c : {Case{59.9, "00:", "59"}, Case{600, "10:", "00"}, Case{6000, "100:", "00"}, Case{7, "00:", "07"},
                         Case{5 * 86400.0 + 1, "7200:", "01"}, Case{1e18, "999999:", "59"}}) {
        g->showTime(c.t, 0);
        EXPECT_EQ(g->timeLabels()[0]->text(), c.minutes);
        EXPECT_EQ(g->timeLabels()[1]->text(), "");
        EXPECT_EQ(g->timeLabels()[2]->text(), c.seconds);
    }
    // Turned by a quarter turn, the colon moves into label 1 of its own: 65 s shows 01 and :.
    g->setContentTransform(AffineTransform::rotation(M_PI / 2));
    g->showTime(65, 0);
    EXPECT_EQ(g->timeLabels()[0]->text(), "01");
    EXPECT_EQ(g->timeLabels()[1]->text(), ":");
    // A layout pass fixes texts written for the other orientation.
    g->setContentTransform(AffineTransform::identity());
    // The layout pass rewrites the texts for the current orientation without a new showTime call.
    g->layoutSubviewsInternal();
    EXPECT_EQ(g->timeLabels()[0]->text(), "01:");
    EXPECT_EQ(g->timeLabels()[1]->text(), "");
}

TEST_F(GadgetTest, MoveListShowsTheNewestSixAndRewritesOnTurning) {
    auto factory = BoardGameFactory::current();
    auto judge = factory->createGameJudgeForBoard(factory->createBoardData(), std::make_shared<CheckersPlayer>(),
                                                 std::make_shared<CheckersPlayer>());
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0);
    auto g = ChessScoreGadget::create(Rect{});
    g->setJudge(judge);
    g->showScore();
    // Before any move, every score label is blank.
    for (auto& l : g->scoreLabels()) EXPECT_EQ(l->text(), "");
    auto play = [&](int fx, int fy, int tx, int ty) {
        ASSERT_TRUE(judge->PerformMoveFrom(MakeBoardPosition(fx, fy), MakeBoardPosition(tx, ty)));
    };
    play(4, 6, 4, 4);
    g->showScore();
    EXPECT_EQ(g->scoreLabels()[0]->text(), "1. e2e4");
    EXPECT_EQ(g->scoreLabels()[1]->text(), "");
    play(4, 1, 4, 3);
    g->showScore();
    EXPECT_EQ(g->scoreLabels()[0]->text(), "1. e2e4");
    // Upright, the second record puts its number after the move: e7e5 .2.
    EXPECT_EQ(g->scoreLabels()[1]->text(), "e7e5 .2");
    // Turned: every label number first; and back again.
    g->setContentTransform(AffineTransform::rotation(M_PI / 2));
    g->layoutSubviewsInternal();
    EXPECT_EQ(g->scoreLabels()[1]->text(), "2. e7e5");
    g->setContentTransform(AffineTransform::identity());
    g->layoutSubviewsInternal();
    EXPECT_EQ(g->scoreLabels()[1]->text(), "e7e5 .2");
    // Seven records: record 1 has scrolled out.
    play(6, 7, 5, 5);
    play(1, 0, 2, 2);
    play(5, 7, 2, 4);
    play(6, 0, 5, 2);
    play(3, 6, 3, 5);
    g->showScore();
    EXPECT_EQ(g->scoreLabels()[0]->text(), "7. d2d3");
    EXPECT_EQ(g->scoreLabels()[5]->text(), "e7e5 .2");
}

TEST_F(GadgetTest, ClockRefreshRunsEverySecondOnTheVirtualClock) {
    auto factory = BoardGameFactory::current();
    auto judge = factory->createGameJudgeForBoard(factory->createBoardData(), std::make_shared<CheckersPlayer>(),
                                                 std::make_shared<CheckersPlayer>());
    auto g = ChessScoreGadget::create(Rect{});
    g->setJudge(judge);
    RunLoop::main().runFor(2);
    // The refresh timer writes nothing while the game has not begun.
    EXPECT_EQ(g->timeLabels()[2]->text(), "");  // nothing shown before the game plays
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0);
    RunLoop::main().runFor(75);
    EXPECT_EQ(g->timeLabels()[0]->text(), "01:");
    // 75 s of virtual time reads as 01: and 15.
    EXPECT_EQ(g->timeLabels()[2]->text(), "15");
    EXPECT_EQ(g->timeLabels()[5]->text(), "00");
}

TEST_F(GadgetTest, SizesFollowTheDevice) {
    EXPECT_EQ(ChessScoreGadget::sizeForNumber(0), (Size{320, 52}));
    EXPECT_EQ(ChessScoreGadget::sizeForNumber(3), (Size{768, 83}));
    // A number outside the known set gives a zero size.
    EXPECT_EQ(ChessScoreGadget::sizeForNumber(9), (Size{0, 0}));
    Device::applyProfile("phone-6");
    EXPECT_EQ(ChessScoreGadget::sizeForNumber(0), (Size{375, 61}));
    Device::applyProfile("phone-plus");
    EXPECT_EQ(ChessScoreGadget::sizeForNumber(0), (Size{414, 67}));
}

// Turns the main loop until the strip shows (at most 5 s); the time it took.
double secondsUntilShown(const ActivityGadget& a) {
    // Polls in 0.05 s steps and gives up after 5 s, so a gadget that never shows fails the test
    // instead of hanging it.
    double waited = 0;
    while (a.isHidden() && waited < 5) {
        RunLoop::main().runFor(0.05);
        waited += 0.05;
    }
    return waited;
}

TEST_F(GadgetTest, IndicatorRunsOneTrainAndRestartsOnlyAfterItsChainsEnd) {
    auto a = ActivityGadget::create(Rect{0, 410, 320, 10});
    EXPECT_TRUE(a->isHidden());
    EXPECT_DOUBLE_EQ(a->items()[0]->frame().width(), 8);
    a->startAnimating();
    // Starting again while running leaves one chain.
    a->startAnimating();  // a second start changes nothing
    EXPECT_FALSE(a->isHidden());
    EXPECT_EQ(a->animatingCount(), 1);
    RunLoop::main().runFor(0.1);  // dot 0 sets off; the others are queued
    // After 0.1 s all six dots have chains queued or running.
    EXPECT_EQ(a->animatingCount(), 6);
    // Dot 0 enters over 0.5 s to the start of the middle zone (the model value is the stage's
    // end at once; the picture follows), crosses it in 1.5 s and leaves past the right edge.
    RunLoop::main().runFor(0.25);
    // The model x jumps to the stage end at 136 at once. The drawn x, center minus half the
    // 8-point width, is still between the start at -8 and 136.
    EXPECT_DOUBLE_EQ(a->items()[0]->frame().x(), 136);
    double onScreen = a->items()[0]->presentationCenter().x - 4;
    EXPECT_GT(onScreen, -8);
    EXPECT_LT(onScreen, 136);
    RunLoop::main().runFor(1.0);
    // 1.5 s to cross the middle zone from 136 to 184.
    EXPECT_DOUBLE_EQ(a->items()[0]->frame().x(), 184);
    RunLoop::main().runFor(1.0);
    EXPECT_DOUBLE_EQ(a->items()[0]->frame().x(), 320);
    RunLoop::main().runFor(0.5);  // resting just outside the left edge
    // A rest at -8 puts the 8-point dot just past the left edge.
    EXPECT_DOUBLE_EQ(a->items()[0]->frame().x(), -8);
    EXPECT_EQ(a->animatingCount(), 6);

    // A stop without animation hides the gadget at once, but the six chains keep running.
    a->stopAnimatingAnimated(false);
    EXPECT_TRUE(a->isHidden());
    a->startAnimating();
    EXPECT_TRUE(a->isHidden());  // waits for the six chains to end
    double waited = secondsUntilShown(*a);
    EXPECT_FALSE(a->isHidden());
    // The restart waits for the old chains; 1.65 s bounds that wait.
    EXPECT_LE(waited, 1.65);
    EXPECT_EQ(a->animatingCount(), 1);
    // An animated stop fades over 0.5 s before hiding.
    a->stopAnimating();
    EXPECT_FALSE(a->isHidden());
    RunLoop::main().runFor(0.5);
    EXPECT_TRUE(a->isHidden());
}

TEST_F(GadgetTest, IndicatorStartedDuringTheFadeOfAStopShowsOnceTheFadeHasEnded) {
    auto a = ActivityGadget::create(Rect{0, 410, 320, 10});
    a->startAnimating();
    RunLoop::main().runFor(1.0);
    a->stopAnimating();
    RunLoop::main().runFor(0.2);
    // The fade from the stop 0.2 s earlier has 0.3 s left, so the start is put off.
    a->startAnimating();  // still fading: nothing yet
    EXPECT_FALSE(a->isHidden());
    RunLoop::main().runFor(0.35);
    // 0.2 + 0.35 s passes the 0.5 s fade, so the gadget is hidden until the old chains end.
    EXPECT_TRUE(a->isHidden());  // the fade has ended; the old chains are still ending
    double waited = secondsUntilShown(*a);
    EXPECT_FALSE(a->isHidden());
    EXPECT_LE(waited, 1.65);
    // The fade leaves the alpha low; a restart brings it back to 1.
    EXPECT_DOUBLE_EQ(a->alpha(), 1.0);
    // A stop during the fade keeps it hidden.
    a->stopAnimating();
    RunLoop::main().runFor(0.2);
    // A second stop during the fade changes nothing, and no later start shows the gadget again.
    a->stopAnimating();
    RunLoop::main().runFor(3.0);
    EXPECT_TRUE(a->isHidden());
}

TEST_F(GadgetTest, IndicatorDotsAreLargerOnATablet) {
    // The tablet profile gives 12-point dots in place of the phone's 8.
    Device::applyProfile("tablet");
    auto a = ActivityGadget::create(Rect{0, 0, 768, 10});
    EXPECT_DOUBLE_EQ(a->items()[0]->frame().width(), 12);
}

}  // namespace
