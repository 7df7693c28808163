#pragma once
// Helpers shared by the chess tests: squares by name, move strings turned for the turned board,
// and a two-player game through the chess judge that replays history strings.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chess/ChessGameJudge.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudgeDelegate.h"
#include "core/CheckersPlayer.h"
#include "core/ChessBoardData.h"
#include "core/ChessFigure.h"

namespace chesstest {

inline BoardPosition sq(const std::string& name) {
    return MakeBoardPosition(name[0] - 'a', '8' - name[1]);
}

inline std::shared_ptr<ChessFigure> figureAt(const CheckersBoardData& board, const std::string& name) {
    return std::dynamic_pointer_cast<ChessFigure>(board.CellAt(sq(name))->Checker());
}

// The name of a square turned by 180 degrees: e2 <-> d7.
inline std::string turnSquare(const std::string& name) {
    return {static_cast<char>('a' + 'h' - name[0]), static_cast<char>('1' + '8' - name[1])};
}

inline std::vector<std::string> split(const std::string& history) {
    std::istringstream in(history);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A history string as the turned board records the same chess game: sides exchanged (white is
// side 1 there) and squares turned.
inline std::string turnHistory(const std::string& history) {
    std::string out;
    for (const std::string& m : split(history)) {
        if (!out.empty()) out += ' ';
        out += std::string(1, m[0] == 'W' ? 'B' : 'W') + "[" + turnSquare(m.substr(2, 2)) + m[4] +
               turnSquare(m.substr(5, 2)) + "]";
    }
    return out;
}

inline int kindOfLetter(char c) {
    switch (c) {
        case 'q': return FigureQueen;
        case 'r': return FigureRook;
        case 'b': return FigureBishop;
        case 'n': return FigureKnight;
        default: return 0;
    }
}

struct Recorder : CheckersGameJudgeDelegate {
    void BoardGameStartDelegate(const std::shared_ptr<CheckersBoardData>&) override { ++starts; }
    void MovePerformedDelegate(const std::shared_ptr<CheckerMove>& move, const std::shared_ptr<CheckersGameHistory>&,
                               const std::shared_ptr<CheckersPlayer>&) override {
        performed.push_back(move->ToString());
    }
    void MoveUndoneDelegate(const std::shared_ptr<CheckerMove>& move, const std::shared_ptr<CheckersGameHistory>&,
                            const std::shared_ptr<CheckersPlayer>&) override {
        undone.push_back(move->ToString());
    }
    void BoardGameEndDelegate(int result) override { results.push_back(result); }

    int starts = 0;
    std::vector<std::string> performed;
    std::vector<std::string> undone;
    std::vector<int> results;
};

// Two local players; the first (side 0) begins unless `turned`, in which case the board is turned
// and the second player (side 1, white) begins.
struct ChessGame {
    explicit ChessGame(bool turned = false)
        : board(ChessBoardData::create()),
          first(std::make_shared<CheckersPlayer>()),
          second(std::make_shared<CheckersPlayer>()),
          judge(ChessGameJudge::create(board, first, second)) {
        judge->setAllDelegates(&recorder);
        judge->BeginGameWithFirstPlayerCheckerType(0, !turned, 0.0, 0.0, 0.0);
    }
    ~ChessGame() { judge->setAllDelegates(nullptr); }

    // Performs one move string the way the replay of a stored game does.
    bool play(const std::string& move) {
        if (move.size() != 8) return false;
        const int kind = kindOfLetter(move[4]);
        if (kind != 0) judge->setUpgradeFigureType(kind);
        return judge->PerformMoveFrom(sq(move.substr(2, 2)), sq(move.substr(5, 2)));
    }
    // Plays every move; the index of the first refused one, or -1.
    int playAll(const std::string& history) {
        const auto moves = split(history);
        for (size_t i = 0; i < moves.size(); ++i)
            if (!play(moves[i])) return static_cast<int>(i);
        return -1;
    }
    std::string fen() const { return board->ToFenStringWithTurn(judge->TurnCheckerType()); }
    std::string historyString() const { return judge->History()->ToString(); }

    Recorder recorder;
    std::shared_ptr<ChessBoardData> board;
    std::shared_ptr<CheckersPlayer> first;
    std::shared_ptr<CheckersPlayer> second;
    std::shared_ptr<ChessGameJudge> judge;
};

}  // namespace chesstest
