// The store is written from the main thread and from an undo's background thread.
#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Clock.h"
#include "services/DataManager.h"
#include "tests/support/TempFolder.h"

TEST(DataManagerThreads, SavesFromTwoThreadsKeepOneConsistentRecord) {
    platform::ScopedVirtualClock clock;
    TempFolder temp;
    {
        DataManager manager(temp.path());
        auto game = manager.createGameState();
        auto writer = [&](int side) {
            for (int i = 0; i < 40; ++i) {
                if (side == 0) {
                    game->setMoves("W[e2>e4] " + std::to_string(i));
                    game->setInitialDuration1(i);
                } else {
                    game->setInitialDuration2(i);
                    game->setGameState(2);
                }
                manager.saveGameState(game);
                manager.loadGameState();
            }
        };
        std::thread other(writer, 1);
        writer(0);
        other.join();
        EXPECT_TRUE(manager.saveGameState(game));
        EXPECT_FALSE(game->hasChanges());
    }
    DataManager reopened(temp.path());
    auto loaded = reopened.loadGameState();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->moves(), "W[e2>e4] 39");
    EXPECT_EQ(loaded->initialDuration1(), 39.0);
    EXPECT_EQ(loaded->initialDuration2(), 39.0);
}
