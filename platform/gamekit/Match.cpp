/*
 * Runs one match connection on two threads that create() starts, each holding the match alive
 * until its loop returns. The reader parses frames, queues data in a bounded inbox and, once it
 * stops, a disconnected event; postDrain schedules a single drain on the main loop, which hands
 * the inbox to the delegate in order. Senders queue into the outbox, which the writer empties with
 * non-blocking sends bounded by the stall limit. disconnect() and end() set stopped_ and shut the
 * socket down, which ends the reader, and the reader then closes the descriptor.
 */
#include "platform/gamekit/Match.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/gamekit/MatchWire.h"

namespace platform {

namespace {

// Shared by every match; atomic because setStallLimit may run while writers read it.
std::atomic<double> gStallLimit{5.0};
constexpr int kPollStepMs = 50;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// fd_ must stay declared before socket_: members initialise in declaration order, so the number is
// read before the descriptor is moved.
Match::Match(OwnedFd fd, PlayerRecord localPlayer, PlayerRecord peer)
    : fd_(fd.get()), socket_(std::move(fd)), local_(std::move(localPlayer)), peer_(std::move(peer)) {}

Match::~Match() { closeSocket(); }

void Match::setStallLimit(double seconds) { gStallLimit = seconds; }

void Match::closeSocket() {
    // Under the write lock, so a send never reaches a descriptor number that was reused.
    std::lock_guard lock(writeMutex_);
    // The exchange makes the close happen once, whether the reader or the destructor comes first.
    if (!closed_.exchange(true)) socket_.reset();
}

std::shared_ptr<Match> Match::create(OwnedFd fd, PlayerRecord localPlayer, PlayerRecord peer) {
    std::shared_ptr<Match> match(new Match(std::move(fd), std::move(localPlayer), std::move(peer)));
    // Each lambda holds a shared_ptr, so the destructor runs only after both loops have returned.
    if (!startThread([match] { match->readLoop(); }, "match-reader")) {
        Log("Match not started: no thread for reading it");
        // No writer exists yet and nothing reads, so the socket is closed directly;
        // disconnectedHere_ keeps any event from being reported.
        match->disconnectedHere_ = true;
        match->closeSocket();
        return nullptr;
    }
    if (!startThread([match] { match->writeLoop(); }, "match-writer")) {
        Log("Match not started: no thread for writing it");
        // The reader is already running, so the socket is shut down rather than closed; the reader
        // closes it once it stops.
        match->disconnect();
        return nullptr;
    }
    return match;
}

std::vector<PlayerRecord> Match::players() const { return {peer_}; }

void Match::setDelegate(const std::shared_ptr<MatchDelegate>& delegate) {
    {
        std::lock_guard lock(mutex_);
        delegate_ = delegate;
    }
    // Events that waited for a delegate are handed to it on the drain this posts.
    postDrain();
}

size_t Match::incomingCount() const {
    std::lock_guard lock(inMutex_);
    return inbox_.size();
}

size_t Match::outgoingCount() const {
    std::lock_guard lock(outMutex_);
    return outbox_.size();
}

// --- Receiving ---

bool Match::deliver(std::optional<std::string> event) {
    {
        std::lock_guard lock(inMutex_);
        if (event) {
            // For example, 1,048,000 bytes waiting plus a 1,000-byte frame gives 1,049,000, over
            // the 1,048,576 bound, so the inbox is emptied and the reader ends the match.
            if (inbox_.size() >= kMaxIncomingMessages || inboxBytes_ + event->size() > kMaxIncomingBytes) {
                // Nothing of a peer that floods the game is kept.
                inbox_.clear();
                inboxBytes_ = 0;
                return false;
            }
            inboxBytes_ += event->size();
        }
        // The peer-left event (nullopt) bypasses both bounds, so it is queued even right after a
        // flood emptied the inbox.
        inbox_.push_back(std::move(event));
    }
    postDrain();
    return true;
}

void Match::postDrain() {
    {
        std::lock_guard lock(inMutex_);
        // A drain is already waiting; it will take this event too.
        if (drainPosted_) return;
        drainPosted_ = true;
    }
    // One pending task per match, however many frames wait behind it.
    std::weak_ptr<Match> weak = weak_from_this();
    // The task holds only a weak_ptr, so a queued drain does not keep a finished match alive.
    RunLoop::main().post([weak] {
        if (const auto self = weak.lock()) self->drain();
    });
}

void Match::drain() {
    std::shared_ptr<MatchDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
    }
    std::deque<std::optional<std::string>> batch;
    {
        std::lock_guard lock(inMutex_);
        // Cleared before the batch is taken, so an event that arrives during delegate calls posts
        // a new drain.
        drainPosted_ = false;
        // After our own disconnect nothing counts; without a delegate the events wait for one.
        if (disconnectedHere_.load()) {
            inbox_.clear();
            inboxBytes_ = 0;
        }
        if (!delegate) return;
        batch.swap(inbox_);
        inboxBytes_ = 0;
    }
    // Keeps the match alive through delegate calls, which may drop the caller's last reference.
    const auto self = shared_from_this();
    for (auto& event : batch) {
        // A delegate may call disconnect() from inside a callback; the rest of the batch is then
        // discarded.
        if (disconnectedHere_.load()) return;
        // Data that came in before the peer closed still counts.
        if (event) delegate->match(self, *event, peer_);
        else delegate->match(self, peer_, PlayerStateDisconnected);
        ++delivered_;
    }
}

void Match::readLoop() {
    const LimitedLogScope limited(peerLog_);
    for (;;) {
        char header[MatchWire::kHeaderBytes];
        // No time limit: the wait ends on end of stream or error, or when stopped_ is set (seen
        // within one poll step).
        if (!MatchWire::readExact(fd_, header, sizeof header, -1, &stopped_)) break;
        const uint32_t length = MatchWire::frameLength(header);
        // The length counts the type byte, so zero cannot be a valid frame.
        if (length == 0) {
            Log("Malformed match message dropped");
            continue;
        }
        // The largest valid length is the type byte plus the largest payload: 196,608 + 1 =
        // 196,609; 196,610 is skipped.
        if (length > MatchWire::kMaxDataBytes + 1) {
            // Skipped in pieces, so the stream stays in step and no large buffer is taken.
            Log("Oversized match message dropped");
            char sink[4096];
            uint32_t left = length;
            bool ok = true;
            while (left > 0 && ok) {
                const uint32_t piece = std::min<uint32_t>(left, sizeof sink);
                ok = MatchWire::readExact(fd_, sink, piece, -1, &stopped_);
                left -= piece;
            }
            if (!ok) break;
            continue;
        }
        // length is at least 1 here, so body[0] exists.
        std::string body(length, '\0');
        if (!MatchWire::readExact(fd_, body.data(), length, -1, &stopped_)) break;
        if (body[0] != MatchWire::kData) {
            Log("Malformed match message dropped");
            continue;
        }
        if (!deliver(body.substr(1))) {
            LogEnding(peerLog_, "Match ended: the opponent sends faster than the game reads");
            break;
        }
    }
    // Sets stopped_ so that the writer exits and later sends are refused.
    markStopped();
    // After this side's own disconnect, the peer's leaving is not reported.
    if (!disconnectedHere_.load()) deliver(std::nullopt);
    closeSocket();
}

// --- Sending ---

std::optional<GameKitError> Match::sendDataToAllPlayers(const std::string& data, int mode) {
    (void)mode;  // the connection is always reliable and ordered
    if (data.size() > MatchWire::kMaxDataBytes)
        return MakeGameKitError(GameKitErrorMatchFailed, "The data is too long for a match message");
    bool full = false;
    {
        std::lock_guard lock(outMutex_);
        // Checked under outMutex_, where stopped_ is written, so a frame either queues before the
        // writer sees the stop or is refused.
        if (stopped_.load() || closed_.load())
            return MakeGameKitError(GameKitErrorNotConnected, "The match is not connected");
        full = outbox_.size() >= kMaxOutgoingMessages || outboxBytes_ + data.size() > kMaxOutgoingBytes;
        if (!full) {
            outbox_.push_back(data);
            outboxBytes_ += data.size();
        }
    }
    // end() runs outside outMutex_, because markStopped takes that mutex.
    if (full) {
        end("Match ended: the opponent does not read what is sent");
        return MakeGameKitError(GameKitErrorNotConnected, "The match is not connected");
    }
    outChanged_.notify_all();
    return std::nullopt;
}

void Match::writeLoop() {
    for (;;) {
        std::string frame;
        {
            std::unique_lock lock(outMutex_);
            // Timed, so a stop that raced the wait is still seen.
            outChanged_.wait_for(lock, std::chrono::milliseconds(100),
                                 [&] { return stopped_.load() || !outbox_.empty(); });
            // Stop wins over waiting frames; they are dropped with the outbox below.
            if (stopped_.load()) break;
            if (outbox_.empty()) continue;
            // The front is copied, not popped, so outgoingCount and outboxBytes_ include it until
            // it is fully written; the lock is released for the write.
            frame = MatchWire::frame(MatchWire::kData, outbox_.front());
        }
        if (!writeWhole(frame)) break;
        std::lock_guard lock(outMutex_);
        outboxBytes_ -= outbox_.front().size();
        outbox_.pop_front();
    }
    std::lock_guard lock(outMutex_);
    outbox_.clear();
    outboxBytes_ = 0;
}

bool Match::writeWhole(const std::string& frame) {
    size_t sent = 0;
    // Reset on every accepted byte, so the stall limit counts time without progress, not a frame's
    // total send time.
    auto progress = std::chrono::steady_clock::now();
    while (sent < frame.size()) {
        if (stopped_.load()) return false;
        ssize_t n;
        {
            std::lock_guard lock(writeMutex_);
            if (closed_.load()) return false;
            // MSG_DONTWAIT keeps writeMutex_ from being held across a blocked send; MSG_NOSIGNAL
            // avoids SIGPIPE.
            n = send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (n > 0) {
            sent += static_cast<size_t>(n);
            progress = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // With the default of 5, more than five seconds without any byte accepted ends the
            // match.
            if (secondsSince(progress) > gStallLimit.load()) {
                end("Match ended: the opponent stopped reading");
                return false;
            }
            pollfd p{fd_, POLLOUT, 0};
            // Waits for room outside the lock, at most 50 ms, then checks stopped_ and the stall
            // time again.
            poll(&p, 1, kPollStepMs);
            continue;
        }
        return false;
    }
    return true;
}

// --- Ending ---

void Match::end(const char* why) {
    LogEnding(peerLog_, why);
    stopConnection();
}

void Match::disconnect() {
    // Set before the stop, so the reader skips the disconnected event and drain discards what is
    // waiting.
    disconnectedHere_ = true;
    stopConnection();
}

bool Match::markStopped() {
    bool already = false;
    {
        std::lock_guard lock(outMutex_);
        already = stopped_.exchange(true);
    }
    outChanged_.notify_all();
    return !already;
}

void Match::stopConnection() {
    // Only the first caller shuts the connection down.
    if (!markStopped()) return;
    std::lock_guard lock(writeMutex_);
    // shutdown, not close: the reader's receive sees end of stream while the number stays valid
    // until the reader closes it.
    if (!closed_.load()) shutdown(fd_, SHUT_RDWR);
}

bool Match::isConnected() const { return !stopped_.load(); }

std::shared_ptr<VoiceChat> Match::voiceChatWithName(const std::string& name) {
    if (!VoiceChat::isVoIPAllowed()) return nullptr;
    return std::make_shared<VoiceChat>(name);
}

}  // namespace platform
