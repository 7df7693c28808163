#pragma once
// The dialogs over the real game screen: the application launched on the headless backend, with
// the stand-in screen of DialogFixture still at hand as a delegate and game screen for dialogs
// made directly by a test.
#include <cstdlib>
#include <filesystem>

#include "DialogFixture.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Thread.h"
#include "screen/AppDelegate.h"
#include "screen/MainViewController.h"
#include "services/DataManager.h"

class GameScreenFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        const char* out = std::getenv("DIALOG_SCREENSHOT_DIR");
        shots_ = out ? std::filesystem::path(out) : dir_ / "shots";
        std::filesystem::create_directories(shots_);
    }
    void TearDown() override {
        settle();
        app_.reset();  // the application lets it go when the sandbox ends
        DialogFixture::TearDown();
    }
    void launch(const std::string& device, bool landscape = false) {
        using namespace platform;
        Device::applyProfile(device);
        auto& app = Application::shared();
        app.reset();
        app.setStatusBarOrientation(landscape ? OrientationLandscapeLeft : OrientationPortrait);
        app_ = std::make_shared<AppDelegate>();
        app.setDelegate(app_);
        app.launch();
        RunLoop::main().runOnce();
        runFor(3);
    }
    // Lets background work end while the main loop keeps turning.
    void settle() { TestSandbox::settle(); }
    MainViewController& game() { return *app_->mainViewController(); }

    std::filesystem::path shots_;
    std::shared_ptr<AppDelegate> app_;
};
