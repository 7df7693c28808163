/*
 * Table-driven checks of GameCourse's decision functions: when the computer offers a draw, where
 * the draw-offer mark lands after a game is restored, what the undo command takes back in each
 * game mode, what each way of ending a game saves, tells, reports and counts, and when the rating
 * prompt appears. Each test fills a plain situation struct, calls one static GameCourse function
 * and compares the answer with a row. SCOPED_TRACE or a streamed message names the row that fails.
 */
#include <gtest/gtest.h>

#include "core/BoardTypes.h"
#include "services/GameCourse.h"
#include "services/RatingsController.h"

namespace {

using Situation = GameCourse::DrawOfferSituation;

// The computer's step has just been shown, the player is to move, 50 records, no offer yet.
Situation offerable() {
    // Every row in the draw-offer test starts from this base and changes one field, so each row
    // isolates one condition.
    Situation s;
    s.status = StatusPlaying;
    s.gameMode = GameModeComputer;
    s.localToMove = true;
    s.stepPassedTurn = true;
    s.commandsEnabled = true;
    s.records = 50;
    s.lastOfferAt = 0;
    return s;
}

TEST(GameCourseTest, TheComputerOffersADrawOnlyAfterItsOwnStepAndAFullIntervalAfterTheLastOffer) {
    struct Row {
        const char* name;
        void (*change)(Situation&);
        bool judgeSuggests;
        bool offers;
        bool judgeAsked;
    };
    // Each blocking condition must be settled before the judge is asked, since those rows expect
    // asked to stay false. With 50 records, a last offer at 10 leaves 40 records, still too few,
    // while 9 leaves 41, enough for a new offer.
    const Row rows[] = {
        {"drawn position", [](Situation&) {}, true, true, true},
        {"position not drawn", [](Situation&) {}, false, false, true},
        {"game over", [](Situation& s) { s.status = StatusOver; }, true, false, false},
        {"two players", [](Situation& s) { s.gameMode = GameModeTwoPlayers; }, true, false, false},
        {"remote", [](Situation& s) { s.gameMode = GameModeRemote; }, true, false, false},
        {"computer to move", [](Situation& s) { s.localToMove = false; }, true, false, false},
        {"same side moves again", [](Situation& s) { s.stepPassedTurn = false; }, true, false, false},
        {"a dialog holds the toolbar", [](Situation& s) { s.commandsEnabled = false; }, true, false, false},
        {"40 records after the last offer", [](Situation& s) { s.lastOfferAt = 10; }, true, false, false},
        {"41 records after the last offer", [](Situation& s) { s.lastOfferAt = 9; }, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Situation s = offerable();
        row.change(s);
        // The lambda notes that offersDraw called it and returns the row's judge answer.
        bool asked = false;
        EXPECT_EQ(GameCourse::offersDraw(s,
                                         [&] {
                                             asked = true;
                                             return row.judgeSuggests;
                                         }),
                  row.offers);
        EXPECT_EQ(asked, row.judgeAsked);
    }
}

TEST(GameCourseTest, ARestoredGameCountsItsOfferThirtyRecordsBack) {
    // The mark is the record count minus 30, never below zero: 31 gives 1, 100 gives 70, and 30 or
    // fewer give 0.
    const std::pair<int, int> rows[] = {{0, 0}, {29, 0}, {30, 0}, {31, 1}, {100, 70}};
    for (const auto& [records, mark] : rows) EXPECT_EQ(GameCourse::drawOfferMarkAfterRestore(records), mark) << records;
}

TEST(GameCourseTest, TheUndoCommandTakesBackWhatEachModeAllows) {
    using U = GameCourse::Undo;
    struct Row {
        int mode;
        int status;
        size_t records;
        bool localToMove;
        bool lastByOpponent;
        U expected;
    };
    // Against the computer, two steps come back when the player is to move and the opponent made
    // the last step; with a single record, or with the computer to move during play, nothing is
    // undone. Two players undo one step whenever a record exists, and both remote rows, with 0 and
    // 9 records, give Remote.
    const Row rows[] = {
        // Against the computer: the player's step with the computer's answer.
        {GameModeComputer, StatusPlaying, 2, true, true, U::TwoSteps},
        {GameModeComputer, StatusPlaying, 3, true, false, U::OneStep},
        {GameModeComputer, StatusPlaying, 1, true, true, U::None},
        {GameModeComputer, StatusPlaying, 4, false, false, U::None},
        // The player's step that ended the game, the computer then to move.
        {GameModeComputer, StatusOver, 1, false, false, U::OneStep},
        {GameModeComputer, StatusOver, 0, false, false, U::None},
        {GameModeTwoPlayers, StatusPlaying, 1, true, false, U::OneStep},
        {GameModeTwoPlayers, StatusOver, 1, false, false, U::OneStep},
        {GameModeTwoPlayers, StatusPlaying, 0, true, false, U::None},
        {GameModeRemote, StatusPlaying, 0, true, false, U::Remote},
        {GameModeRemote, StatusOver, 9, false, true, U::Remote},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mode << " " << r.status << " " << r.records << " " << r.localToMove);
        GameCourse::UndoSituation s;
        s.gameMode = r.mode;
        s.status = r.status;
        s.records = r.records;
        s.localToMove = r.localToMove;
        // opponentToMove is always the opposite of localToMove here, so each row has exactly one
        // side to move.
        s.opponentToMove = !r.localToMove;
        s.lastStepByOpponent = r.lastByOpponent;
        EXPECT_EQ(GameCourse::undoFor(s), r.expected);
    }
}

TEST(GameCourseTest, EachEndCountsAndStoresWhatItShould) {
    using R = GameCourse::EndReason;
    struct Row {
        R reason;
        int result;
        int mode;
        size_t records;
        bool opponentToMove;
        int predicted;
        bool save, tell, report, count;
    };
    // In these rows only a white win against the computer with the opponent to move adds to the
    // win count. The other device is told only of ends made on this side (a result, an accepted
    // draw, a surrender), not of the opponent's own draw or surrender. An opponent's surrender or
    // disconnect reports a win from 21 records on, and 20 is not enough. A disconnect also needs
    // the opponent to move and a predicted white win, and it is never saved.
    const Row rows[] = {
        {R::Result, ResultWhiteWon, GameModeComputer, 30, true, ResultNone, true, false, false, true},
        {R::Result, ResultBlackWon, GameModeComputer, 30, false, ResultNone, true, false, false, false},
        {R::Result, ResultDraw, GameModeComputer, 30, false, ResultNone, true, false, false, false},
        {R::Result, ResultWhiteWon, GameModeTwoPlayers, 30, true, ResultNone, true, false, false, false},
        // Between devices every win of the judge's counts, however short the game.
        {R::Result, ResultWhiteWon, GameModeRemote, 3, true, ResultNone, true, true, true, false},
        {R::Result, ResultBlackWon, GameModeRemote, 30, false, ResultNone, true, true, false, false},
        {R::DrawAccepted, ResultDraw, GameModeComputer, 30, false, ResultNone, true, false, false, false},
        {R::DrawAccepted, ResultDraw, GameModeRemote, 30, false, ResultNone, true, true, false, false},
        {R::Surrendered, ResultBlackWon, GameModeRemote, 30, true, ResultNone, true, true, false, false},
        {R::OpponentDraw, ResultDraw, GameModeRemote, 30, true, ResultNone, true, false, false, false},
        {R::OpponentSurrendered, ResultWhiteWon, GameModeRemote, 21, true, ResultNone, true, false, true, false},
        {R::OpponentSurrendered, ResultWhiteWon, GameModeRemote, 20, true, ResultNone, true, false, false, false},
        {R::OpponentDisconnected, ResultNone, GameModeRemote, 21, true, ResultWhiteWon, false, false, true, false},
        {R::OpponentDisconnected, ResultNone, GameModeRemote, 20, true, ResultWhiteWon, false, false, false, false},
        {R::OpponentDisconnected, ResultNone, GameModeRemote, 21, false, ResultWhiteWon, false, false, false, false},
        {R::OpponentDisconnected, ResultNone, GameModeRemote, 21, true, ResultNone, false, false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(r.reason) << " result " << r.result << " mode " << r.mode
                                        << " records " << r.records);
        GameCourse::EndSituation s;
        s.reason = r.reason;
        s.result = r.result;
        s.gameMode = r.mode;
        s.records = r.records;
        s.opponentToMove = r.opponentToMove;
        s.predictedResult = r.predicted;
        // All four flags of the one decision are checked for every row, so a row also fixes which
        // actions must stay off.
        const auto d = GameCourse::endOf(s);
        EXPECT_EQ(d.save, r.save);
        EXPECT_EQ(d.tellOpponent, r.tell);
        EXPECT_EQ(d.reportWin, r.report);
        EXPECT_EQ(d.countWin, r.count);
    }
}

// The count is the one before this win: 2 before it makes this the third win.
TEST(GameCourseTest, TheRatingPromptComesAtTheThirdWinOrAtTheEighthWhenPutOff) {
    struct Row {
        int64_t status;
        int64_t winsBefore;
        bool asks;
    };
    // Not yet asked, the prompt needs 2 earlier wins and 1 is too few; after remind later it needs
    // 7 and 6 is too few; rated or never never asks, even at 50.
    const Row rows[] = {
        {RatingsStatusNotAsked, 1, false},    {RatingsStatusNotAsked, 2, true},
        {RatingsStatusRemindLater, 6, false}, {RatingsStatusRemindLater, 7, true},
        {RatingsStatusRated, 50, false},      {RatingsStatusNever, 50, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(GameCourse::asksForRating(r.status, r.winsBefore), r.asks) << r.status << " " << r.winsBefore;
}

}  // namespace
