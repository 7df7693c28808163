#include "chess/ApplyMoveRecord.h"

#include "chess/ChessGameJudge.h"
#include "core/CheckersGameJudge.h"
#include "platform/foundation/Log.h"

const char* ApplyMoveRecord(CheckersGameJudge& judge, const MoveRecord& record, const RecordRules& rules) {
    const bool strict = rules.onlySide.has_value();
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
    if (strict && (record.side != (*rules.onlySide != 0 ? CheckerTypeBlack : CheckerTypeWhite) ||
                   judge.TurnCheckerType() != *rules.onlySide))
        return "Move for the local player's side refused";
    auto* chess = dynamic_cast<ChessGameJudge*>(&judge);
    if (record.promotion != 0 && chess) chess->setUpgradeFigureType(record.promotion);
    const int side = rules.onlySide.value_or(judge.TurnCheckerType());
    const bool skip = record.type == MoveTypeSkip;
    bool done = skip ? judge.SkipMove(side) : judge.PerformMoveFrom(record.from, record.to);
    if (!done && !(strict && skip) && judge.CanSkipMove(side)) {
        platform::Log("Skipping move");
        judge.SkipMove(side);
        // A record of another device never becomes a move of the side that did not send it.
        done = (!strict || judge.TurnCheckerType() == side) && judge.PerformMoveFrom(record.from, record.to);
    }
    return done ? nullptr : "Judge perform move failed";
}
