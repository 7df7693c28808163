// A stored game as it lies in the data folder, opened by the data manager: read (as a store, a
// damaged one, one of other tables, one of a newer version) and then saved. Whatever the bytes, the
// manager must neither crash nor hang, and a save that says it stored the game must have: a fresh
// manager then reads the same record back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/Require.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "services/DataManager.h"
#include "tests/support/TempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::Clock::install(std::make_shared<platform::VirtualClock>());  // a busy wait costs no time
        platform::setLogSink([](const std::string&) {});  // every bad store says why
        return true;
    }();
    (void)quiet;
    const TempFolder folder;
    folder.write(DataManager::kStoreFileName, std::string(reinterpret_cast<const char*>(data), size));
    GameStateValues saved;
    {
        DataManager manager(folder.path());
        auto game = manager.loadGameState();
        if (!game) game = manager.createGameState();
        game->setMoves(game->moves().value_or("") + " W[e2>e4]");
        game->setDifficulty(3);
        if (!manager.saveGameState(game)) return 0;
        saved = game->values();
    }
    DataManager reopened(folder.path());
    const auto loaded = reopened.loadGameState();
    fuzz::require(loaded && loaded->values() == saved);
    return 0;
}
