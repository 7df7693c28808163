/*
 * Makes the chess versions of the game's parts. BoardGameFactory::current returns a single
 * ChessGameFactory, which creates a chess board, a chess judge over two players, and an auto
 * player whose brain is a ChessBrain at startBrainLevel.
 */
#include "chess/ChessGameFactory.h"

#include "chess/ChessBrain.h"
#include "chess/ChessGameJudge.h"
#include "core/CheckersAutoPlayer.h"
#include "core/ChessBoardData.h"

std::shared_ptr<BoardGameFactory> BoardGameFactory::current() {
    // The function-local static is built on the first call, once even when first calls run
    // concurrently, and every later call returns the same factory.
    static const std::shared_ptr<BoardGameFactory> factory = std::make_shared<ChessGameFactory>();
    return factory;
}

std::shared_ptr<CheckersBoardData> ChessGameFactory::createBoardData() {
    return ChessBoardData::create();
}

std::shared_ptr<CheckersGameJudge> ChessGameFactory::createGameJudgeForBoard(
    const std::shared_ptr<CheckersBoardData>& board, const std::shared_ptr<CheckersPlayer>& firstPlayer,
    const std::shared_ptr<CheckersPlayer>& secondPlayer) {
    return ChessGameJudge::create(board, firstPlayer, secondPlayer);
}

std::shared_ptr<CheckersAutoPlayer> ChessGameFactory::createAutoPlayer() {
    return CheckersAutoPlayer::create(std::make_shared<ChessBrain>(startBrainLevel()));
}
