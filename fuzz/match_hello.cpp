// What a connection to a waiting copy sends before the match begins, read the way the waiting copy
// reads it: piece by piece as it comes, never past the hello's end. The first byte sets the size
// of the pieces. Read so, the hello must come out exactly as a reading of the whole stream gives
// it, and its text, read as a rendezvous entry, must survive being written back.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/Require.h"
#include "platform/foundation/Clock.h"
#include "platform/gamekit/MatchWire.h"
#include "platform/gamekit/Rendezvous.h"

namespace {

using fuzz::require;
using platform::MatchWire;

// The hello from `stream` taken in pieces of `piece` bytes, each no longer than what is missing.
std::optional<MatchWire::Frame> piecewise(const std::string& stream, size_t piece) {
    std::string bytes;
    size_t at = 0;
    for (;;) {
        const auto missing = MatchWire::helloBytesMissing(bytes);
        if (!missing) return std::nullopt;
        if (*missing == 0) return MatchWire::parseHello(bytes);
        if (at == stream.size()) return std::nullopt;
        const size_t take = std::min({piece, *missing, stream.size() - at});
        bytes.append(stream, at, take);
        at += take;
    }
}

// The hello from the whole stream, read from a connection that then ends.
std::optional<MatchWire::Frame> whole(const std::string& stream) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
    require(write(fds[1], stream.data(), stream.size()) == static_cast<ssize_t>(stream.size()));
    shutdown(fds[1], SHUT_WR);
    // Everything is there and the stream ends after it, so the limit is never reached.
    auto frame = MatchWire::readHello(fds[0], platform::Clock::current()->now() + 10.0, -1);
    close(fds[0]);
    close(fds[1]);
    return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // What fits a socket's buffer at once; a hello is far shorter.
    if (size == 0 || size > 8192) return 0;
    const size_t piece = std::max<size_t>(1, data[0]);
    const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);

    const auto byPieces = piecewise(stream, piece);
    const auto atOnce = whole(stream);
    require(byPieces.has_value() == atOnce.has_value());
    if (!byPieces) return 0;
    require(byPieces->type == MatchWire::kHello && byPieces->payload == atOnce->payload);
    require(byPieces->payload.size() <= MatchWire::kMaxHelloBytes);

    if (const auto entry = platform::Rendezvous::fromJson(byPieces->payload)) {
        const auto again = platform::Rendezvous::fromJson(platform::Rendezvous::toJson(*entry));
        require(again && again->sender.playerID == entry->sender.playerID &&
                again->sender.alias == entry->sender.alias &&
                again->token == entry->token);
    }
    return 0;
}
