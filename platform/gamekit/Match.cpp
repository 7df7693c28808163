#include "platform/gamekit/Match.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/gamekit/MatchWire.h"

namespace platform {

namespace {
constexpr size_t kMaxPending = 256;
}  // namespace

Match::Match(int fd, PlayerRecord localPlayer, PlayerRecord peer)
    : fd_(fd), local_(std::move(localPlayer)), peer_(std::move(peer)) {}

Match::~Match() { closeSocket(); }

void Match::closeSocket() {
    // Under the write lock, so a send never reaches a descriptor number that was reused.
    std::lock_guard lock(writeMutex_);
    if (!closed_.exchange(true)) close(fd_);
}

std::shared_ptr<Match> Match::create(int fd, PlayerRecord localPlayer, PlayerRecord peer) {
    std::shared_ptr<Match> match(new Match(fd, std::move(localPlayer), std::move(peer)));
    startThread([match] { match->readLoop(); }, "match-reader");
    return match;
}

std::vector<PlayerRecord> Match::players() const { return {peer_}; }

void Match::setDelegate(const std::shared_ptr<MatchDelegate>& delegate) {
    {
        std::lock_guard lock(mutex_);
        delegate_ = delegate;
    }
    std::weak_ptr<Match> weak = weak_from_this();
    RunLoop::main().post([weak] {
        if (const auto self = weak.lock()) self->flushPending();
    });
}

void Match::flushPending() {
    // Events queued while this runs (by a delegate's own calls) are taken on the next round.
    while (!pending_.empty()) {
        std::shared_ptr<MatchDelegate> delegate;
        {
            std::lock_guard lock(mutex_);
            delegate = delegate_.lock();
        }
        if (!delegate || disconnectedHere_.load()) return;
        auto event = std::move(pending_.front());
        pending_.erase(pending_.begin());
        dispatch(std::move(event), true);
    }
}

void Match::dispatch(std::optional<std::string> event, bool fromQueue) {
    // Data that came in before the peer closed still counts; after our own disconnect nothing does.
    if (disconnectedHere_.load()) return;
    std::shared_ptr<MatchDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
    }
    if (!delegate || (!fromQueue && !pending_.empty())) {
        if (pending_.size() >= kMaxPending) {
            Log("Match message dropped: nobody reads the match");
            return;
        }
        pending_.push_back(std::move(event));
        return;
    }
    const auto self = shared_from_this();
    if (event) delegate->match(self, *event, peer_);
    else delegate->match(self, peer_, PlayerStateDisconnected);
}

std::optional<GameKitError> Match::sendDataToAllPlayers(const std::string& data, int mode) {
    (void)mode;  // the connection is always reliable and ordered
    if (data.size() > MatchWire::kMaxDataBytes)
        return MakeGameKitError(GameKitErrorMatchFailed, "The data is too long for a match message");
    std::lock_guard lock(writeMutex_);
    if (stopped_.load() || closed_.load() || !MatchWire::writeFrame(fd_, MatchWire::kData, data))
        return MakeGameKitError(GameKitErrorNotConnected, "The match is not connected");
    return std::nullopt;
}

void Match::disconnect() {
    disconnectedHere_ = true;
    if (stopped_.exchange(true)) return;
    std::lock_guard lock(writeMutex_);
    if (!closed_.load()) shutdown(fd_, SHUT_RDWR);
}

bool Match::isConnected() const { return !stopped_.load(); }

std::shared_ptr<VoiceChat> Match::voiceChatWithName(const std::string& name) {
    if (!VoiceChat::isVoIPAllowed()) return nullptr;
    return std::make_shared<VoiceChat>(name);
}

void Match::readLoop() {
    for (;;) {
        unsigned char header[4];
        if (!MatchWire::readExact(fd_, reinterpret_cast<char*>(header), 4, -1, &stopped_)) break;
        const uint32_t length = (uint32_t{header[0]} << 24) | (uint32_t{header[1]} << 16) |
                                (uint32_t{header[2]} << 8) | uint32_t{header[3]};
        if (length == 0) {
            Log("Malformed match message dropped");
            continue;
        }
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
        std::string body(length, '\0');
        if (!MatchWire::readExact(fd_, body.data(), length, -1, &stopped_)) break;
        if (body[0] != MatchWire::kData) {
            Log("Malformed match message dropped");
            continue;
        }
        deliver(body.substr(1));
    }
    stopped_ = true;
    if (!disconnectedHere_.load()) reportDisconnected();
    closeSocket();
}

void Match::deliver(std::string data) {
    std::weak_ptr<Match> weak = weak_from_this();
    RunLoop::main().post([weak, data = std::move(data)]() mutable {
        if (const auto self = weak.lock()) self->dispatch(std::move(data), false);
    });
}

void Match::reportDisconnected() {
    const auto self = shared_from_this();
    RunLoop::main().post([self] { self->dispatch(std::nullopt, false); });
}

}  // namespace platform
