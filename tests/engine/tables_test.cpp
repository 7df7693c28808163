// Geometry tables and the ordered bit scan that fixes move order.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/Engine.h"
#include "engine/Tables.h"

namespace {

// SetUp runs engine_init before every test, so each test reads tables built by it.
class TablesTest : public ::testing::Test {
protected:
    void SetUp() override { engine_init(); }
};

// ORs the bit of each listed square into one set; an empty list gives 0.
SquareSet set_of(std::initializer_list<int> squares) {
    SquareSet set = 0;
    for (int s : squares) set |= square_bit(s);
    return set;
}

TEST_F(TablesTest, SquareSetBitOrder) {
    // A1 takes the highest bit of the set and H8 the lowest, so a square's bit does not follow its
    // index upward.
    EXPECT_EQ(square_bit(A1), SquareSet(1) << 63);
    EXPECT_EQ(square_bit(H8), SquareSet(1));
    EXPECT_EQ(square_bits[E4], square_bit(E4));
    EXPECT_EQ(square_clear_masks[E4], ~square_bit(E4));
}

// find_square visits eight-square groups in the order 32, 40, 24, 16, 48, 56, 8, 0, lowest square
// first within a group; an empty set also answers 0, which is the same as square 0, so a caller
// must test for empty first.
TEST_F(TablesTest, FindSquareScansGroupsInFixedOrder) {
    struct Case { SquareSet set; int expected; };
    const Case cases[] = {
        {set_of({3, 35}), 35},   // group 32-39 comes first
        {set_of({0, 7}), 0},     // lowest square within a group
        {set_of({56, 8}), 56},   // 56-63 before 8-15
        {set_of({47, 32}), 32},
        {set_of({40, 24}), 40},  // 40-47 before 24-31
        {set_of({24, 16}), 24},
        {set_of({16, 48}), 16},
        {set_of({63, 15}), 63},
        {set_of({15, 0}), 15},
        {set_of({7}), 7},
        {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(find_square(c.set), c.expected) << std::hex << c.set;

    // Draining a full board visits every square once, in the group order.
    std::vector<int> order;
    // Each step clears the square just found, so the loop ends after exactly 64 steps.
    for (SquareSet all = ~SquareSet(0); all; all &= square_clear_masks[find_square(all)])
        order.push_back(find_square(all));
    // These are the first squares of the groups in scan order; for example order[8] must be 40 and
    // order[63] must be 7.
    const int groups[] = {32, 40, 24, 16, 48, 56, 8, 0};
    ASSERT_EQ(order.size(), 64u);
    for (int g = 0; g < 8; ++g)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(order[g * 8 + i], groups[g] + i);
}

// Bits count from the most significant end: 0x21 has bits 0x20 and 0x01, and 0x20 is bit 2. An
// empty byte gives 0, the same as 0x80.
TEST_F(TablesTest, FirstBitOfByte) {
    EXPECT_EQ(first_bit_of_byte[0], 0);
    EXPECT_EQ(first_bit_of_byte[0x80], 0);
    EXPECT_EQ(first_bit_of_byte[0x01], 7);
    EXPECT_EQ(first_bit_of_byte[0x21], 2);
}

// between_masks leaves out both end squares and is empty for squares on no common line or next to
// each other; ray_next_square gives -1 both off the board and off a line.
TEST_F(TablesTest, LineTables) {
    EXPECT_EQ(between_masks[A1][H8], set_of({B2, C3, D4, E5, F6, G7}));
    EXPECT_EQ(between_masks[A1][B3], 0u);
    EXPECT_EQ(between_masks[E4][E5], 0u);
    EXPECT_EQ(between_masks[H1][A1], set_of({B1, C1, D1, E1, F1, G1}));
    EXPECT_EQ(beyond_masks[A1][C3], set_of({D4, E5, F6, G7, H8}));
    EXPECT_EQ(beyond_masks[A1][B3], 0u);
    EXPECT_EQ(beyond_masks[E4][E8], 0u);
    EXPECT_EQ(ray_next_square[A1][H1], -1);
    EXPECT_EQ(ray_next_square[E4][E5], E6);
    EXPECT_EQ(ray_next_square[A1][B3], -1);
    EXPECT_EQ(rook_line_masks[A1], (file_masks[0] | rank_masks[0]) & ~square_bit(A1));
    EXPECT_EQ(queen_line_masks[D4], rook_line_masks[D4] | bishop_line_masks[D4]);
}

TEST_F(TablesTest, LeapAndPawnMasks) {
    EXPECT_EQ(pawn_attack_masks[WHITE][A2], set_of({B3}));
    EXPECT_EQ(pawn_attack_masks[BLACK][H7], set_of({G6}));
    EXPECT_EQ(pawn_attack_masks[WHITE][E8], 0u);
    EXPECT_EQ(knight_attack_masks[A1], set_of({B3, C2}));
    EXPECT_EQ(king_attack_masks[H8], set_of({G8, G7, H7}));
    EXPECT_EQ(adjacent_file_masks[0], file_masks[1]);
    EXPECT_EQ(forward_file_spans[WHITE][E6], set_of({E7, E8}));
    EXPECT_EQ(forward_file_spans[BLACK][E2], set_of({E1}));
    EXPECT_EQ(seventh_rank_masks[BLACK], rank_masks[1]);
    // The table maps either way between a double-push square and the square passed over; E1 has no
    // such square and gives 0.
    EXPECT_EQ(ep_square_table[E4], E3);
    EXPECT_EQ(ep_square_table[D5], D6);
    EXPECT_EQ(ep_square_table[E3], E4);
    EXPECT_EQ(ep_square_table[E1], 0);
}

// Follows a walk on an empty board (byte 0 only) or with every target occupied (byte 1).
std::vector<int> walk(int kind, int from, bool occupied) {
    std::vector<int> targets;
    // The walk starts at entry [from][from][0]; byte 0 continues the ray past an empty target,
    // byte 1 skips to the next direction, and a negative entry ends it.
    for (int t = next_square_table[kind][from][from][0]; t >= 0;
         t = next_square_table[kind][from][t][occupied ? 1 : 0])
        targets.push_back(t);
    return targets;
}

TEST_F(TablesTest, PieceWalks) {
    // Up 2 right 1 comes before up 1 right 2.
    EXPECT_EQ(walk(KNIGHT, A1, false), (std::vector<int>{B3, C2}));
    // From E1 the king goes west, north-west, north, north-east, then east.
    EXPECT_EQ(walk(KING, E1, false), (std::vector<int>{D1, D2, E2, F2, F1}));
    // A rook on a1 on an empty board runs up the file, then along the rank.
    std::vector<int> rook = walk(ROOK, A1, false);
    ASSERT_EQ(rook.size(), 14u);
    EXPECT_EQ(rook.front(), A2);
    EXPECT_EQ(rook[6], A8);
    EXPECT_EQ(rook[7], B1);
    // With every square occupied each direction stops at its first square.
    EXPECT_EQ(walk(QUEEN, D4, true), (std::vector<int>{D5, E4, D3, C4, C5, E5, E3, C3}));
    EXPECT_EQ(walk(BISHOP, A1, true), (std::vector<int>{B2}));
}

TEST_F(TablesTest, SliderAttacksStopAtFirstPiece) {
    SquareSet occupied = set_of({D6, F4, D2, B4});
    // Each blocker is included in the attacks, and nothing beyond it is.
    EXPECT_EQ(rook_attacks(D4, occupied), set_of({D5, D6, E4, F4, D3, D2, C4, B4}));
    EXPECT_EQ(bishop_attacks(A1, set_of({C3})), set_of({B2, C3}));
}

TEST_F(TablesTest, BuildingTwiceGivesSameTables) {
    // Static, so the 32 KiB and 56 KiB copies stay off the stack; rebuilding must give identical
    // bytes, so building the tables again cannot pile up changes.
    static SquareSet between_copy[64][64];
    static int8_t walk_copy[7][64][64][2];
    std::memcpy(between_copy, between_masks, sizeof between_copy);
    std::memcpy(walk_copy, next_square_table, sizeof walk_copy);
    init_square_tables();
    init_bitboard_tables();
    EXPECT_EQ(std::memcmp(between_copy, between_masks, sizeof between_copy), 0);
    EXPECT_EQ(std::memcmp(walk_copy, next_square_table, sizeof walk_copy), 0);
}

}  // namespace
