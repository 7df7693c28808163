/*
 * Applies one MoveRecord to a judge: draw and surrender records become declarations, skip records
 * become a skip, and step records become a move. A step goes through PerformMove with a prepared
 * ChessFigureMove when it carries a promotion for a chess judge, and through PerformMoveFrom
 * otherwise. With RecordRules::onlySide set, records after the end, of another side or out of turn
 * are refused before the judge is touched. A failed skip or step may be followed by a skip of the
 * turn and one retry of the step.
 */
#include "chess/ApplyMoveRecord.h"

#include "chess/ChessGameJudge.h"
#include "core/ChessFigureMove.h"
#include "core/CheckersGameJudge.h"
#include "platform/foundation/Log.h"

const char* ApplyMoveRecord(CheckersGameJudge& judge, const MoveRecord& record, const RecordRules& rules) {
    const bool strict = rules.onlySide.has_value();
    // The end check comes before the draw and surrender cases, so in strict mode those are refused
    // too once the game is over; without onlySide they are always passed on.
    if (strict && judge.Status() != StatusPlaying) return "Record after the end of the game refused";
    if (record.type == MoveTypeDraw) {
        judge.DeclareWithdraw();
        return nullptr;
    }
    if (record.type == MoveTypeSurrender) {
        if (rules.surrenderSide) judge.DeclareSurrender(*rules.surrenderSide);
        else judge.DeclareSurrender();
        return nullptr;
    }
    // onlySide 0 maps to CheckerTypeWhite and any other value to CheckerTypeBlack. The record's
    // side must match it, and the judge's turn must equal onlySide.
    if (strict && (record.side != (*rules.onlySide != 0 ? CheckerTypeBlack : CheckerTypeWhite) ||
                   judge.TurnCheckerType() != *rules.onlySide))
        return "Move for the local player's side refused";
    // A promotion's kind goes with its step, made from the squares under the judge's lock.
    std::shared_ptr<ChessFigureMove> promotion;
    // Only a chess judge gets the promotion kind; any other judge takes the plain step, even for a
    // record with a promotion.
    if (record.promotion != 0 && dynamic_cast<ChessGameJudge*>(&judge)) {
        promotion = judge.withBoard([&](const std::shared_ptr<CheckersBoardData>& board) {
            return std::make_shared<ChessFigureMove>(board, record.from, record.to, MoveTypeMove);
        });
        promotion->setUpgradeFigureType(record.promotion);
    }
    auto step = [&] { return promotion ? judge.PerformMove(promotion) : judge.PerformMoveFrom(record.from, record.to); };
    // In strict mode the side is always onlySide; otherwise it is whichever side is to move at
    // this point.
    const int side = rules.onlySide.value_or(judge.TurnCheckerType());
    const bool skip = record.type == MoveTypeSkip;
    bool done = skip ? judge.SkipMove(side) : step();
    // Example without onlySide: a step fails, the side to move may skip, so the turn is skipped
    // and the step is tried once more. In strict mode a failed skip record is never retried.
    if (!done && !(strict && skip) && judge.CanSkipMove(side)) {
        platform::Log("Skipping move");
        judge.SkipMove(side);
        // A record of another device never becomes a move of the side that did not send it.
        done = (!strict || judge.TurnCheckerType() == side) && step();
    }
    return done ? nullptr : "Judge perform move failed";
}
