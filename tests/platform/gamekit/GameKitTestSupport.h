#pragma once
// Temporary rendezvous and store folders, signed-in local players and a main-loop pump for the
// GameKit stand-in's tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/gamekit/GameKitFolders.h"
#include "platform/gamekit/LocalPlayer.h"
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

}  // namespace gamekittest
