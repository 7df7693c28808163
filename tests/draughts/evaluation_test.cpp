// The draughts position value: counts, weights, the decisive values and the random terms, with the
// random source fixed by the test.
#include <gtest/gtest.h>

#include <deque>

#include "draughts/RChGameRules.h"
#include "draughts/RChPositionState.h"
#include "tests/draughts/DraughtsTestSupport.h"

using namespace draughtstest;

namespace {

class EvaluationTest : public DraughtsTest {
protected:
    // The draws answer these values in order, then 0.
    void drawsAnswer(std::deque<int> values) {
        // The deque is copied into the mutable lambda, so each draw pops from the hook's own copy.
        // Every call installs a new hook. For example, {5, 2} answers 5, then 2, then 0 for every
        // draw after that.
        platform::Random::setHook([values]() mutable {
            if (values.empty()) return 0;
            const int v = values.front();
            values.pop_front();
            return v;
        });
    }
};

TEST_F(EvaluationTest, StandardSetUpIsEven) {
    const auto board = ClassicCheckersBoardData::create();
    const RChPositionState position(*board);
    for (const int side : {0, 1}) {
        const auto& state = position.GetPlayerState(side);
        EXPECT_EQ(state.TotalCheckers(), 12);
        EXPECT_EQ(state.TotalQueens(), 0);
        EXPECT_EQ(state.TotalPosScores(), 40);
        // The expectations fit 1024 per man plus 8 per point of square value: 12 * 1024 + 40 * 8 =
        // 12608. Both sides score alike, so the difference is 0.
        EXPECT_EQ(state.GetValue(false), 12608);
        EXPECT_EQ(position.GetValue(side), 0);
    }
    // Both GetValue(true) and GetValue(false) add the draw taken modulo 8 here. A draw of 7 gives
    // 12608 + 7, and 15 % 8 is also 7.
    randomValue = 7;
    EXPECT_EQ(position.WhitesState().GetValue(true), 12615);
    randomValue = 15;  // taken modulo 8
    EXPECT_EQ(position.WhitesState().GetValue(false), 12615);
    // Side 5 yields the whites' state, so a side other than 1 is not rejected here.
    EXPECT_EQ(&position.GetPlayerState(5), &position.WhitesState());
    EXPECT_EQ(&position.GetPlayerState(1), &position.BlacksState());
}

TEST_F(EvaluationTest, WeightsAndRandomTerms) {
    // a5 (square value 4) against d4 (square value 1).
    const auto men = boardFrom({"........", "........", "........", "w.......", "...b....", "........", "........",
                                "........"});
    const RChPositionState position(*men);
    drawsAnswer({5, 2});
    // The side asked for takes the first draw. For side 0, white gets 1024 + 4 * 8 + 5 and black
    // gets 1024 + 1 * 8 + 2. For side 1 the roles swap, but the draws come in the same order.
    EXPECT_EQ(position.GetValue(0), (1056 + 5) - (1032 + 2));
    drawsAnswer({5, 2});
    EXPECT_EQ(position.GetValue(1), (1032 + 5) - (1056 + 2));

    // A king is worth 17408 wherever it stands; its square adds nothing.
    const auto kings = boardFrom({"........", "........", "........", "W.......", "...B....", "........", "........",
                                  "........"});
    const RChPositionState kingPosition(*kings);
    // The hook set above is spent, so every draw is now 0 and the king's value is exactly 17 *
    // 1024. The two equal kings cancel to 0.
    EXPECT_EQ(kingPosition.WhitesState().GetValue(), 17408);
    EXPECT_EQ(kingPosition.WhitesState().TotalPosScores(), 0);
    EXPECT_EQ(kingPosition.GetValue(0), 0);
}

TEST_F(EvaluationTest, DecisiveValues) {
    const auto onlyWhite = boardFrom({"........", "........", "........", "w.......", "........", "........",
                                      "........", "........"});
    const RChPositionState position(*onlyWhite);
    randomValue = 13;  // 3 modulo 10
    // With one side out of pieces the values sit near the int limits. The side with pieces gets
    // 2147483646 minus the draw modulo 10, and the side without gets that draw minus 2147483647.
    EXPECT_EQ(position.GetValue(0), 2147483646 - 3);
    EXPECT_EQ(position.GetValue(1), 3 - 2147483647);

    const auto empty = ClassicCheckersBoardData::createWithDataString(std::string(64, '.'));
    drawsAnswer({6, 1});
    // With neither side holding pieces, the value is the first draw minus the second: 6 - 1 = 5.
    EXPECT_EQ(RChPositionState(*empty).GetValue(0), 5);
}

TEST_F(EvaluationTest, PredictedResult) {
    struct Case {
        const char* name;
        std::vector<const char*> rows;
        int expected;
    };
    const std::vector<Case> cases = {
        {"white alone wins", {"........", "........", "........", "w.......", "........", "........", "........", "........"},
         ResultWhiteWon},
        {"black alone wins", {"........", "........", "........", "b.......", "........", "........", "........", "........"},
         ResultBlackWon},
        {"more material wins", {"........", "........", "........", "b.b.....", "........", "w.......", "........", "........"},
         ResultBlackWon},
        {"a king beats men", {"........", "........", "........", "b.b.b...", "........", "W.......", "........", "........"},
         ResultWhiteWon},
        {"mirror positions are even", {"........", "b.......", "........", "........", "........", "........", ".......w", "........"},
         ResultDraw},
    };
    // The rows join top to bottom into the 64-character board text. Each case's name is streamed
    // with its check, so a failure names the case.
    for (const auto& c : cases) {
        std::string text;
        for (const char* row : c.rows) text += row;
        RChGameRules rules(ClassicCheckersBoardData::createWithDataString(text));
        EXPECT_EQ(rules.GetPredictedGameResult(), c.expected) << c.name;
    }
}

}  // namespace
