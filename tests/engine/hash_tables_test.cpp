// Key generator, Zobrist keys and the transposition table's replacement and mate handling.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Engine.h"
#include "engine/HashTables.h"

namespace {

class HashTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        clear_transposition_table();
    }
    void TearDown() override { clear_transposition_table(); }
};

TEST_F(HashTablesTest, KeysAreTheSameOnEveryRun) {
    static uint64_t pieces[2][8][64];
    uint64_t ep[65], castle[16];
    std::memcpy(pieces, zobrist_piece_keys, sizeof pieces);
    std::memcpy(ep, zobrist_ep_keys, sizeof ep);
    std::memcpy(castle, zobrist_castle_keys, sizeof castle);
    init_zobrist_keys();
    EXPECT_EQ(std::memcmp(pieces, zobrist_piece_keys, sizeof pieces), 0);
    EXPECT_EQ(std::memcmp(ep, zobrist_ep_keys, sizeof ep), 0);
    EXPECT_EQ(std::memcmp(castle, zobrist_castle_keys, sizeof castle), 0);
    EXPECT_NE(zobrist_ep_keys[0], zobrist_ep_keys[ZOBRIST_SIDE_KEY]);
}

TEST_F(HashTablesTest, GeneratorReturnsTheWordItComputes) {
    // Pinned: the first word after seeding with 0 and the first piece key.
    seed_random(0);
    const uint64_t first = next_random();
    seed_random(0);
    EXPECT_EQ(next_random(), first);
    init_zobrist_keys();
    seed_random(0);
    EXPECT_EQ(zobrist_piece_keys[0][0][0], first);
    // Keys drawn from a seeded generator are distinct.
    EXPECT_NE(zobrist_piece_keys[0][1][0], zobrist_piece_keys[0][1][1]);
    init_zobrist_keys();
}

TEST_F(HashTablesTest, EmptySlotIsNotFound) {
    int score = 0, threat = 0;
    EngineMove move = 0;
    // A zeroed slot has check word 0 but no bound: a key whose low half is 0 must miss.
    EXPECT_EQ(tt_probe(0, 5, 0, 0, &score, &move, &threat), TT_NOT_FOUND);
}

TEST_F(HashTablesTest, StoreAndProbeBounds) {
    int score = 0, threat = 0;
    EngineMove move = 0;
    tt_store(0x1234, 100, 50, 0, 100, 0x111, 32, 1, 0);
    EXPECT_EQ(tt_probe(0x1234, 100, 32, 0, &score, &move, &threat), TT_EXACT);
    EXPECT_EQ(score, 50);
    EXPECT_EQ(move, 0x111);
    EXPECT_EQ(threat, 1);
    tt_store(0x1234, 100, 150, 0, 100, 0x222, 32, 0, 0);
    EXPECT_EQ(tt_probe(0x1234, 100, 32, 0, &score, &move, &threat), TT_LOWER);
    EXPECT_EQ(threat, 0);
    tt_store(0x1234, 100, -10, 0, 100, 0x333, 32, 0, 0);
    EXPECT_EQ(tt_probe(0x1234, 100, 32, 0, &score, &move, &threat), TT_UPPER);
    // Too shallow: result 3 with the stored move.
    move = 0;
    EXPECT_EQ(tt_probe(0x1234, 100, 48, 0, &score, &move, &threat), TT_TOO_SHALLOW);
    EXPECT_EQ(move, 0x333);
    // The neighbouring slot is the second of the bucket.
    tt_store(0x9999, 100, 7, 0, 100, 0x444, 16, 0, 0);
    EXPECT_EQ(tt_probe(0x9999, 100, 16, 0, &score, &move, &threat), TT_EXACT);
    EXPECT_EQ(tt_probe(0x1234, 100, 32, 0, &score, &move, &threat), TT_UPPER);
}

TEST_F(HashTablesTest, MateScoresAreStoredRelativeToTheNode) {
    int score = 0, threat = 0;
    EngineMove move = 0;
    const int mate = MATE_SCORE - 7;
    tt_store(0xAB, 9, mate, 0, MATE_SCORE, 0, 16, 0, 5);
    EXPECT_EQ(transposition_table[9].score, mate + 5);
    ASSERT_EQ(tt_probe(0xAB, 9, 16, 3, &score, &move, &threat), TT_EXACT);
    EXPECT_EQ(score, mate + 5 - 3);
    tt_store(0xAC, 20, -mate, -MATE_SCORE, 0, 0, 16, 0, 5);
    ASSERT_EQ(tt_probe(0xAC, 20, 16, 3, &score, &move, &threat), TT_EXACT);
    EXPECT_EQ(score, -mate - 5 + 3);
    tt_store(0xAD, 30, MATE_BOUND, 0, MATE_SCORE, 0, 16, 0, 5);
    ASSERT_EQ(tt_probe(0xAD, 30, 16, 3, &score, &move, &threat), TT_EXACT);
    EXPECT_EQ(score, MATE_BOUND);
}

TEST_F(HashTablesTest, ReplacementByDepthAndGeneration) {
    int score = 0, threat = 0;
    EngineMove move = 0;
    tt_store(1, 40, 0, -10, 10, 0, 64, 0, 0);
    tt_store(2, 40, 0, -10, 10, 0, 48, 0, 0);
    // Both slots of the current search and deeper: the shallow store is dropped.
    tt_store(3, 40, 0, -10, 10, 0, 16, 0, 0);
    EXPECT_EQ(tt_probe(3, 40, 0, 0, &score, &move, &threat), TT_NOT_FOUND);
    EXPECT_EQ(tt_probe(1, 40, 0, 0, &score, &move, &threat), TT_EXACT);
    // In a new search it replaces slot 1.
    tt_generation = (tt_generation + 1) & 63;
    tt_store(3, 40, 0, -10, 10, 0, 16, 0, 0);
    EXPECT_EQ(tt_probe(3, 40, 0, 0, &score, &move, &threat), TT_EXACT);
    EXPECT_EQ(tt_probe(1, 40, 0, 0, &score, &move, &threat), TT_NOT_FOUND);
    EXPECT_EQ(tt_probe(2, 40, 0, 0, &score, &move, &threat), TT_EXACT);
    // A deep enough store takes the shallower slot.
    tt_store(4, 40, 0, -10, 10, 0, 32, 0, 0);
    EXPECT_EQ(tt_probe(4, 40, 0, 0, &score, &move, &threat), TT_EXACT);
    EXPECT_EQ(tt_probe(3, 40, 0, 0, &score, &move, &threat), TT_NOT_FOUND);
}

TEST_F(HashTablesTest, ClearEvalCachesMarksEntriesEmpty) {
    pawn_hash_table[3].score = 12;
    eval_cache[7].score = 48;
    clear_eval_caches();
    EXPECT_EQ(pawn_hash_table[3].score, HASH_EMPTY_SCORE);
    EXPECT_EQ(eval_cache[7].score, HASH_EMPTY_SCORE);
    EXPECT_EQ(eval_cache[(1 << eval_cache_size_log) - 1].score, HASH_EMPTY_SCORE);
}

}  // namespace
