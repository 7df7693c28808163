// A stored history string as the game screen replays it at start-up: split into move strings, each
// read for its squares and tag and handed to a fresh chess judge, on a board set up either way
// round. An unreplayable history must start a fresh game, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "screen/AppDelegate.h"
#include "screen/MainViewController.h"
#include "tests/support/TempFolder.h"

namespace {

// One game screen on the headless backend for the whole run, in a throw-away folder it never
// writes (removed when the run ends), with two players on the device so no computer move starts.
struct GameScreen {
    GameScreen() {
        const std::string& base = folder.path();
        setenv("XDG_CONFIG_HOME", base.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::Folders::setDataDirectoryOverride(base + "/data");
        platform::Folders::setDataWritable(false);
        platform::Folders::setSettingsWritable(false);
        platform::Clock::install(std::make_shared<platform::VirtualClock>());
        platform::setLogSink([](const std::string&) {});  // every bad history logs why
        platform::RunLoop::markMainThread();
        platform::Device::applyProfile("phone");
        delegate = std::make_shared<AppDelegate>();
        auto& app = platform::Application::shared();
        app.setDelegate(delegate);
        app.launch();
        platform::RunLoop::main().runOnce();
        screen = delegate->mainViewController();
        screen->applyGameStartWithMode(2, 1);
    }
    TempFolder folder;  // first, so that it goes last
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<MainViewController> screen;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GameScreen game;
    const std::string history(reinterpret_cast<const char*>(data), size);
    for (bool first : {true, false}) {
        game.screen->startGameWithComputer(false, first, history, !first);
        platform::RunLoop::main().runUntilIdle();
    }
    return 0;
}
