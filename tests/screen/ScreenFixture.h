#pragma once
// A game screen launched on the headless backend with the virtual clock, in a throw-away data and
// config folder, on a chosen device profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("screen_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_ / "cfg");
        std::filesystem::create_directories(dir_ / "data");
        setenv("XDG_CONFIG_HOME", (dir_ / "cfg").c_str(), 1);
        platform::UserDefaults::resetAll();
        platform::Folders::setDataDirectoryOverride((dir_ / "data").string());
        DataManager::resetInstance();
        SoundEngine::instance().reset();
        platform::RunLoop::markMainThread();
        platform::RunLoop::main().clear();
        platform::Application::shared().reset();
    }

    void TearDown() override {
        settle();
        platform::RunLoop::main().clear();
        platform::Application::shared().reset();
        delegate_.reset();
        DataManager::resetInstance();
        platform::Device::reset();
        platform::Folders::setDataDirectoryOverride("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Starts the application as the program does; the first appearance runs on the next pass.
    void launch(const std::string& device = "phone", bool landscape = false) {
        platform::Device::applyProfile(device);
        auto& app = platform::Application::shared();
        app.setStatusBarOrientation(landscape ? platform::OrientationLandscapeLeft : platform::OrientationPortrait);
        delegate_ = std::make_shared<AppDelegate>();
        app.setDelegate(delegate_);
        app.launch();
        platform::RunLoop::main().runOnce();
    }

    // Lets background work (sound loading, a computer move) end while the main loop keeps turning.
    void settle() {
        platform::RunLoop::main().runUntil([] { return platform::runningThreads() == 0; }, 60.0);
        platform::RunLoop::main().runUntilIdle();
    }

    MainViewController& screen() { return *delegate_->mainViewController(); }

    platform::ScopedVirtualClock clock_;
    std::filesystem::path dir_;
    std::shared_ptr<AppDelegate> delegate_;
    platform::HeadlessBackend backend_{1.0};
};
