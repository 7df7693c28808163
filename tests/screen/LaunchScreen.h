#pragma once
// The game screen started as the program starts it, shared by the screen tests and the tests of
// dialogs over the real screen.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "screen/AppDelegate.h"

// Launches the application on a device profile and orientation; the first appearance runs on the
// next pass, which is taken here. The caller keeps the delegate; the application lets it go when
// the test sandbox ends.
inline std::shared_ptr<AppDelegate> LaunchScreen(const std::string& device, bool landscape) {
    platform::Device::applyProfile(device);
    auto& app = platform::Application::shared();
    app.setStatusBarOrientation(landscape ? platform::OrientationLandscapeLeft : platform::OrientationPortrait);
    auto delegate = std::make_shared<AppDelegate>();
    app.setDelegate(delegate);
    app.launch();
    platform::RunLoop::main().runOnce();
    return delegate;
}

// Folder for pictures worth looking at: $CHESS_SCREENSHOT_DIR when set, else `fallback`.
inline std::filesystem::path PictureFolder(const std::filesystem::path& fallback) {
    std::filesystem::path out = fallback;
    if (const char* keep = std::getenv("CHESS_SCREENSHOT_DIR")) out = keep;
    std::filesystem::create_directories(out);
    return out;
}
