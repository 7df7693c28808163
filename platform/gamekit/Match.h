#pragma once
// A two-player match: one stream connection to the matched copy, reliable and ordered.
// A reader thread takes the peer's frames into a bounded inbox that the main thread hands to the
// delegate, in order; a writer thread sends what the game queued, so sending never blocks the
// caller. Data up to MatchWire::kMaxDataBytes is delivered; other frames are dropped with a log line.
// A peer that floods the inbox, lets the outgoing queue fill or reads nothing for the stall limit
// ends the match: it is reported as disconnected, like the peer's own closing.
// What the peer sends can cause log lines at will; they go through the match's peerLog(), which
// bounds how many reach the log. The line that says why the match ended always gets through.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/LogLimiter.h"
#include "platform/foundation/OwnedFd.h"
#include "platform/gamekit/GameKitTypes.h"
#include "platform/gamekit/MatchDelegate.h"
#include "platform/gamekit/VoiceChat.h"

namespace platform {

class Match : public std::enable_shared_from_this<Match> {
public:
    // Received frames not yet handed to the delegate (with or without one set).
    static constexpr size_t kMaxIncomingMessages = 64;
    static constexpr size_t kMaxIncomingBytes = 1024 * 1024;
    // Queued frames not yet written to the connection.
    static constexpr size_t kMaxOutgoingMessages = 64;
    static constexpr size_t kMaxOutgoingBytes = 1024 * 1024;

    // Takes over `fd`, a connected socket whose peer has proved itself, and starts reading and
    // writing. Nothing (the socket closed, a log line) when the system refuses the threads.
    static std::shared_ptr<Match> create(OwnedFd fd, PlayerRecord localPlayer, PlayerRecord peer);
    ~Match();
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // How long (real seconds) a queued frame may stay unwritten before the match ends; default 5.
    static void setStallLimit(double seconds);

    // The other players (here exactly one).
    std::vector<PlayerRecord> players() const;
    // Data that came before the delegate was set is handed to it, in order, on a following pass.
    void setDelegate(const std::shared_ptr<MatchDelegate>& delegate);

    // Queues the data for every player and returns at once; the error when the connection is gone,
    // the data too long, or the queue full (which ends the match).
    std::optional<GameKitError> sendDataToAllPlayers(const std::string& data, int mode);
    // Closes the connection; nothing more is reported afterwards.
    void disconnect();
    bool isConnected() const;

    // Events waiting for the main thread and frames waiting to be written (tests watch the bounds).
    size_t incomingCount() const;
    size_t outgoingCount() const;
    // Data and state events handed to the delegate so far (tests wait for them).
    size_t deliveredCount() const { return delivered_.load(); }

    // The bound on log lines caused by the peer, for every thread that handles what it sent
    // (LimitedLogScope); the reader's own lines go through it too. The line that ends the match
    // goes through LogEnding with it.
    const std::shared_ptr<LogLimiter>& peerLog() const { return peerLog_; }

    // A voice channel of the match (nothing while voice over IP is not allowed).
    std::shared_ptr<VoiceChat> voiceChatWithName(const std::string& name);

private:
    Match(OwnedFd fd, PlayerRecord localPlayer, PlayerRecord peer);
    void readLoop();
    void writeLoop();
    // Writes one frame; false when the connection failed or the peer stopped reading.
    bool writeWhole(const std::string& frame);
    // Queues an event (data, or the peer's leaving for none); false when the inbox is full.
    bool deliver(std::optional<std::string> event);
    // On the main thread: hands the waiting events to the delegate, in order.
    void drain();
    void postDrain();
    // Ends the match from this side of the connection; the reader then reports the peer as gone.
    void end(const char* why);
    void stopConnection();
    // Sets stopped_ under outMutex_ and wakes the writer; false when it was already set.
    bool markStopped();
    void closeSocket();

    // Threads: the reader, the writer, the main thread (drain, delegate calls) and any thread that
    // sends or disconnects. No two of the four mutexes below are ever held at once.
    // The connection's number, used by both threads; socket_ owns it and closeSocket closes it
    // once, under writeMutex_, after which closed_ keeps every send and shutdown away from it.
    const int fd_;
    OwnedFd socket_;
    const PlayerRecord local_;
    const PlayerRecord peer_;
    // The connection is ending: set once, by either loop or by disconnect(), always under
    // outMutex_, so a send either queues before the writer sees it (and the writer then clears
    // the queue) or is refused, and the writer's wait cannot miss it. Read anywhere.
    std::atomic<bool> stopped_{false};
    // The descriptor is closed; set under writeMutex_.
    std::atomic<bool> closed_{false};
    // This side disconnected: nothing more is reported to the delegate.
    std::atomic<bool> disconnectedHere_{false};
    // Guards delegate_ (set from the main thread, read by drain()).
    mutable std::mutex mutex_;
    // Guards every use of fd_ that could meet its close (send, shutdown, close), so the number is
    // never used after the descriptor is closed and perhaps reused. The reader's receives need
    // none: only the reader itself closes after it stops reading, or the destructor once no thread
    // holds the match.
    std::mutex writeMutex_;
    std::weak_ptr<MatchDelegate> delegate_;
    const std::shared_ptr<LogLimiter> peerLog_ = std::make_shared<LogLimiter>("the opponent");
    std::atomic<size_t> delivered_{0};

    // Guards the inbox (filled by the reader, emptied by drain() on the main thread) and
    // drainPosted_, the one drain task waiting on the main loop.
    mutable std::mutex inMutex_;
    std::deque<std::optional<std::string>> inbox_;
    size_t inboxBytes_ = 0;
    bool drainPosted_ = false;

    // Guards the outbox (filled by senders, emptied by the writer) and every write of stopped_;
    // outChanged_ wakes the writer when either changes.
    mutable std::mutex outMutex_;
    std::condition_variable outChanged_;
    std::deque<std::string> outbox_;
    size_t outboxBytes_ = 0;
};

}  // namespace platform
