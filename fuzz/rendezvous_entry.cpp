// A lobby entry or an invitation as it lies in the rendezvous folder (lobby.json, lobby-N.json,
// invite-<hex>.json), read by a copy looking for another. An entry that reads must name a socket
// inside the folder and survive being written back, as its own copy publishes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/Require.h"
#include "platform/gamekit/Rendezvous.h"

namespace {

using fuzz::require;
using platform::Rendezvous;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A longer file is refused before it is read.
    if (size > Rendezvous::kMaxEntryBytes) return 0;
    const auto entry = Rendezvous::fromJson(std::string(reinterpret_cast<const char*>(data), size));
    if (!entry) return 0;
    const std::string socket = Rendezvous::socketName(*entry);
    require(socket.find('/') == std::string::npos && socket.find('\0') == std::string::npos &&
            socket[0] != '.');

    const auto again = Rendezvous::fromJson(Rendezvous::toJson(*entry));
    require(again && again->sender.playerID == entry->sender.playerID &&
            again->sender.alias == entry->sender.alias && again->token == entry->token);
    return 0;
}
