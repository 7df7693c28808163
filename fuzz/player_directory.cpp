// The directory of players met (players.json in the store folder), read when a player is looked up
// by identifier and rewritten whenever one is met. Whatever is read is written back with the new
// player: the writer must take it, and it must read back as the same players.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/Require.h"
#include "platform/gamekit/Rendezvous.h"

namespace {

using fuzz::require;
using platform::PlayerDirectory;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto players = PlayerDirectory::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    require(players.is_object());

    // As meeting a player writes the file.
    players["fuzz"] = "Fuzz";
    const std::string written = players.dump();
    const auto again = PlayerDirectory::parse(written);
    require(again == players);
    return 0;
}
