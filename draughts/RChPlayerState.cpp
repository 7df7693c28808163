/*
 * Counts one side's pieces, kings and men's square values on a draughts board and weighs them into
 * a value with a small random term. The generator is shared by the process and seeded from the
 * wall clock on the first construction, so repeated runs need not give the same values.
 */
#include "draughts/RChPlayerState.h"

#include <cstdint>
#include <mutex>

#include "core/CheckersBoardData.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Random.h"

namespace {
// The generator is seeded from the time once, when the evaluation is first used.
void seedOnFirstUse() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::Random::seed(static_cast<uint32_t>(static_cast<int64_t>(platform::Clock::current()->wallTime())));
    });
}

int draw(int modulo) { return platform::Random::next() % modulo; }
}  // namespace

const std::array<int, 64>& RChPlayerState::PosScoreTable() {
    static constexpr std::array<int, 64> table = {
        0, 4, 0, 4, 0, 4, 0, 4,  //
        4, 0, 3, 0, 3, 0, 3, 0,  //
        0, 3, 0, 2, 0, 2, 0, 4,  //
        4, 0, 2, 0, 1, 0, 3, 0,  //
        0, 3, 0, 1, 0, 2, 0, 4,  //
        4, 0, 2, 0, 2, 0, 3, 0,  //
        0, 3, 0, 3, 0, 3, 0, 4,  //
        4, 0, 4, 0, 4, 0, 4, 0,
    };
    return table;
}

// The counting constructor delegates here, so every instance seeds before any draw is taken.
RChPlayerState::RChPlayerState() { seedOnFirstUse(); }

RChPlayerState::RChPlayerState(const CheckersBoardData& board, int side, int calcMode) : RChPlayerState() {
    evaluationMove_ = calcMode;
    for (const auto& cell : board.CellList()) {
        const auto& piece = cell ? cell->Checker() : nullptr;
        if (!piece || piece->CheckerType() != side) continue;
        ++TotalCheckers_;
        // A king adds to both counts, so it weighs kPieceWeight + kKingWeight; only men add a
        // square value.
        if (piece->IsQueen()) {
            ++TotalQueens_;
        } else {
            const BoardPosition p = cell->Position();
            TotalPosScores_ += PosScoreTable()[p.VerPos * 8 + p.HorPos];
        }
    }
}

int RChPlayerState::GetValue(bool flag) const {
    (void)flag;
    // E.g. 4 pieces, one of them a king, with men's square values totalling 10: 4096 + 16384 + 80
    // = 20560, plus the random term.
    return TotalCheckers_ * kPieceWeight + TotalQueens_ * kKingWeight + TotalPosScores_ * kSquareWeight + draw(8);
}

int RChPlayerState::GetValueForPlayerState(const RChPlayerState& other) const {
    // A side with pieces against one with none scores near the extremes; the subtraction keeps the
    // won value below the int maximum. When both have none the values are compared as usual.
    if (TotalCheckers_ > 0 && other.TotalCheckers_ == 0) return kWonValue - draw(10);
    if (TotalCheckers_ == 0 && other.TotalCheckers_ > 0) return draw(10) + kLostValue;
    // Each GetValue draws its own term, so equal counts differ by anything from -7 to 7.
    const int own = GetValue();
    return own - other.GetValue();
}
