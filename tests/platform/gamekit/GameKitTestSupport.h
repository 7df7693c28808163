#pragma once
// Temporary rendezvous and store folders, signed-in local players, a main-loop pump and a fixture
// for searches for the GameKit stand-in's tests.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/gamekit/GameKitFolders.h"
#include "platform/gamekit/LocalPlayer.h"
#include "platform/gamekit/Match.h"
#include "platform/gamekit/Matchmaker.h"
#include "platform/gamekit/Rendezvous.h"
#include "tests/support/TempFolder.h"

namespace gamekittest {

// A temporary folder holding the rendezvous and store folders, which point there while it lives.
class TempFolders {
public:
    TempFolders() {
        platform::GameKitFolders::setRendezvousDirectory(folder_.file("rendezvous"));
        platform::GameKitFolders::setStoreDirectory(folder_.file("store"));
    }
    ~TempFolders() {
        platform::GameKitFolders::setRendezvousDirectory("");
        platform::GameKitFolders::setStoreDirectory("");
    }
    TempFolders(const TempFolders&) = delete;
    TempFolders& operator=(const TempFolders&) = delete;
    const std::string& root() const { return folder_.path(); }

private:
    TempFolder folder_;
};

// Runs the main loop until `done` holds (real time, bounded).
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
    return platform::RunLoop::main().runUntil(done, seconds);
}

inline std::shared_ptr<platform::LocalPlayer> signedIn(const std::string& id) {
    platform::RunLoop::markMainThread();
    auto player = std::make_shared<platform::LocalPlayer>(platform::PlayerRecord{id, id + "-alias"});
    bool done = false;
    player->setAuthenticateHandler([&](std::shared_ptr<platform::GameKitScreen> screen) {
        EXPECT_EQ(screen, nullptr);
        done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return done; }));
    return player;
}

// Where the socket of the copy that published `entry` lies.
inline std::string socketPath(const platform::Invite& entry) {
    return platform::GameKitFolders::rendezvousDirectory() + "/" + platform::Rendezvous::socketName(entry);
}

// The address of the socket at `path`, or, `abstract`, of the name `path` in the abstract namespace.
inline sockaddr_un unixAddress(const std::string& path, bool abstract = false) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const size_t at = abstract ? 1 : 0;  // a name in the abstract namespace begins with a zero byte
    path.copy(a.sun_path + at, sizeof a.sun_path - 1 - at);
    return a;
}

// What a search's completion brought.
struct Outcome {
    std::shared_ptr<platform::Match> match;
    std::optional<platform::GameKitError> error;
    bool done = false;
    platform::Matchmaker::Completion completion() {
        return [this](std::shared_ptr<platform::Match> m, std::optional<platform::GameKitError> e) {
            match = std::move(m);
            error = std::move(e);
            done = true;
        };
    }
};

// Searches in temporary folders; every search is cancelled, every match closed and every thread
// finished at the end.
class MatchmakingTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Matchmaker::setWaitLimit(20.0); }
    void TearDown() override {
        for (auto& m : matchmakers) m->cancel();
        for (auto& m : matches)
            if (m) m->disconnect();
        EXPECT_TRUE(platform::waitForThreads(10.0));
        platform::RunLoop::main().runUntilIdle();
        platform::RunLoop::main().clear();
    }
    std::shared_ptr<platform::Matchmaker> matchmaker(const std::shared_ptr<platform::LocalPlayer>& player) {
        matchmakers.push_back(std::make_shared<platform::Matchmaker>(player));
        return matchmakers.back();
    }
    static std::optional<platform::Invite> waitForEntry(const std::string& path) {
        std::optional<platform::Invite> entry;
        pumpUntil([&] { return (entry = platform::Rendezvous::read(path)).has_value(); });
        return entry;
    }

    TempFolders folders;
    std::vector<std::shared_ptr<platform::Matchmaker>> matchmakers;
    std::vector<std::shared_ptr<platform::Match>> matches;
};

}  // namespace gamekittest
