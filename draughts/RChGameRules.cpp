/*
 * Applies the Russian draughts rules to a board. It generates steps for a side or for one cell,
 * makes and undoes single steps and routed moves, expands a capture into all of its chains, and
 * judges results and draw offers. Generation returns captures only when any exist.
 * GetPossibleRoutedBeatMoves makes each capture on the real board, recurses into the continuations
 * MakeSingleMove returns, and undoes the capture afterwards. Each call therefore leaves the board
 * as it found it, and the route lists share step objects.
 */
#include "draughts/RChGameRules.h"

#include <cstdint>

#include "core/CheckersBoardData.h"
#include "core/CheckersGameHistory.h"
#include "draughts/RChPositionState.h"

namespace {
// One diagonal step: dx and dy are each -1 or +1.
struct Direction {
    int dx;
    int dy;
};
// Generation orders; they decide which of equally good turns the computer plays.
constexpr Direction kManCaptureDirections[] = {{-1, -1}, {+1, -1}, {-1, +1}, {+1, +1}};
constexpr Direction kKingCaptureDirections[] = {{-1, +1}, {-1, -1}, {+1, +1}, {+1, -1}};
constexpr Direction kKingSlideDirections[] = {{+1, -1}, {-1, +1}, {-1, -1}, {+1, +1}};

// The thresholds compare against counts of history records.
constexpr size_t kDrawRecordCount = 500;
constexpr size_t kSuggestDrawRecordCount = 240;
constexpr size_t kQuietRecordsForDrawOffer = 40;

// The result may lie off the board; the loops below rely on CellAt giving no cell there, which
// ends them.
BoardPosition offset(BoardPosition p, int dx, int dy) { return MakeBoardPosition(p.HorPos + dx, p.VerPos + dy); }

// True for a direction that IsInverseOrientation reports as reversing the previous step, so a
// chain does not turn straight back.
bool isAgainst(CheckerMoveOrientation o, Direction d) {
    return CheckerMove::IsInverseOrientation(o, static_cast<int16_t>(d.dx), static_cast<int16_t>(d.dy));
}

bool isStep(const std::shared_ptr<CheckerMove>& move) {
    return move && (move->Type() == MoveTypeMove || move->Type() == MoveTypeCapture);
}
}  // namespace

RChGameRules::RChGameRules(std::shared_ptr<CheckersBoardData> board) : CheckersGameRules(std::move(board)) {
    // Captures are compulsory unless setForcedCapture later turns them off.
    setForcedCapture(true);
}

std::shared_ptr<RChGameRules> RChGameRules::create(std::shared_ptr<CheckersBoardData> board) {
    if (!board) return nullptr;
    return std::make_shared<RChGameRules>(std::move(board));
}

// --- Generation ---

CheckersGameRules::OptionalMoves RChGameRules::GetPossibleMovesForCheckerType(
    int side, const std::shared_ptr<CheckersBoardCell>& cell, CheckerMoveOrientation orientation) {
    // Captures and simple steps are gathered apart, and only one of the two lists is returned, so
    // a single capture anywhere makes capturing compulsory.
    MoveList captures;
    MoveList simples;
    const auto& board = data();
    // Without a board, the result is an empty list rather than no list.
    if (!board) return captures;
    // A default orientation means the start of a turn. A chain continuation has an orientation
    // set, so it never yields simple steps.
    const bool freshTurn = orientation == CheckerMoveOrientation{};

    const auto visit = [&](const CheckersBoardCell& c) {
        const auto& piece = c.Checker();
        if (!piece || piece->CheckerType() != side) return;
        if (piece->IsQueen()) {
            for (const Direction d : kKingCaptureDirections) {
                if (isAgainst(orientation, d)) continue;
                MoveList landings = GetPossibleQueenBeatMoves(side, c, d.dx, d.dy);
                captures.insert(captures.end(), landings.begin(), landings.end());
            }
            // Slides are gathered only while no capture has been found. Simple steps gathered
            // before the first capture are dropped at the end.
            if (freshTurn && captures.empty()) {
                for (const Direction d : kKingSlideDirections) GetPossibleQueenSimpleMoves(simples, c, d.dx, d.dy);
            }
            return;
        }
        // Men capture in all four directions, backwards included, but step only forwards.
        AddToArray(captures, c, side, orientation);
        if (freshTurn && captures.empty()) {
            // Forward is the piece's row direction, for example +1 (towards row 7) for a man of
            // side 1.
            const int forward = piece->CheckerOrientation();
            for (const int dx : {-1, +1}) {
                const BoardPosition to = offset(c.Position(), dx, forward);
                const CheckersBoardCell* target = board->CellAt(to);
                if (target && !target->Checker())
                    simples.push_back(std::make_shared<CheckerMove>(board, c.Position(), to, MoveTypeMove));
            }
        }
    };

    // A given cell restricts generation to that piece, as when a chain continues. Otherwise cells
    // are visited in CellList order, which sets the order of the moves.
    if (cell) {
        visit(*cell);
    } else {
        for (const auto& c : board->CellList()) {
            if (c) visit(*c);
        }
    }
    return captures.empty() ? simples : captures;
}

// Example: a man at (2,2) capturing towards (+1,+1) checks that (3,3) holds an opposing piece and
// that (4,4) exists and is empty.
std::shared_ptr<CheckerMove> RChGameRules::CheckPossibleCheckerBeatMove(int side, BoardPosition from,
                                                                        BoardPosition beat, BoardPosition to) {
    const auto& board = data();
    const CheckersBoardCell* landing = board->CellAt(to);
    const CheckersBoardCell* jumped = board->CellAt(beat);
    if (!landing || landing->Checker() || !jumped) return nullptr;
    const auto& victim = jumped->Checker();
    if (!victim || victim->CheckerType() == side) return nullptr;
    return std::make_shared<CheckerMove>(board, from, to, MoveTypeCapture, beat);
}

void RChGameRules::AddToArray(MoveList& moves, const CheckersBoardCell& cell, int side,
                              CheckerMoveOrientation orientation) {
    const BoardPosition from = cell.Position();
    for (const Direction d : kManCaptureDirections) {
        if (isAgainst(orientation, d)) continue;
        if (auto capture = CheckPossibleCheckerBeatMove(side, from, offset(from, d.dx, d.dy),
                                                        offset(from, 2 * d.dx, 2 * d.dy)))
            moves.push_back(std::move(capture));
    }
}

// Walks the ray: empty squares before the first piece are skipped, the queen's own piece ends the
// walk, and the first opposing piece becomes the captured one. Each empty square after it is a
// landing, until the next piece. Example: from (0,0) along (+1,+1), with (1,1) empty, an opponent
// on (2,2), (3,3) and (4,4) empty and an own piece on (5,5), the landings are (3,3) and (4,4).
CheckersGameRules::MoveList RChGameRules::GetPossibleQueenOrientedBeatMoves(int side,
                                                                            const CheckersBoardCell& fromCell,
                                                                            int x, int y) {
    MoveList landings;
    const auto& board = data();
    const BoardPosition from = fromCell.Position();
    BoardPosition beat = NoPosition;
    for (BoardPosition p = offset(from, x, y); const CheckersBoardCell* cell = board->CellAt(p); p = offset(p, x, y)) {
        if (const auto& piece = cell->Checker()) {
            if (beat != NoPosition || piece->CheckerType() == side) break;
            beat = p;
        } else if (beat != NoPosition) {
            landings.push_back(std::make_shared<CheckerMove>(board, from, p, MoveTypeCapture, beat));
        }
    }
    return landings;
}

bool RChGameRules::canQueenCaptureFrom(int side, BoardPosition from, int dx, int dy) const {
    const auto& board = data();
    bool jumped = false;
    // The same walk as above, but it stops at the first landing found.
    for (BoardPosition p = offset(from, dx, dy); const CheckersBoardCell* cell = board->CellAt(p); p = offset(p, dx, dy)) {
        const auto& piece = cell->Checker();
        if (!piece) {
            if (jumped) return true;
            continue;
        }
        if (jumped || piece->CheckerType() == side) return false;
        jumped = true;
    }
    return false;
}

// When the chain can go on from some landing, only those landings are returned; when it can go on
// from none, every landing is returned. Continuation is tested with the captured piece still on
// the board, since nothing has been made yet.
CheckersGameRules::MoveList RChGameRules::GetPossibleQueenBeatMoves(int side, const CheckersBoardCell& fromCell,
                                                                    int xTrans, int yTrans) {
    MoveList landings = GetPossibleQueenOrientedBeatMoves(side, fromCell, xTrans, yTrans);
    MoveList goingOn;
    const CheckerMoveOrientation travel{static_cast<int16_t>(xTrans), static_cast<int16_t>(yTrans)};
    for (const auto& landing : landings) {
        for (const Direction d : kKingCaptureDirections) {
            // The reverse of the direction just travelled is skipped; the same direction is tested
            // again.
            if (isAgainst(travel, d)) continue;
            if (canQueenCaptureFrom(side, landing->ToPos(), d.dx, d.dy)) {
                goingOn.push_back(landing);
                break;
            }
        }
    }
    return goingOn.empty() ? landings : goingOn;
}

void RChGameRules::GetPossibleQueenSimpleMoves(MoveList& moves, const CheckersBoardCell& cell, int xToTranslate,
                                               int yToTranslate) {
    const auto& board = data();
    const BoardPosition from = cell.Position();
    // Slides one square at a time until a piece or the board's edge.
    for (BoardPosition p = offset(from, xToTranslate, yToTranslate); const CheckersBoardCell* target = board->CellAt(p);
         p = offset(p, xToTranslate, yToTranslate)) {
        if (target->Checker()) break;
        moves.push_back(std::make_shared<CheckerMove>(board, from, p, MoveTypeMove));
    }
}

// --- Making and undoing ---

CheckersGameRules::OptionalMoves RChGameRules::MakeSingleMove(const std::shared_ptr<CheckerMove>& move) {
    // The public form always asks for the chain's continuations.
    return MakeSingleMove(move, true);
}

CheckersGameRules::OptionalMoves RChGameRules::MakeSingleMove(const std::shared_ptr<CheckerMove>& move,
                                                              bool genNextMoves) {
    if (!isStep(move)) return std::nullopt;
    const auto& board = data();
    CheckersBoardCell* from = board->CellAt(move->FromPos());
    CheckersBoardCell* to = board->CellAt(move->ToPos());
    // A record that does not fit the board changes nothing rather than losing a piece.
    if (!from || !to || !from->Checker() || to->Checker()) return std::nullopt;
    // The piece object itself moves, so the same pointer ends up on the target square.
    const std::shared_ptr<Checker> piece = from->Checker();
    to->setChecker(piece);
    from->RemoveChecker();
    const bool capture = move->Type() == MoveTypeCapture;
    if (capture) {
        if (CheckersBoardCell* jumped = board->CellAt(move->BeatPos())) jumped->RemoveChecker();
    }
    // A promotion is recorded in the move and applied once the piece stands on its target square.
    if (move->WasUpgraded()) to->UpgradeChecker();
    // Returns no list after a simple step, when continuations are not wanted, or when none exist.
    // Otherwise it returns the captures from the landing cell, oriented by this step.
    if (!capture || !genNextMoves) return std::nullopt;
    OptionalMoves next = GetPossibleMovesForCheckerType(
        piece->CheckerType(), board->GetCellAtX(move->ToPos().HorPos, move->ToPos().VerPos),
        CheckerMove::MakeCheckerMoveOrientation(move.get()));
    if (!next || next->empty()) return std::nullopt;
    return next;
}

void RChGameRules::UndoMove(const std::shared_ptr<CheckerMove>& move) {
    if (!isStep(move)) return;
    const auto& board = data();
    CheckersBoardCell* from = board->CellAt(move->FromPos());
    CheckersBoardCell* to = board->CellAt(move->ToPos());
    // Undoing reverses MakeSingleMove's steps, so the steps of a chain must be undone from the
    // last to the first.
    if (!from || !to || !to->Checker()) return;
    from->setChecker(to->Checker());
    to->RemoveChecker();
    if (move->WasUpgraded()) from->DowngradeChecker();
    if (move->Type() == MoveTypeCapture) {
        // The captured piece comes back from the record's BeatChecker.
        if (CheckersBoardCell* jumped = board->CellAt(move->BeatPos())) jumped->AddChecker(move->BeatChecker());
    }
}

void RChGameRules::MakeRoutedMove(const std::shared_ptr<CheckerRoutedMove>& route) {
    if (!route) return;
    // Continuations are not generated here, and a step that does not fit the board is left out
    // while the following steps are still tried.
    for (const auto& step : route->list()) MakeSingleMove(step, false);
}

// --- Routed moves ---

std::optional<CheckersGameRules::RoutedMoveList> RChGameRules::GetPossibleRoutedMoves(int side) {
    // A capture expands into all of its chains and their prefixes; WholeTurns later drops the
    // prefixes.
    RoutedMoveList routes;
    const OptionalMoves steps = GetPossibleMovesForCheckerType(side);
    if (!steps) return routes;
    for (const auto& step : *steps) {
        if (step->Type() == MoveTypeCapture) {
            RoutedMoveList chains = GetPossibleRoutedBeatMoves(step);
            routes.insert(routes.end(), chains.begin(), chains.end());
        } else {
            routes.push_back(std::make_shared<CheckerRoutedMove>(step));
        }
    }
    return routes;
}

// Example: when A can go on with B or C, and B with D, the result is [A,B,D], [A,B], [A,C], [A].
// Every route starts with this same move object, which is undone before returning.
CheckersGameRules::RoutedMoveList RChGameRules::GetPossibleRoutedBeatMoves(const std::shared_ptr<CheckerMove>& move) {
    RoutedMoveList routes;
    const OptionalMoves next = MakeSingleMove(move);
    if (next) {
        for (const auto& step : *next) {
            for (const auto& tail : GetPossibleRoutedBeatMoves(step)) {
                auto route = std::make_shared<CheckerRoutedMove>(move);
                route->list().insert(route->list().end(), tail->list().begin(), tail->list().end());
                routes.push_back(std::move(route));
            }
        }
    }
    routes.push_back(std::make_shared<CheckerRoutedMove>(move));
    UndoMove(move);
    return routes;
}

// --- Results ---

int RChGameRules::CheckGameResultWithPossibleMoves(const OptionalMoves& moves, int side,
                                                   const std::shared_ptr<CheckersGameHistory>& history) {
    // A side with no move loses: when CheckerTypeBlack cannot move, white has won.
    if (!moves || moves->empty()) return side == CheckerTypeBlack ? ResultWhiteWon : ResultBlackWon;
    const auto& first = moves->front();
    // A draw needs a history longer than kDrawRecordCount and a first move that is not a capture.
    // Generation returns captures first and alone, so a draw is never declared while a capture is
    // available.
    if (history && first && first->Type() != MoveTypeCapture && history->Count() > kDrawRecordCount) return ResultDraw;
    return ResultNone;
}

bool RChGameRules::CheckSuggestWithdrawWithPossibleMoves(const OptionalMoves& moves, int side,
                                                         const std::shared_ptr<CheckersGameHistory>& history) {
    (void)moves, (void)side;
    if (!history) return false;
    const MoveList records = history->Moves();
    if (records.size() <= kSuggestDrawRecordCount) return false;
    // The count already exceeds kSuggestDrawRecordCount, which is larger than
    // kQuietRecordsForDrawOffer, so the start index cannot underflow. Any beaten piece among those
    // last records blocks the offer.
    for (size_t i = records.size() - kQuietRecordsForDrawOffer; i < records.size(); ++i) {
        if (records[i] && records[i]->BeatChecker()) return false;
    }
    return true;
}

int RChGameRules::GetPredictedGameResult() {
    // Without a board, the prediction is a draw.
    if (!data()) return ResultDraw;
    RChPositionState position(*data());
    // In 64 bits: a decisive value less the opponent's lies beyond the 32-bit range.
    const int64_t white = position.GetValue(CheckerTypeWhite);
    const int64_t black = position.GetValue(CheckerTypeBlack);
    const int64_t balance = white - black;
    // Whichever side's position value is higher is predicted to win; equal values give a draw.
    if (balance > 0) return ResultWhiteWon;
    if (balance < 0) return ResultBlackWon;
    return ResultDraw;
}
