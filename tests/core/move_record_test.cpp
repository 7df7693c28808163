/*
 * These tests cover MoveRecord's text form: a side letter, brackets around a from square, a tag or
 * promotion letter, and a to square. Parsing runs in two modes, one checking every character and
 * Check::Squares checking only the length and the squares. Writing must round-trip every fully
 * valid text. Turned records are the same move seen from the other side. Special records compare
 * by kind alone. Square names use a frame in which row 0 is rank 8, and histories split at every
 * space. The helpers sq and record build positions and records from names such as "e2".
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/MoveRecord.h"

namespace {

using Check = MoveRecord::Check;

// Row comes from '8' minus the digit, so "e2" is (4, 6), "a8" is (0, 0) and "h1" is (7, 7).
BoardPosition sq(const char* text) { return MakeBoardPosition(text[0] - 'a', '8' - text[1]); }

// A promotion of 0 means the record carries no promotion figure.
MoveRecord record(int side, const char* from, const char* to, int type, int promotion = 0) {
    return MoveRecord{side, sq(from), sq(to), type, promotion};
}

// Each text with what both readings must return; nullopt means that reading rejects the text.
struct ReadCase {
    const char* text;
    std::optional<MoveRecord> every;    // read with every character checked
    std::optional<MoveRecord> squares;  // read with only the length and squares checked
};

TEST(MoveRecord, ReadsEveryTagPromotionAndMalformedText) {
    const auto W = CheckerTypeWhite, B = CheckerTypeBlack;
    const auto step = record(W, "e2", "e4", MoveTypeMove);
    // Tags seen here: '>' move, 'x' capture, '-' skip, '.' surrender and '=' draw, while a
    // lowercase q, r, b, n or p in the tag slot reads as a plain move with that promotion figure.
    const ReadCase cases[] = {
        {"W[e2>e4]", step, step},
        {"B[e6xd5]", record(B, "e6", "d5", MoveTypeCapture), record(B, "e6", "d5", MoveTypeCapture)},
        {"B[a8-a8]", record(B, "a8", "a8", MoveTypeSkip), record(B, "a8", "a8", MoveTypeSkip)},
        {"W[a8.a8]", record(W, "a8", "a8", MoveTypeSurrender), record(W, "a8", "a8", MoveTypeSurrender)},
        {"B[h1=h1]", record(B, "h1", "h1", MoveTypeDraw), record(B, "h1", "h1", MoveTypeDraw)},
        {"W[e7qe8]", record(W, "e7", "e8", MoveTypeMove, FigureQueen),
         record(W, "e7", "e8", MoveTypeMove, FigureQueen)},
        {"W[d7re8]", record(W, "d7", "e8", MoveTypeMove, FigureRook),
         record(W, "d7", "e8", MoveTypeMove, FigureRook)},
        {"B[b2ba1]", record(B, "b2", "a1", MoveTypeMove, FigureBishop),
         record(B, "b2", "a1", MoveTypeMove, FigureBishop)},
        {"B[g2nh1]", record(B, "g2", "h1", MoveTypeMove, FigureKnight),
         record(B, "g2", "h1", MoveTypeMove, FigureKnight)},
        {"W[a7pa8]", record(W, "a7", "a8", MoveTypeMove, FigurePawn),
         record(W, "a7", "a8", MoveTypeMove, FigurePawn)},
        {"W[a1>h8]", record(W, "a1", "h8", MoveTypeMove), record(W, "a1", "h8", MoveTypeMove)},
        // Only the squares and the length matter to a stored history's reading.
        {"X[e2>e4]", std::nullopt, step},
        {"w[e2>e4]", std::nullopt, step},
        {"B(e2>e4)", std::nullopt, record(B, "e2", "e4", MoveTypeMove)},
        {"W[e2Ze4]", std::nullopt, step},
        {"W[e2 e4]", std::nullopt, step},
        {"W[e2Qe4]", std::nullopt, step},
        // Neither reading takes a square off the board or a text of another length.
        {"W[z9>e4]", std::nullopt, std::nullopt},
        {"W[e2>e0]", std::nullopt, std::nullopt},
        {"W[i2>e4]", std::nullopt, std::nullopt},
        {"W[e2>E4]", std::nullopt, std::nullopt},
        {"W[e2>e4", std::nullopt, std::nullopt},
        {"W[e2>e4] ", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"X[NGSP1]", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MoveRecord::parse(c.text), c.every);
        // In the squares-only reading an unknown side letter ("X", "w") still yields side W, and
        // an unknown tag ('Z', ' ', 'Q') yields a plain move with no promotion.
        EXPECT_EQ(MoveRecord::parse(c.text, Check::Squares), c.squares);
        // A text that passes every check is written back exactly.
        if (c.every) {
            // The round trip is only checked for texts that the strict reading accepts.
            EXPECT_EQ(c.every->toString(), c.text);
        }
    }
}

TEST(MoveRecord, WritesEveryKindAndPromotion) {
    const struct {
        MoveRecord record;
        const char* text;
    } cases[] = {
        {record(CheckerTypeWhite, "e2", "e4", MoveTypeMove), "W[e2>e4]"},
        {record(CheckerTypeBlack, "e6", "d5", MoveTypeCapture), "B[e6xd5]"},
        {record(CheckerTypeBlack, "a8", "a8", MoveTypeSkip), "B[a8-a8]"},
        {record(CheckerTypeWhite, "a8", "a8", MoveTypeSurrender), "W[a8.a8]"},
        {record(CheckerTypeWhite, "a8", "a8", MoveTypeDraw), "W[a8=a8]"},
        {record(CheckerTypeWhite, "e2", "e3", 7), "W[e2 e3]"},                   // unknown kind
        {record(CheckerTypeWhite, "d7", "e8", MoveTypeCapture, FigureQueen), "W[d7qe8]"},
        {record(CheckerTypeWhite, "e7", "e8", MoveTypeMove, FigureKing), "W[e7pe8]"},  // no promotion kind
        {record(5, "e2", "e4", MoveTypeMove), "B[e2>e4]"},                       // any side but 0 is "B"
    };
    // A capture with a promotion is written with the promotion letter, so the capture tag does not
    // survive in the text.
    for (const auto& c : cases) EXPECT_EQ(c.record.toString(), c.text);
}

// Turning swaps W and B and maps square (x, y) to (7 - x, 7 - y); for example e2 at (4, 6) becomes
// (3, 1), which is d7. Turning twice must give back the original record.
TEST(MoveRecord, TurnedRecordsSwapSidesAndTurnSquares) {
    const struct {
        const char* text;
        const char* turned;
    } cases[] = {
        {"W[e2>e4]", "B[d7>d5]"}, {"B[a1xh8]", "W[h8xa1]"}, {"W[e7qe8]", "B[d2qd1]"},
        {"B[a8-a8]", "W[h1-h1]"}, {"W[a8.a8]", "B[h1.h1]"}, {"B[c3=f6]", "W[f6=c3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto there = MoveRecord::parse(c.text);
        ASSERT_TRUE(there);
        EXPECT_EQ(there->turned().toString(), c.turned);
        EXPECT_EQ(there->turned().turned(), *there);
    }
}

// Ordinary moves must match in side, squares, kind and promotion. Skip and surrender records match
// any record of the same kind whatever their side or squares, but a draw never matches a surrender
// and a skip never matches a move.
TEST(MoveRecord, SpecialRecordsCompareByKindOnly) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"W[e2>e4]", "W[e2>e4]", true},  {"W[e2>e4]", "B[e2>e4]", false}, {"W[e2>e4]", "W[e2xe4]", false},
        {"W[e7qe8]", "W[e7re8]", false}, {"W[a8-a8]", "B[h1-h1]", true},  {"W[a8.a8]", "B[c3.f6]", true},
        {"W[a8=a8]", "W[a8.a8]", false}, {"W[a8-a8]", "W[a8>a8]", false},
    };
    for (const auto& c : cases) {
        const auto a = MoveRecord::parse(c.a), b = MoveRecord::parse(c.b);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->samePlay(*b), c.same) << c.a << " " << c.b;
        // Compared in both directions so that samePlay stays symmetric.
        EXPECT_EQ(b->samePlay(*a), c.same) << c.b << " " << c.a;
    }
}

TEST(MoveRecord, SquaresAreNamedInTheModelsFrame) {
    const struct {
        BoardPosition square;
        const char* name;
        BoardPosition turned;
    } cases[] = {
        {MakeBoardPosition(0, 0), "a8", MakeBoardPosition(7, 7)},
        {MakeBoardPosition(7, 0), "h8", MakeBoardPosition(0, 7)},
        {MakeBoardPosition(4, 6), "e2", MakeBoardPosition(3, 1)},
        {MakeBoardPosition(7, 7), "h1", MakeBoardPosition(0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SquareName(c.square), c.name);
        EXPECT_EQ(ParseSquare(c.name[0], c.name[1]), c.square);
        // Turning a8 lands on h1 and h8 on a1, the same (7 - x, 7 - y) mapping as the turned
        // records use.
        EXPECT_EQ(TurnedSquare(c.square), c.turned);
    }
    EXPECT_EQ(SquareName(NoPosition), "`9");  // written as the numbers give, never checked
    // Letters outside a to h, including '`' just before 'a', digits outside 1 to 8, and uppercase
    // letters all give nullopt.
    for (const char* off : {"i1", "a9", "a0", "`8", "A1"})
        EXPECT_EQ(ParseSquare(off[0], off[1]), std::nullopt) << off;
}

TEST(MoveRecord, HistoriesSplitAtEverySpace) {
    using Parts = std::vector<std::string_view>;
    const struct {
        const char* history;
        Parts parts;
    } cases[] = {
        {"", {}},
        {"W[e2>e4]", {"W[e2>e4]"}},
        {"W[e2>e4] B[e7>e5]", {"W[e2>e4]", "B[e7>e5]"}},
        {"W[e2>e4]  B[e7>e5]", {"W[e2>e4]", "", "B[e7>e5]"}},
        {"W[e2>e4] ", {"W[e2>e4]", ""}},
        {" ", {"", ""}},
    };
    // An empty history gives no parts, while each extra or trailing space gives an empty part, so
    // " " yields two empty parts.
    for (const auto& c : cases) EXPECT_EQ(SplitHistory(c.history), c.parts) << '"' << c.history << '"';
}

}  // namespace
