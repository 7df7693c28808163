#pragma once
// Boards drawn as eight rows of text (row 0, the top, first; "b"/"B" side 1, "w"/"W" side 0),
// step lists as sorted texts, and a fixture that fixes the clock and the random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/CheckersGameRules.h"
#include "core/CheckersPlayer.h"
#include "draughts/ClassicCheckersBoardData.h"
#include "draughts/RChAutoPlayerBrain.h"
#include "draughts/RChGameJudge.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Random.h"

namespace draughtstest {

inline std::shared_ptr<ClassicCheckersBoardData> boardFrom(std::initializer_list<const char*> rows) {
    std::string text;
    for (const char* row : rows) text += row;
    auto board = ClassicCheckersBoardData::createWithDataString(text);
    EXPECT_TRUE(board) << text;
    return board;
}

// "c3xe5" for a capture, "c3>d4" for a simple step.
inline std::string stepText(const std::shared_ptr<CheckerMove>& move) {
    return BoardPositionToString(move->FromPos()) + CheckerMove::TagForType(move->Type()) +
           BoardPositionToString(move->ToPos());
}

inline std::vector<std::string> sortedSteps(const CheckersGameRules::OptionalMoves& moves) {
    std::vector<std::string> texts;
    if (moves) {
        for (const auto& move : *moves) texts.push_back(stepText(move));
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// "b2xd4 d4xf6" for a chain.
inline std::string routeText(const std::shared_ptr<CheckerRoutedMove>& route) {
    std::string text;
    for (const auto& step : route->list()) {
        if (!text.empty()) text += ' ';
        text += stepText(step);
    }
    return text;
}

inline std::vector<std::string> routeTexts(const CheckersGameRules::RoutedMoveList& routes) {
    std::vector<std::string> texts;
    for (const auto& route : routes) texts.push_back(routeText(route));
    return texts;
}

// A random board text: each dark square holds a piece with chance 1/`sparsity`, men three times as
// often as kings.
inline std::string randomBoardText(std::mt19937& random, unsigned sparsity) {
    static constexpr char pieces[] = {'w', 'w', 'w', 'b', 'b', 'b', 'W', 'B'};
    std::string text(64, '.');
    for (int i = 0; i < 64; ++i) {
        if (ClassicCheckersBoardData::IsDarkSquare(i % 8, i / 8) && random() % sparsity == 0) text[i] = pieces[random() % 8];
    }
    return text;
}

inline BoardPosition square(const char* name) { return MakeBoardPosition(name[0] - 'a', '8' - name[1]); }

// Side 0 chooses between the chain b2-d4-f6-d8 (crowned on d8) and the single capture a5xc7.
inline std::shared_ptr<ClassicCheckersBoardData> chainOrSingle() {
    return boardFrom({
        ".......b",
        "....b...",
        ".b......",
        "w...b...",
        "........",
        "..b.....",
        ".w.....w",
        "........",
    });
}

// A judge over two plain players, side `toMove` to move; the brain works for that side's player
// and is run by the test itself.
struct BrainGame {
    BrainGame(std::shared_ptr<ClassicCheckersBoardData> b, int toMove,
              std::shared_ptr<RChAutoPlayerBrain> withBrain = std::make_shared<RChAutoPlayerBrain>(3))
        : board(std::move(b)), brain(std::move(withBrain)) {
        judge = RChGameJudge::create(board, first, second);
        judge->BeginGameWithFirstPlayerCheckerType(0, toMove == 0, 0);
        brain->setPlayer(toMove == 0 ? first : second);
    }
    std::shared_ptr<ClassicCheckersBoardData> board;
    std::shared_ptr<CheckersPlayer> first = std::make_shared<CheckersPlayer>();
    std::shared_ptr<CheckersPlayer> second = std::make_shared<CheckersPlayer>();
    std::shared_ptr<RChGameJudge> judge;
    std::shared_ptr<RChAutoPlayerBrain> brain;
};

// Virtual time; every random draw answers `randomValue` until a test changes the hook.
class DraughtsTest : public ::testing::Test {
protected:
    DraughtsTest() { platform::Random::setHook([this] { return randomValue; }); }
    ~DraughtsTest() override { platform::Random::setHook(nullptr); }

    platform::ScopedVirtualClock clock;
    int randomValue = 0;
};

}  // namespace draughtstest
