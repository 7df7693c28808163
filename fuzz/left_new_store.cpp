// What a run that ended half-way through a save may have left under the new store's name, as the
// next start finds it beside a stored game. Whatever the bytes, the manager must neither crash nor
// hang, must leave the stored game as it was, and may remove them only where they are what a kill
// left of a new store being written: a database with nothing in it but an empty GameState table.
// Anything else (a whole game, a damaged store, another program's database, text) stays, every
// byte as it was: under its name or kept aside beside the store.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fuzz/Require.h"
#include "platform/data/Database.h"
#include "platform/data/Statement.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "services/DataManager.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr const char* kStoredMoves = "W[e2>e4] B[e7>e5]";

// Whether SQLite, reading a copy of `bytes`, finds a sound database whose only table is an empty
// GameState, or none at all.
bool whatAKillLeaves(const std::string& bytes) {
    const TempFolder scratch;
    scratch.write("copy", bytes);
    auto db = platform::Database::open(scratch.file("copy"), false);
    if (!db || !db->isIntact()) return false;
    auto others = db->prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name <> 'GameState' AND name NOT "
                              "LIKE 'sqlite!_%' ESCAPE '!'");
    if (!others || others->step() != platform::Statement::Step::Done) return false;
    auto table = db->prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'GameState'");
    const auto hasTable = table ? table->step() : platform::Statement::Step::Error;
    if (hasTable == platform::Statement::Step::Done) return true;
    auto record = hasTable == platform::Statement::Step::Row ? db->prepare("SELECT 1 FROM GameState") : nullptr;
    return record && record->step() == platform::Statement::Step::Done;
}

bool keptSomewhere(const TempFolder& folder, const std::string& bytes) {
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name == DataManager::kStoreFileName || !name.starts_with("Checkers.sqlite.")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), {}) == bytes) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::Clock::install(std::make_shared<platform::VirtualClock>());  // a busy wait costs no time
        platform::setLogSink([](const std::string&) {});  // what is kept aside is said
        return true;
    }();
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const TempFolder folder;
    {
        DataManager maker(folder.path());
        auto game = maker.createGameState();
        game->setMoves(kStoredMoves);
        fuzz::require(maker.saveGameState(game));
    }
    folder.write(StoreFiles::kNewStoreName, bytes);
    {
        DataManager next(folder.path());
        const auto loaded = next.loadGameState();
        fuzz::require(loaded && loaded->moves() == kStoredMoves);
    }
    const bool removed = !std::filesystem::exists(folder.file(StoreFiles::kNewStoreName));
    fuzz::require(whatAKillLeaves(bytes) ? removed : keptSomewhere(folder, bytes));
    return 0;
}
