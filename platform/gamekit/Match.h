#pragma once
// A two-player match: one TCP connection on loopback to the matched copy, reliable and ordered.
// A reader thread takes the peer's frames; data up to MatchWire::kMaxDataBytes reaches the delegate
// on the main thread, anything else is dropped with a log line. The peer's closing reports it as
// disconnected. The reader keeps the match alive until the connection ends.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gamekit/GameKitTypes.h"
#include "platform/gamekit/MatchDelegate.h"
#include "platform/gamekit/VoiceChat.h"

namespace platform {

class Match : public std::enable_shared_from_this<Match> {
public:
    // Takes over `fd`, a connected socket whose peer has proved itself, and starts reading.
    static std::shared_ptr<Match> create(int fd, PlayerRecord localPlayer, PlayerRecord peer);
    ~Match();
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // The other players (here exactly one).
    std::vector<PlayerRecord> players() const;
    // Data that came before the delegate was set is handed to it, in order, on a following pass.
    void setDelegate(const std::shared_ptr<MatchDelegate>& delegate);

    // Sends to every player; the error when the connection is gone or the data too long.
    std::optional<GameKitError> sendDataToAllPlayers(const std::string& data, int mode);
    // Closes the connection; nothing more is reported afterwards.
    void disconnect();
    bool isConnected() const;

    // A voice channel of the match (nothing while voice over IP is not allowed).
    std::shared_ptr<VoiceChat> voiceChatWithName(const std::string& name);

private:
    Match(int fd, PlayerRecord localPlayer, PlayerRecord peer);
    void readLoop();
    void deliver(std::string data);
    void reportDisconnected();
    // On the main thread: hands one event (data, or the peer's leaving for none) to the delegate,
    // or keeps it while there is no delegate or earlier events still wait.
    void dispatch(std::optional<std::string> event, bool fromQueue);
    void flushPending();
    void closeSocket();

    const int fd_;
    const PlayerRecord local_;
    const PlayerRecord peer_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> closed_{false};
    std::atomic<bool> disconnectedHere_{false};
    mutable std::mutex mutex_;
    std::mutex writeMutex_;
    std::weak_ptr<MatchDelegate> delegate_;
    std::vector<std::optional<std::string>> pending_;  // main thread only
};

}  // namespace platform
