/*
 * Builds the chess judge around chess rules on the same board, resets that board to a starting
 * position under the judge's lock before each game, and forwards promotion choices and check tests
 * to the rules. create() constructs the judge and only then attaches its players.
 * BeginGameWithFirstPlayerCheckerType prepares the board first and then hands over to the base
 * start of a game.
 */
#include "chess/ChessGameJudge.h"

#include <mutex>

#include "core/ChessBoardData.h"

ChessGameJudge::ChessGameJudge(std::shared_ptr<CheckersBoardData> board, std::shared_ptr<CheckersPlayer> firstPlayer,
                               std::shared_ptr<CheckersPlayer> secondPlayer)
    : CheckersGameJudge(board, std::move(firstPlayer), std::move(secondPlayer)) {
    // The base judge receives its copy of the board before the board is moved into the rules, so
    // the judge and the rules share one board.
    setRules(std::make_shared<ChessGameRules>(std::move(board)));
}

std::shared_ptr<ChessGameJudge> ChessGameJudge::create(std::shared_ptr<CheckersBoardData> board,
                                                       std::shared_ptr<CheckersPlayer> firstPlayer,
                                                       std::shared_ptr<CheckersPlayer> secondPlayer) {
    auto judge = std::make_shared<ChessGameJudge>(std::move(board), std::move(firstPlayer), std::move(secondPlayer));
    judge->attachPlayers();
    return judge;
}

void ChessGameJudge::BeginGameWithFirstPlayerCheckerType(int firstPlayerType, bool beginByFirstPlayer,
                                                         double initialDuration, double initialDuration1,
                                                         double initialDuration2) {
    // A board that is not a chess board is left as it is, and only the base start runs.
    if (const auto board = std::dynamic_pointer_cast<ChessBoardData>(data())) {
        // The screen may already draw this board: it is set up under the lock its readers take.
        std::lock_guard lock(stateMutex());
        board->applyFen(beginByFirstPlayer ? kChessStartFen : kChessTurnedStartFen);
        // The turned flag is read later when engine squares become model squares, so it must match
        // the position just written.
        board->setSwapped(!beginByFirstPlayer);
    }
    // The base start runs after the lock is released, once the board is set up.
    CheckersGameJudge::BeginGameWithFirstPlayerCheckerType(firstPlayerType, beginByFirstPlayer, initialDuration,
                                                           initialDuration1, initialDuration2);
}

std::shared_ptr<ChessGameRules> ChessGameJudge::chessRules() const {
    return std::dynamic_pointer_cast<ChessGameRules>(Rules());
}

void ChessGameJudge::setUpgradeFigureType(int type) {
    // Nothing is kept when the rules are not chess rules.
    if (const auto rules = chessRules()) rules->setUpgradeFigureType(type);
}

bool ChessGameJudge::isCheck() {
    // The board is read under the judge's lock, so no step can be applied to it meanwhile.
    std::lock_guard lock(stateMutex());
    const auto rules = chessRules();
    return rules && rules->isCheck();
}
