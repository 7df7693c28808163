#include "platform/backend/ApplicationMain.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/LaunchOptions.h"
#include "platform/backend/SdlBackend.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

namespace platform {

int ApplicationMain(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate) {
    LaunchOptions options;
    std::string error;
    if (!LaunchOptions::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "chess: %s\n%s", error.c_str(), LaunchOptions::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(LaunchOptions::usage(), stdout);
        return 0;
    }
    if (options.headless) setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound device: no driver noise
    Device::applyProfile(options.device);
    if (!options.dataDir.empty()) Folders::setDataDirectoryOverride(options.dataDir);
    std::string folder = Folders::dataDirectory();
    Folders::ensureDirectory(folder);
    auto lock = InstanceLock::acquire(folder);
    if (!lock) {
        std::fprintf(stderr, "chess: another copy of the game is running with the data folder %s\n", folder.c_str());
        return 1;
    }
    RunLoop::markMainThread();
    if (options.headless) Clock::install(std::make_shared<VirtualClock>());

    auto& app = Application::shared();
    app.setStatusBarOrientation(options.landscape ? OrientationLandscapeLeft : OrientationPortrait);
    app.setDelegate(makeDelegate());

    int status = 0;
    if (options.headless) {
        app.launch();
        HeadlessBackend backend;
        backend.runFor(options.after);
        if (!options.screenshot.empty() && !backend.screenshot(options.screenshot)) {
            std::fprintf(stderr, "chess: could not write %s\n", options.screenshot.c_str());
            status = 1;
        }
        app.terminate();
    } else {
        status = SdlBackend::run();
    }
    // Let background work (a computer move, sound loading) end before the process does; it may
    // still post to the main loop, so keep the loop turning meanwhile.
    RunLoop::main().runUntil([] { return runningThreads() == 0; }, 5.0);
    RunLoop::main().clear();
    app.reset();
    return status;
}

}  // namespace platform
