// Messages of a hostile peer, one per line, through the whole receiving side: the match link
// (GameCenter), the remote player's queue and applier, and the chess judge of a running game. The
// local player answers every turn with its first legal move, so histories grow on both sides.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "chess/ChessGameJudge.h"
#include "core/ChessBoardData.h"
#include "core/CheckersGameHistory.h"
#include "gamecenter/GameCenter.h"
#include "gamecenter/RemoteGameDelegate.h"
#include "gamecenter/RemotePlayer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gamekit/GameKitFolders.h"
#include "platform/gamekit/Match.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr size_t kLongestPeerLine = 200;

// The game screen as far as the link reaches it; a forced undo is done at once.
struct Screen : RemoteGameDelegate {
    std::shared_ptr<CheckersGameJudge> judge() override { return game; }
    void makeForcedUndo(size_t count, const std::string& record, std::shared_ptr<void>) override {
        if (game && RemotePlayer::isLastRecord(*game, count, record)) game->UndoLastRoutedMove();
    }
    std::shared_ptr<CheckersGameJudge> game;
};

struct Setup {
    Setup() {
        platform::RunLoop::markMainThread();
        platform::Clock::install(std::make_shared<platform::VirtualClock>());
        // What the peer sends never makes a long line; only this device's own sends may.
        platform::setLogSink([](const std::string& line) {
            if (line.size() > kLongestPeerLine && line.rfind("Send: ", 0) != 0) std::abort();
        });
        platform::GameKitFolders::setRendezvousDirectory(folder.file("rendezvous"));
        platform::GameKitFolders::setStoreDirectory(folder.file("store"));
    }
    TempFolder folder;  // removed when the run ends
};

void pumpWhile(const std::function<bool()>& busy) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (busy() && std::chrono::steady_clock::now() < until) {
        platform::RunLoop::main().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    platform::RunLoop::main().runUntilIdle();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size == 0) return 0;
    const bool localBegins = data[0] & 1;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);

    auto player = std::make_shared<platform::LocalPlayer>(platform::PlayerRecord{"me", "me"});
    auto defaults = std::make_shared<platform::UserDefaults>(setup.folder.file("defaults.json"));
    auto center = std::make_shared<GameCenter>(GameCenter::Environment{player, defaults, "board"});
    Screen screen;
    center->registerDelegate(&screen);

    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    auto match = platform::Match::create(platform::OwnedFd(fds[0]), player->record(), {"peer", "peer"});
    if (!match) return 0;
    match->setDelegate(center);
    // The peer reads whatever the device sends, so the device's queue never fills.
    std::thread reader([fd = fds[1]] {
        char sink[4096];
        while (read(fd, sink, sizeof sink) > 0) {
        }
    });

    auto board = ChessBoardData::create();
    auto local = std::make_shared<CheckersPlayer>();
    auto remote = std::make_shared<RemotePlayer>(center);
    auto judge = ChessGameJudge::create(board, local, remote);
    screen.game = judge;
    judge->BeginGameWithFirstPlayerCheckerType(0, localBegins, 0.0, 0.0, 0.0);

    size_t start = 0;
    while (start <= input.size()) {
        const size_t end = std::min(input.find('\n', start), input.size());
        center->receivedMoveForMatch(match, input.substr(start, end - start));
        pumpWhile([&] { return remote->isApplying(); });
        if (judge->Status() == StatusPlaying && judge->TurnCheckerType() == local->MyCheckerType()) {
            const auto moves = judge->PossibleMoves();
            if (moves && !moves->empty()) judge->PerformMove(moves->front());
        }
        start = end + 1;
    }

    match->disconnect();
    shutdown(fds[1], SHUT_RDWR);
    reader.join();
    close(fds[1]);
    pumpWhile([] { return platform::runningThreads() > 0; });
    platform::RunLoop::main().clear();
    screen.game.reset();
    return 0;
}
