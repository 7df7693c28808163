#include "platform/gamekit/Matchmaker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/LogLimiter.h"
#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StopRequest.h"
#include "platform/foundation/Thread.h"
#include "platform/gamekit/JsonField.h"
#include "platform/gamekit/MatchWire.h"
#include "platform/gamekit/Rendezvous.h"

namespace platform {

namespace {

std::atomic<double> gWaitLimit{300.0};
// How long a waiting copy gives a connection, from its connect, to send a whole hello. An honest
// copy sends it at once, so the bytes are there within a millisecond; a quarter of the
// joiner's patience leaves room for a loaded machine while a connection that holds back is let go
// long before anyone joining could give up.
constexpr double kHelloDeadline = 0.5;

bool sameToken(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string helloText(const PlayerRecord& player, const std::string& token) {
    return nlohmann::json{{"magic", Rendezvous::kMagic}, {"playerID", player.playerID}, {"alias", player.alias},
                          {"token", token}}
        .dump();
}

// The peer of a hello whose magic and token are right, or nothing.
std::optional<PlayerRecord> checkHello(const MatchWire::Frame& frame, const std::string& token) {
    const auto json = nlohmann::json::parse(frame.payload, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto str = [&](const char* key) { return JsonStringField(json, key); };
    if (str("magic") != Rendezvous::kMagic || !sameToken(str("token"), token)) return std::nullopt;
    PlayerRecord peer{str("playerID"), str("alias")};
    if (peer.playerID.empty() || peer.playerID.size() > 256 || peer.alias.size() > 256) return std::nullopt;
    return peer;
}

// The outcome of joining a published entry.
struct Joined {
    OwnedFd fd;          // the connection to the host, when it answered
    bool stale = false;  // nobody listens on the entry's socket any more: the entry is left over
};

// A connection to the waiting copy whose hello has not all come yet.
struct Waiting {
    OwnedFd fd;
    double deadline = 0;
    std::string bytes;
};

// Takes a new connection into `waiting`, from this user only; when too many wait, the oldest goes.
void takeConnection(int listener, std::vector<Waiting>& waiting, double deadline) {
    OwnedFd fd(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd) return;
    if (!MatchWire::peerIsThisUser(fd.get())) {
        Log("Match connection from an unknown peer refused");
        return;
    }
    if (waiting.size() >= Matchmaker::kMaxWaitingConnections) {
        Log("Match connection without a hello in time closed");
        waiting.erase(waiting.begin());
    }
    waiting.push_back({std::move(fd), deadline, {}});
}

}  // namespace

class Matchmaker::Search : public std::enable_shared_from_this<Search> {
public:
    explicit Search(std::shared_ptr<LocalPlayer> player) : player_(std::move(player)) {}

    // On the search's thread.
    void find(const MatchRequest& request, const Completion& completion);
    void join(const Invite& invite, const Completion& completion);
    // A search whose thread the system refused ends with an error, on the main thread.
    void refuse(const Completion& completion);
    void cancel();

private:
    // Whether the search is over before its time: cancelled, or a stop was asked for.
    bool ended() const { return cancelled_.load() || stopRequested(); }
    Joined connectTo(const Invite& entry, const PlayerRecord& local, PlayerRecord& peer);
    // The peer's connection, or none; `retry` when another copy published its entry at `path` first.
    OwnedFd hostAndWait(const MatchRequest& request, const std::string& path, PlayerRecord& peer, bool& retry);
    OwnedFd acceptPeer(int listener, const std::string& token, const MatchRequest& request, PlayerRecord& peer);
    void finish(const Completion& completion, OwnedFd fd, const PlayerRecord& peer, std::optional<GameKitError> error);

    const std::shared_ptr<LocalPlayer> player_;
    std::atomic<bool> cancelled_{false};
    // Readable from cancel() on (never read), so that every wait of the search polls it and ends at
    // once, as it does for stopDescriptor().
    const OwnedFd cancelEvent_{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    // Bounds the lines about connections the waiting copy turns away, across all its rounds.
    const std::shared_ptr<LogLimiter> turnedAway_ = std::make_shared<LogLimiter>("connections to the waiting copy");
    // Guards hosted_, and keeps publishing and cancel() apart: once cancel() has run, nothing is
    // published, and what was published is withdrawn before cancel() returns.
    std::mutex hostMutex_;
    std::weak_ptr<HostedEntry> hosted_;
};

void Matchmaker::setWaitLimit(double seconds) { gWaitLimit = seconds; }

Matchmaker::Matchmaker(std::shared_ptr<LocalPlayer> player) : search_(std::make_shared<Search>(std::move(player))) {}

Matchmaker::~Matchmaker() { cancel(); }

void Matchmaker::cancel() { search_->cancel(); }

void Matchmaker::findMatch(const MatchRequest& request, Completion completion) {
    const auto search = search_;
    if (!startThread([search, request, completion] { search->find(request, completion); }, "matchmaker"))
        search->refuse(completion);
}

void Matchmaker::joinInvite(const Invite& invite, Completion completion) {
    const auto search = search_;
    if (!startThread([search, invite, completion] { search->join(invite, completion); }, "matchmaker"))
        search->refuse(completion);
}

void Matchmaker::Search::cancel() {
    std::shared_ptr<HostedEntry> hosted;
    {
        std::lock_guard lock(hostMutex_);
        cancelled_ = true;
        hosted = hosted_.lock();
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = write(cancelEvent_.get(), &one, sizeof one);
    if (hosted) hosted->withdraw();
}

Joined Matchmaker::Search::connectTo(const Invite& entry, const PlayerRecord& local, PlayerRecord& peer) {
    const auto clock = Clock::current();
    const int cancel = cancelEvent_.get();
    auto visit = Rendezvous::visit(entry, clock->now() + kConnectLimit, cancel);
    Joined joined;
    joined.stale = visit.leftOver;
    // A wait that a stop or cancel() ended says nothing: the run or the search is ending.
    if (!visit.fd) {
        if (visit.late && !ended()) Log("Match host refused or not answering");
        return joined;
    }
    // The host's whole hello is due within the limit, counted before ours goes out.
    const double deadline = clock->now() + kHelloLimit;
    if (!MatchWire::writeFrame(visit.fd.get(), MatchWire::kHello, helloText(local, entry.token))) return joined;
    const auto frame = MatchWire::readHello(visit.fd.get(), deadline, cancel);
    const auto host = frame ? checkHello(*frame, entry.token) : std::nullopt;
    if (!host || host->playerID != entry.sender.playerID) {
        if (!ended()) Log("Match host refused or not answering");
        return joined;
    }
    peer = *host;
    joined.fd = std::move(visit.fd);
    return joined;
}

void Matchmaker::Search::finish(const Completion& completion, OwnedFd fd, const PlayerRecord& peer,
                                std::optional<GameKitError> error) {
    // Nothing is reported once a stop was asked for, and nothing touches the main loop, which may be
    // gone by now: the run is ending, as after cancel().
    if (stopRequested()) return;
    std::shared_ptr<Match> match;
    if (fd) {
        PlayerDirectory::remember(peer);
        match = Match::create(std::move(fd), player_->record(), peer);
        if (!match) error = MakeGameKitError(GameKitErrorMatchFailed, "The match could not be started");
    }
    const auto self = shared_from_this();
    RunLoop::main().post([self, completion, match, error] {
        if (self->cancelled_.load()) {
            if (match) match->disconnect();
            return;
        }
        if (completion) completion(match, error);
    });
}

void Matchmaker::Search::find(const MatchRequest& request, const Completion& completion) {
    const PlayerRecord local = player_->record();
    if (!player_->isAuthenticated()) {
        finish(completion, {}, {}, MakeGameKitError(GameKitErrorNotAuthenticated, "Not signed in"));
        return;
    }
    PlayerRecord peer;
    // The tokens of hosts that did not take this search's connection. Tried again each round, a
    // copy that is stopped would spend all of them, and two copies searching at once would never
    // meet: the search looks past them, to the lobby's next place.
    std::vector<std::string> passedOver;
    const auto isPassedOver = [&](const Invite& entry) {
        return std::find(passedOver.begin(), passedOver.end(), entry.token) != passedOver.end();
    };
    // A few rounds: a lobby entry left by a copy that is gone is cleared and taken over.
    for (int round = 0; round < 4 && !ended(); ++round) {
        std::string path =
            request.recipients.empty() ? Rendezvous::lobbyPath() : Rendezvous::invitePath(request.recipients.front());
        if (request.recipients.empty()) {
            auto entry = Rendezvous::read(path);
            for (size_t place = 1; entry && isPassedOver(*entry) && place <= passedOver.size(); ++place)
                entry = Rendezvous::read(path = Rendezvous::lobbyPath(place));
            if (entry && entry->sender.playerID != local.playerID) {
                auto joined = connectTo(*entry, local, peer);
                if (joined.fd) return finish(completion, std::move(joined.fd), peer, std::nullopt);
                // Only an entry nobody waits for any more is known to be left over; a host that
                // was slow or busy this time keeps its place in the lobby, passed over by this search.
                if (joined.stale) Rendezvous::withdraw(path, entry->token);
                else passedOver.push_back(entry->token);
                continue;
            }
            if (entry) Rendezvous::withdraw(path, entry->token);
        }
        bool retry = false;
        auto fd = hostAndWait(request, path, peer, retry);
        if (fd) return finish(completion, std::move(fd), peer, std::nullopt);
        if (!retry) break;  // waited in vain or cancelled
    }
    finish(completion, {}, {}, MakeGameKitError(GameKitErrorMatchFailed, "No opponent was found"));
}

void Matchmaker::Search::refuse(const Completion& completion) {
    Log("Matchmaking not started: no thread for it");
    finish(completion, {}, {}, MakeGameKitError(GameKitErrorMatchFailed, "Matchmaking could not be started"));
}

void Matchmaker::Search::join(const Invite& invite, const Completion& completion) {
    PlayerRecord peer;
    auto joined = connectTo(invite, player_->record(), peer);
    if (joined.fd) return finish(completion, std::move(joined.fd), peer, std::nullopt);
    finish(completion, {}, {}, MakeGameKitError(GameKitErrorMatchFailed, "The invitation is no longer valid"));
}

// Waits on a socket published at `path` in the rendezvous folder. Returns the peer's socket; none
// with `retry` when the entry could not be published (another copy was faster), none without it
// when nobody came in time.
OwnedFd Matchmaker::Search::hostAndWait(const MatchRequest& request, const std::string& path, PlayerRecord& peer,
                                        bool& retry) {
    retry = false;
    const Invite entry{player_->record(), Rendezvous::newToken()};
    if (!request.recipients.empty()) Rendezvous::withdraw(path, Rendezvous::read(path).value_or(Invite{}).token);
    std::shared_ptr<HostedEntry> hosted;
    {
        std::lock_guard lock(hostMutex_);
        if (ended()) return {};
        hosted = HostedEntry::open(path, entry, static_cast<int>(kMaxWaitingConnections), retry);
        if (!hosted) return {};
        hosted_ = hosted;
    }
    OwnedFd fd = acceptPeer(hosted->listener(), entry.token, request, peer);
    hosted->withdraw();
    return fd;
}

// Serves every connection that comes at once, so none can hold the others up: each has
// kHelloDeadline from its connect to send a whole hello with the entry's token, and one that sends
// anything else is closed as soon as that shows. A stop or cancel() ends the wait at once.
OwnedFd Matchmaker::Search::acceptPeer(int listener, const std::string& token, const MatchRequest& request,
                                       PlayerRecord& peer) {
    // Whoever connects can make these lines at will.
    const LimitedLogScope limited(turnedAway_);
    const auto clock = Clock::current();
    const double end = clock->now() + gWaitLimit.load();
    const PlayerRecord local = player_->record();
    std::vector<Waiting> waiting;
    while (!ended() && clock->now() < end) {
        std::vector<pollfd> polled{{listener, POLLIN, 0}};
        for (const auto& w : waiting) polled.push_back({w.fd.get(), POLLIN, 0});
        const auto wait = MatchWire::waitStep(polled, end, cancelEvent_.get());
        if (wait == MatchWire::Wait::Stopped) break;
        if (wait == MatchWire::Wait::Ready) {
            // Newest first, so erasing one keeps the places of those still to look at.
            for (size_t i = waiting.size(); i-- > 0;) {
                if (polled[i + 1].revents == 0) continue;
                bool failed = false;
                const auto frame = MatchWire::readHelloPart(waiting[i].fd.get(), waiting[i].bytes, failed);
                if (!frame && !failed) continue;
                const auto hello = frame ? checkHello(*frame, token) : std::nullopt;
                const bool invited =
                    request.recipients.empty() || (hello && hello->playerID == request.recipients.front());
                if (hello && invited && hello->playerID != local.playerID &&
                    MatchWire::writeFrame(waiting[i].fd.get(), MatchWire::kHello, helloText(local, token))) {
                    peer = *hello;
                    return std::move(waiting[i].fd);
                }
                Log("Match connection from an unknown peer refused");
                waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
            }
            if (polled[0].revents & POLLIN) takeConnection(listener, waiting, clock->now() + kHelloDeadline);
        }
        // Only after what has come was read: a hello already there is never turned away as late.
        const double now = clock->now();
        const auto late =
            std::remove_if(waiting.begin(), waiting.end(), [&](const Waiting& w) { return now >= w.deadline; });
        if (late != waiting.end()) Log("Match connection without a hello in time closed");
        waiting.erase(late, waiting.end());
    }
    return {};
}

}  // namespace platform
