#pragma once
// Fakes of the game screen's side of the link, a presenter that shows nothing, links with their own
// signed-in players and defaults, and matches over a socket pair, so messages travel for real.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chess/ChessGameJudge.h"
#include "core/ChessBoardData.h"
#include "core/CheckersGameHistory.h"
#include "gamecenter/GameCenter.h"
#include "gamecenter/MatchProtocol.h"
#include "gamecenter/RemotePlayer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/gamekit/GameKitFolders.h"
#include "platform/gamekit/Match.h"
#include "platform/gamekit/MatchWire.h"
#include "tests/platform/gamekit/GameKitTestSupport.h"

namespace gctest {

struct FakeScreen : RemoteGameDelegate, RemoteGameDelegate::ActivityGadget {
    void dismissActiveDialog() override { calls.push_back("dismissActiveDialog"); }
    void flipBoard() override { calls.push_back("flipBoard"); }
    void startRemoteGameWithTurn(int turn) override { calls.push_back("startRemoteGameWithTurn:" + std::to_string(turn)); }
    void startRemoteInvitedGameWithTurn(int turn) override {
        calls.push_back("startRemoteInvitedGameWithTurn:" + std::to_string(turn));
    }
    void cleanSelection() override { calls.push_back("cleanSelection"); }
    RemoteGameDelegate::ActivityGadget* activityGadget() override { return this; }
    void startAnimating() override { calls.push_back("startAnimating"); }
    void stopAnimating() override { calls.push_back("stopAnimating"); }
    void presentSelection(std::nullptr_t) override { calls.push_back("presentSelection"); }
    void handleDrawPoposition() override { calls.push_back("handleDrawPoposition"); }
    void handleDrawRejection() override { calls.push_back("handleDrawRejection"); }
    std::shared_ptr<CheckersGameJudge> judge() override { return gameJudge; }
    void presentRemoteDisconnected() override { calls.push_back("presentRemoteDisconnected"); }
    void makeForcedUndo(size_t, const std::string&, std::shared_ptr<void> untilDone) override {
        calls.push_back("makeForcedUndo");
        if (onForcedUndo) onForcedUndo(std::move(untilDone));
    }
    void presentRemoteDraw() override { calls.push_back("presentRemoteDraw"); }
    void presentRemoteSurrender() override { calls.push_back("presentRemoteSurrender"); }

    bool called(const std::string& name) const {
        for (const auto& c : calls)
            if (c == name) return true;
        return false;
    }

    std::vector<std::string> calls;
    std::shared_ptr<CheckersGameJudge> gameJudge;
    // What the screen does beyond recording the call; the link waits until `untilDone` is let go.
    std::function<void(std::shared_ptr<void> untilDone)> onForcedUndo;
};

struct FakePresenter : GameCenterPresenter {
    bool hasRootViewController() const override { return root; }
    bool rootViewIsInWindow() const override { return inWindow; }
    void presentScreen(const std::shared_ptr<platform::GameKitScreen>& screen) override { presented.push_back(screen); }
    void dismissPresentedScreen() override { ++dismissed; }
    void presentAlert(const std::string& title, const std::string& message, const std::string&) override {
        alerts.push_back(title + ": " + message);
    }
    bool root = true;
    bool inWindow = true;
    std::vector<std::shared_ptr<platform::GameKitScreen>> presented;
    int dismissed = 0;
    std::vector<std::string> alerts;
};

using gamekittest::pumpUntil;
using TempRoot = gamekittest::TempFolders;

// One device: its link, the fake screen and presenter, and (once made) its chess game.
struct Device {
    Device(const TempRoot& root, const std::string& id)
        : player(std::make_shared<platform::LocalPlayer>(platform::PlayerRecord{id, id})),
          defaults(std::make_shared<platform::UserDefaults>(root.root() + "/" + id + ".json")),
          center(std::make_shared<GameCenter>(GameCenter::Environment{player, defaults, "board"})),
          presenter(std::make_shared<FakePresenter>()) {
        center->setPresenter(presenter);
    }
    // Registers the fake screen and lets the sign-in run (1.0 s of virtual time and a little more).
    void signIn() {
        center->registerDelegate(&screen);
        platform::RunLoop::main().runFor(1.05);
        ASSERT_TRUE(center->isLoggedIn());
    }
    // A chess game whose second player is the remote player; the local player begins unless not.
    void startGame(bool localBegins) {
        board = ChessBoardData::create();
        local = std::make_shared<CheckersPlayer>();
        remote = std::make_shared<RemotePlayer>(center);
        judge = ChessGameJudge::create(board, local, remote);
        screen.gameJudge = judge;
        judge->BeginGameWithFirstPlayerCheckerType(0, localBegins, 0.0, 0.0, 0.0);
    }
    std::string history() const { return judge->History()->ToString(); }
    std::string fen() const { return board->ToFenStringWithTurn(judge->TurnCheckerType()); }

    std::shared_ptr<platform::LocalPlayer> player;
    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<GameCenter> center;
    std::shared_ptr<FakePresenter> presenter;
    FakeScreen screen;
    std::shared_ptr<ChessBoardData> board;
    std::shared_ptr<CheckersPlayer> local;
    std::shared_ptr<RemotePlayer> remote;
    std::shared_ptr<ChessGameJudge> judge;
};

// A match for `device` whose other end the test holds as a raw socket.
struct RawPeer {
    // `bufferBytes` shrinks both socket buffers, so a peer that does not read stalls soon.
    RawPeer(Device& device, const std::string& peerID = "peer", int bufferBytes = 0) {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        if (bufferBytes > 0) {
            setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
            setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
        }
        fd = fds[1];
        match = platform::Match::create(platform::OwnedFd(fds[0]), device.player->record(), {peerID, peerID});
        match->setDelegate(device.center);
    }
    ~RawPeer() {
        match->disconnect();
        close(fd);
    }
    // The next message the device sent, or none within `ms`.
    std::optional<std::string> next(int ms = 2000) {
        char header[platform::MatchWire::kHeaderBytes];
        if (!platform::MatchWire::readExact(fd, header, sizeof header, ms)) return std::nullopt;
        const uint32_t length = platform::MatchWire::frameLength(header);
        std::string body(length, '\0');
        if (!platform::MatchWire::readExact(fd, body.data(), length, ms)) return std::nullopt;
        return body.substr(1);
    }
    bool send(const std::string& text) {
        if (!platform::MatchWire::writeFrame(fd, platform::MatchWire::kData, text)) return false;
        ++sent;
        return true;
    }
    // Sends and runs the main loop until the device has taken in the text and all sent before it.
    // (`log` is not needed: the wait counts what the match handed over, not log lines, which a
    // flood may hold back.)
    bool deliver(const std::string& text, platform::LogCapture* /*log*/ = nullptr) {
        return send(text) && pumpUntil([&] { return match->deliveredCount() >= sent; });
    }

    int fd = -1;
    std::shared_ptr<platform::Match> match;
    size_t sent = 0;  // data frames sent
};

// Two devices joined by a socket-pair match through the real handshake: `a` looks for a match
// with `turn`, "finds" this one and proposes; `b` accepts. Afterwards each is the other's current
// match and both screens have been told to start.
inline void connect(Device& a, Device& b, int turn) {
    a.center->startNewGameWithTurn(turn);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto ma = platform::Match::create(platform::OwnedFd(fds[0]), a.player->record(), b.player->record());
    auto mb = platform::Match::create(platform::OwnedFd(fds[1]), b.player->record(), a.player->record());
    mb->setDelegate(b.center);
    a.center->matchmakerViewController(nullptr, ma);
    Device& mover = turn == 1 ? a : b;
    ASSERT_TRUE(pumpUntil([&] { return mover.screen.called("presentSelection") && b.center->currentMatch() == mb; }));
    platform::RunLoop::main().runFor(0.01);
}

}  // namespace gctest
