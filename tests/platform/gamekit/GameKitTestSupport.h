#pragma once
// Temporary rendezvous and store folders, signed-in local players and a main-loop pump for the
// GameKit stand-in's tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/gamekit/GameKitFolders.h"
#include "platform/gamekit/LocalPlayer.h"

namespace gamekittest {

class TempFolders {
public:
    TempFolders() {
        char pattern[] = "/tmp/gamekit-test-XXXXXX";
        root_ = mkdtemp(pattern);
        platform::GameKitFolders::setRendezvousDirectory(root_ + "/rendezvous");
        platform::GameKitFolders::setStoreDirectory(root_ + "/store");
    }
    ~TempFolders() {
        platform::GameKitFolders::setRendezvousDirectory("");
        platform::GameKitFolders::setStoreDirectory("");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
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
