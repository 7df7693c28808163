/*
 * Each case feeds one parsed record through ApplyMoveRecord on a fresh judge and checks two
 * things: the exact list of calls the judge received, and the failure text, which is nullptr on
 * success. ScriptedJudge answers from fields that the case copies in, and it logs every move, skip
 * and declaration as a short string. Whether the turn passes after a skip is what separates a
 * retried step from a refused one.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "chess/ApplyMoveRecord.h"
#include "tests/core/ScriptedGame.h"

namespace {

// A judge whose answers are scripted and whose calls are written down, so each branch of applying
// a record (retry after a skip, refusals, the special records) shows as the calls it makes.
class ScriptedJudge : public CheckersGameJudge {
public:
    using CheckersGameJudge::CheckersGameJudge;
    using CheckersGameJudge::DeclareSurrender;

    // The call is logged before the answer is taken, so a refused step still appears in the list.
    // Each call uses up one scripted answer.
    bool PerformMoveFrom(BoardPosition from, BoardPosition to) override {
        calls.push_back("move " + SquareName(from) + SquareName(to));
        if (steps.empty()) return false;
        const bool done = steps.front();
        steps.pop_front();
        return done;
    }
    bool CanSkipMove(int) override { return canSkip; }
    bool SkipMove(int side) override {
        calls.push_back("skip " + std::to_string(side));
        // When set, a skip hands the turn to the opponent (side 0 gives 1). The peer cases use
        // this to show that a step is retried only while the turn stays with the same side.
        if (skipPassesTurn) setTurnCheckerType(1 - side);
        // A skip succeeds exactly when CanSkipMove would allow it, so one flag controls both.
        return canSkip;
    }
    void DeclareWithdraw() override { calls.push_back("draw"); }
    void DeclareSurrender() override { calls.push_back("surrender"); }
    // The two overloads log different words, so the cases can tell a surrender the judge places
    // itself from one given an explicit side.
    void DeclareSurrender(int side) override { calls.push_back("surrender " + std::to_string(side)); }

    std::deque<bool> steps;  // what each step answers, in turn; none left is a failure
    bool canSkip = false;
    bool skipPassesTurn = false;
    std::vector<std::string> calls;
};

struct Case {
    const char* name;
    const char* record;
    // Empty for a record made on this device. A set value also limits which side the record may
    // move.
    std::optional<int> onlySide;  // set: a record of the other device
    std::optional<int> surrenderSide;
    std::deque<bool> steps;
    bool canSkip = false;
    bool skipPassesTurn = false;
    bool over = false;
    std::vector<std::string> calls;
    const char* failure = nullptr;
    int turn = -1;  // the side to move; by default the record's, or the other device's
};

TEST(ApplyMoveRecord, EachKindOfRecordMakesTheCallsItsRulesAllow) {
    // Shared by every case whose step fails and cannot be saved by a skip.
    const char* failed = "Judge perform move failed";
    const Case cases[] = {
        {"own step", "W[e2>e4]", {}, {}, {true}, false, false, false, {"move e2e4"}},
        {"own step retried after a skip", "W[e2>e4]", {}, {}, {false, true}, true, true, false,
         {"move e2e4", "skip 0", "move e2e4"}},
        {"own step that no skip can help", "W[e2>e4]", {}, {}, {false}, false, false, false, {"move e2e4"}, failed},
        {"own skip", "W[e2-e2]", {}, {}, {}, true, true, false, {"skip 0"}},
        {"peer step retried while the turn stays", "B[e7>e5]", 1, {}, {false, true}, true, false, false,
         {"move e7e5", "skip 1", "move e7e5"}},
        {"peer step never retried for the other side", "B[e7>e5]", 1, {}, {false, true}, true, true, false,
         {"move e7e5", "skip 1"}, failed},
        {"peer skip is not retried as a step", "B[e7-e7]", 1, {}, {}, false, false, false, {"skip 1"}, failed},
        {"peer record of the local side", "W[e2>e4]", 1, {}, {true}, false, false, false, {},
         "Move for the local player's side refused"},
        {"peer record out of turn", "B[e7>e5]", 1, {}, {true}, false, false, false, {},
         "Move for the local player's side refused", 0},
        {"peer record after the end", "B[e7>e5]", 1, {}, {true}, false, false, true, {},
         "Record after the end of the game refused"},
        {"draw", "B[a8=a8]", {}, {}, {}, false, false, false, {"draw"}},
        {"surrender for the judge to place", "W[a1.a1]", {}, {}, {}, false, false, false, {"surrender"}},
        {"surrender for a named side", "B[a8.a8]", 1, 1, {}, false, false, false, {"surrender 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = TestBoard::create();
        auto judge = std::make_shared<ScriptedJudge>(board, std::make_shared<ScriptedRules>(board),
                                                     std::make_shared<CheckersPlayer>(),
                                                     std::make_shared<CheckersPlayer>());
        judge->attachPlayers();
        // Side 0 begins, so a case that needs another side to move sets the turn below.
        judge->BeginGameWithFirstPlayerCheckerType(0, true, 0);
        const auto record = MoveRecord::parse(c.record);
        ASSERT_TRUE(record);
        // The side to move defaults to onlySide, or else the record's own side. For "peer record
        // out of turn", turn is 0 while the record is B with onlySide 1, so it is refused before
        // any call.
        judge->setTurnCheckerType(c.turn >= 0 ? c.turn : c.onlySide.value_or(record->side));
        // Marking the game over must make a peer record be refused without touching the judge.
        if (c.over) judge->setStatus(StatusOver);
        judge->steps = c.steps;
        judge->canSkip = c.canSkip;
        judge->skipPassesTurn = c.skipPassesTurn;

        const char* failure = ApplyMoveRecord(*judge, *record, RecordRules{c.onlySide, c.surrenderSide});
        EXPECT_EQ(judge->calls, c.calls);
        // EXPECT_STREQ treats two nullptrs as equal, so cases that leave failure unset expect
        // success.
        EXPECT_STREQ(failure, c.failure);
    }
}

}  // namespace
