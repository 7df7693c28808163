#pragma once
// A game screen launched on the headless backend with the virtual clock, in a test sandbox (its
// own data and config folders, fresh services), on a chosen device profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/backend/HeadlessBackend.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "screen/AppDelegate.h"
#include "services/DataManager.h"
#include "services/SoundEngine.h"
#include "tests/screen/LaunchScreen.h"
#include "tests/support/TestSandbox.h"

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox_.emplace();
        dir_ = sandbox_->path();
    }

    void TearDown() override {
        clock_->setAutoAdvance(true);  // a test that stopped the clock lets waiting threads end
        settle();
        delegate_.reset();  // the application lets it go when the sandbox ends
        sandbox_.reset();
    }

    // Starts the application as the program does; the first appearance runs on the next pass.
    void launch(const std::string& device = "phone", bool landscape = false) {
        delegate_ = LaunchScreen(device, landscape);
    }

    // Lets background work end while the main loop keeps turning.
    void settle() { TestSandbox::settle(); }

    MainViewController& screen() { return *delegate_->mainViewController(); }

    platform::ScopedVirtualClock clock_;
    std::optional<TestSandbox> sandbox_;
    // The sandbox's folder: data/ is the game store's.
    std::filesystem::path dir_;
    std::shared_ptr<AppDelegate> delegate_;
    platform::HeadlessBackend backend_{1.0};
};
