#pragma once
// The chess computer's brain: it maps the difficulty level onto a search depth (level 1 plays
// mostly random moves), waits out the minimum thinking time and hands the move to the judge. It
// runs on the thread the computer player starts for each move.
#include <memory>
#include <string>

#include "chess/UCIEngine.h"
#include "core/CheckersPlayerBrain.h"

class CheckersGameJudge;
class ChessGameJudge;

class ChessBrain : public CheckersPlayerBrain {
public:
    // What the brain asks of the engine; tests put a fake in its place.
    class Front {
    public:
        virtual ~Front() = default;
        virtual bool isCheck(const std::shared_ptr<ChessBoardData>& board);
        virtual UCIEngine::MoveList getLegalMoves(const std::shared_ptr<ChessBoardData>& board, int side);
        // Searches the position `fen`, written from `board` with `side` to move; the answer is a
        // record of `side` on `board`, made without reading its squares.
        virtual std::shared_ptr<ChessFigureMove> getBestMove(const std::shared_ptr<ChessBoardData>& board,
                                                             const std::string& fen, int side, int depth);
    };

    static constexpr int kMinLevel = 1;
    static constexpr int kMaxLevel = 8;
    // Level 1 searches at this depth when it searches at all.
    static constexpr int kLevelOneDepth = 2;

    // A brain at `level` with no judge.
    explicit ChessBrain(int level);
    // The same with the judge kept (nothing reads it).
    ChessBrain(std::shared_ptr<ChessGameJudge> judge, int level);

    void MakeMove() override;
    // Chooses the move and performs it through the player's judge.
    void MakeMoveInternal();

    std::shared_ptr<ChessGameJudge> Judge() const;
    void setJudge(std::shared_ptr<ChessGameJudge> judge);
    void setFront(std::shared_ptr<Front> front);

    // The level-1 counter shared by all brains: every fourth level-1 move (the 3rd, 7th, ...) is
    // searched. Tests start it afresh.
    static int LevelCounter();
    static void resetLevelCounterForTests();

private:
    // The move for `side` on the judge's `board`. The quick questions are asked under the judge's
    // lock; the search gets the position written under it, and its answer is made from that
    // position, so it never reads the live squares.
    std::shared_ptr<ChessFigureMove> chooseMove(const CheckersGameJudge& judge,
                                                const std::shared_ptr<ChessBoardData>& board, int side);

    mutable std::mutex brainMutex_;
    std::shared_ptr<ChessGameJudge> Judge_;
    std::shared_ptr<Front> front_;
};
