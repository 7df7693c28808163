#pragma once
// The class-level front of the chess engine: it writes a chess board as FEN text, asks the engine,
// and turns engine move words into records on that board.
//
// Every query also has a form that takes the board as an argument: it converts the answer with the
// board it was asked about and touches no shared state, so queries are reentrant and may run beside
// a search. The kept board of setBoard() is for callers that hand the board over first; it is
// guarded by one short mutex.
#include <memory>
#include <vector>

#include "core/ChessBoardData.h"
#include "core/ChessFigureMove.h"

class UCIEngine {
public:
    using MoveList = std::vector<std::shared_ptr<ChessFigureMove>>;

    UCIEngine() = delete;

    // Replaces the kept board (none clears it).
    static void setBoard(std::shared_ptr<ChessBoardData> board);
    // The kept board, or none.
    static std::shared_ptr<ChessBoardData> board();

    // Every legal move of the kept board with `side` (a model side) to move, in the engine's
    // generation order; empty without a board.
    static MoveList getLegalMoves(int side);
    static MoveList getLegalMoves(const std::shared_ptr<ChessBoardData>& board, int side);

    // Whether either king stands in check; false without a board.
    static bool isCheck();
    static bool isCheck(const std::shared_ptr<ChessBoardData>& board);

    // The record of an engine move word on the board (squares turned on a turned board); never none
    // when a board is given or kept. Its side is that of the piece standing on its from square.
    static std::shared_ptr<ChessFigureMove> moveFromInt(int move);
    static std::shared_ptr<ChessFigureMove> moveFromInt(const std::shared_ptr<ChessBoardData>& board, int move);
    // The same record for a move of `side`, made without reading the board's squares (only whether
    // the board is turned, which is fixed when its game begins).
    static std::shared_ptr<ChessFigureMove> moveFromInt(const std::shared_ptr<ChessBoardData>& board, int move,
                                                        int side);

    // The side written to move in the text of a check test: the opponent of the last record's side,
    // 0 without a history or a record. Either king counts, so it only has to make the text whole.
    static int checkSide(const ChessBoardData& board);

    // The computer's move (chess/UCIEngineSearch.cpp). initialize builds the engine's tables and
    // sets the kept depth to 3; setDepth keeps a depth for the one-argument getBestMove, which
    // searches the kept board. The board form writes that board's FEN for `side` to move, searches
    // it to `depth` and converts the answer with the same board, so a board handed over later by
    // another game cannot mix in. A position without a legal move gives the move word 0 (a1 to
    // a1), which the judge refuses. Searches run one at a time; queries never wait for them.
    static void initialize();
    static void setDepth(int depth);
    static std::shared_ptr<ChessFigureMove> getBestMove(int side);
    static std::shared_ptr<ChessFigureMove> getBestMove(const std::shared_ptr<ChessBoardData>& board, int side,
                                                        int depth);
    // The same for a position already written as `fen` from `board` with `side` to move (taken
    // while the board could not change): neither the search nor the record of its answer reads the
    // board's squares.
    static std::shared_ptr<ChessFigureMove> searchPosition(const std::shared_ptr<ChessBoardData>& board,
                                                           const std::string& fen, int side, int depth);

    // The model square of an engine square (a1 = 0), turned when the board is.
    static BoardPosition squareToPosition(int square, bool swapped);
};
