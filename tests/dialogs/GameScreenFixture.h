#pragma once
// The dialogs over the real game screen: the application launched on the headless backend, with
// the stand-in screen of DialogFixture still at hand as a delegate and game screen for dialogs
// made directly by a test.
#include <filesystem>

#include "DialogFixture.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Thread.h"
#include "screen/AppDelegate.h"
#include "screen/MainViewController.h"
#include "services/DataManager.h"
#include "tests/screen/LaunchScreen.h"

class GameScreenFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        shots_ = PictureFolder(dir_ / "shots");
    }
    void TearDown() override {
        settle();
        app_.reset();  // the application lets it go when the sandbox ends
        DialogFixture::TearDown();
    }
    void launch(const std::string& device, bool landscape = false) {
        // The stand-in screen's window goes first.
        platform::Application::shared().reset();
        app_ = LaunchScreen(device, landscape);
        runFor(3);  // the launch picture has gone
    }
    // Lets background work end while the main loop keeps turning.
    void settle() { TestSandbox::settle(); }
    MainViewController& game() { return *app_->mainViewController(); }

    std::filesystem::path shots_;
    std::shared_ptr<AppDelegate> app_;
};
