#include "platform/gamekit/Matchmaker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/gamekit/MatchWire.h"
#include "platform/gamekit/Rendezvous.h"

namespace platform {

namespace {

std::atomic<double> gWaitLimit{300.0};
constexpr int kHelloTimeoutMs = 2000;

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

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
std::optional<PlayerRecord> checkHello(int fd, const std::string& token) {
    const auto frame = MatchWire::readHello(fd, kHelloTimeoutMs);
    if (!frame) return std::nullopt;
    const auto json = nlohmann::json::parse(frame->payload, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto str = [&](const char* key) {
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (str("magic") != Rendezvous::kMagic || !sameToken(str("token"), token)) return std::nullopt;
    PlayerRecord peer{str("playerID"), str("alias")};
    if (peer.playerID.empty() || peer.playerID.size() > 256 || peer.alias.size() > 256) return std::nullopt;
    return peer;
}

int connectTo(const Invite& entry, const PlayerRecord& local, PlayerRecord& peer) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in address = loopback(entry.port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !MatchWire::writeFrame(fd, MatchWire::kHello, helloText(local, entry.token))) {
        close(fd);
        return -1;
    }
    const auto host = checkHello(fd, entry.token);
    if (!host || host->playerID != entry.sender.playerID) {
        Log("Match host refused or not answering");
        close(fd);
        return -1;
    }
    peer = *host;
    return fd;
}

}  // namespace

void Matchmaker::setWaitLimit(double seconds) { gWaitLimit = seconds; }

void Matchmaker::cancel() { cancelled_ = true; }

void Matchmaker::finish(const Completion& completion, int fd, const PlayerRecord& peer,
                        std::optional<GameKitError> error) {
    std::shared_ptr<Match> match;
    if (fd >= 0) {
        PlayerDirectory::remember(peer);
        match = Match::create(fd, player_->record(), peer);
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

void Matchmaker::findMatch(const MatchRequest& request, Completion completion) {
    const auto self = shared_from_this();
    const bool started = startThread(
        [self, request, completion] {
            const PlayerRecord local = self->player_->record();
            if (!self->player_->isAuthenticated()) {
                self->finish(completion, -1, {}, MakeGameKitError(GameKitErrorNotAuthenticated, "Not signed in"));
                return;
            }
            PlayerRecord peer;
            // A few rounds: a lobby entry left by a copy that is gone is cleared and taken over.
            for (int round = 0; round < 4 && !self->cancelled_.load(); ++round) {
                if (request.recipients.empty()) {
                    const auto entry = Rendezvous::read(Rendezvous::lobbyPath());
                    if (entry && entry->sender.playerID != local.playerID) {
                        const int fd = connectTo(*entry, local, peer);
                        if (fd >= 0) return self->finish(completion, fd, peer, std::nullopt);
                        Rendezvous::withdraw(Rendezvous::lobbyPath(), entry->token);
                        continue;
                    }
                    if (entry) Rendezvous::withdraw(Rendezvous::lobbyPath(), entry->token);
                }
                const int fd = self->hostAndWait(request, peer);
                if (fd >= 0) return self->finish(completion, fd, peer, std::nullopt);
                if (fd == -2) break;  // waited in vain or cancelled
            }
            self->finish(completion, -1, {}, MakeGameKitError(GameKitErrorMatchFailed, "No opponent was found"));
        },
        "matchmaker");
    if (!started) refuse(completion);
}

void Matchmaker::refuse(const Completion& completion) {
    Log("Matchmaking not started: no thread for it");
    finish(completion, -1, {}, MakeGameKitError(GameKitErrorMatchFailed, "Matchmaking could not be started"));
}

void Matchmaker::joinInvite(const Invite& invite, Completion completion) {
    const auto self = shared_from_this();
    const bool started = startThread(
        [self, invite, completion] {
            PlayerRecord peer;
            const int fd = connectTo(invite, self->player_->record(), peer);
            if (fd >= 0) return self->finish(completion, fd, peer, std::nullopt);
            self->finish(completion, -1, {}, MakeGameKitError(GameKitErrorMatchFailed, "The invitation is no longer valid"));
        },
        "matchmaker");
    if (!started) refuse(completion);
}

// Listens on a loopback port published in the rendezvous folder. Returns the peer's socket, -1 when
// the entry could not be published (another copy was faster), -2 when nobody came in time.
int Matchmaker::hostAndWait(const MatchRequest& request, PlayerRecord& peer) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -2;
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(listener);
        return -2;
    }
    const Invite entry{player_->record(), ntohs(address.sin_port), Rendezvous::newToken()};
    const std::string path =
        request.recipients.empty() ? Rendezvous::lobbyPath() : Rendezvous::invitePath(request.recipients.front());
    if (!request.recipients.empty()) Rendezvous::withdraw(path, Rendezvous::read(path).value_or(Invite{}).token);
    if (!Rendezvous::publish(path, entry)) {
        close(listener);
        return -1;
    }
    const int fd = acceptPeer(listener, entry.token, request, peer);
    Rendezvous::withdraw(path, entry.token);
    close(listener);
    return fd >= 0 ? fd : -2;
}

int Matchmaker::acceptPeer(int listener, const std::string& token, const MatchRequest& request, PlayerRecord& peer) {
    constexpr int kStepMs = 50;
    const double limit = gWaitLimit.load();
    const PlayerRecord local = player_->record();
    for (double waited = 0; waited < limit && !cancelled_.load(); waited += kStepMs / 1000.0) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, kStepMs) <= 0) continue;
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const auto hello = MatchWire::peerIsLoopback(fd) ? checkHello(fd, token) : std::nullopt;
        const bool invited = request.recipients.empty() || (hello && hello->playerID == request.recipients.front());
        if (!hello || !invited || hello->playerID == local.playerID ||
            !MatchWire::writeFrame(fd, MatchWire::kHello, helloText(local, token))) {
            Log("Match connection from an unknown peer refused");
            close(fd);
            continue;
        }
        peer = *hello;
        return fd;
    }
    return -1;
}

}  // namespace platform
