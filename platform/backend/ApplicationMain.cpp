#include "platform/backend/ApplicationMain.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/audio/AudioOutput.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/LaunchOptions.h"
#include "platform/backend/SdlBackend.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StopRequest.h"
#include "platform/foundation/Thread.h"

namespace platform {
namespace {

constexpr const char* kAlreadyOpenTitle = "Chess";
constexpr const char* kAlreadyOpenText = "Chess is already open.";

void messageBox(const char* title, const char* text) { SdlBackend::showMessage(title, text); }

AlertFunction& alertHook() {
    static AlertFunction hook = messageBox;
    return hook;
}

// A launcher may leave SIGCHLD ignored, and then the kernel reaps every child at once and no child
// process (ChildProcess.h) can be waited for; or blocked, as some block every signal they know.
// Both are put back to what a program started from a shell finds.
void takeChildEnds() {
    ::signal(SIGCHLD, SIG_DFL);
    sigset_t childEnds;
    ::sigemptyset(&childEnds);
    ::sigaddset(&childEnds, SIGCHLD);
    ::pthread_sigmask(SIG_UNBLOCK, &childEnds, nullptr);
}

// A run ended by a stop reports it as a shell reports a signal, whatever else it would have said.
int exitStatus(int status) { return stopRequested() ? 128 + stopSignal() : status; }

}  // namespace

void setApplicationAlertForTests(AlertFunction alert) { alertHook() = alert ? std::move(alert) : messageBox; }

bool claimDataFolder(const std::string& folder, std::unique_ptr<InstanceLock>& lock) {
    if (folder.empty()) {
        // No home folder: no place of the user's own, and no shared one is borrowed instead.
        Log("chess: no home folder can be found; the game runs without saving");
        Folders::setDataWritable(false);
        return true;
    }
    auto attempt = InstanceLock::tryAcquire(folder);
    switch (attempt.outcome) {
        case InstanceLock::Outcome::Acquired:
            lock = std::move(attempt.lock);
            return true;
        case InstanceLock::Outcome::HeldElsewhere:
            Log("chess: the game is already open with the data folder " + folder);
            // Started from a launcher, nobody reads the terminal.
            alertHook()(kAlreadyOpenTitle, kAlreadyOpenText);
            return false;
        case InstanceLock::Outcome::Unavailable:
            break;
    }
    // Nothing keeps another copy from writing the store, so this one writes none. A folder this
    // user cannot enter is said once, by the stored game's reader, which cannot read it either.
    if (!attempt.folderHidden) Log("chess: " + attempt.reason + "; the game runs without saving");
    Folders::setDataWritable(false);
    return true;
}

int ApplicationMain(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate) {
    // First of all, so that a stop asked for at any later point ends the run the ordinary way, and
    // before any thread starts: each inherits the signal mask set here.
    StopSignalHandlers stopSignals;
    takeChildEnds();
    SdlBackend::leaveSignalsAlone();
    LaunchOptions options;
    std::string error;
    if (!LaunchOptions::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "chess: %s\n%s", error.c_str(), LaunchOptions::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(LaunchOptions::usage(), stdout);
        std::fputs(LaunchOptions::foldersText(options.dataDir).c_str(), stdout);
        return 0;
    }
    if (options.headless) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound device: no driver noise
        AudioOutput::forceNull();               // silent by choice, so nothing to say about it
    }
    Device::applyProfile(options.device);
    if (!options.dataDir.empty()) Folders::setDataDirectoryOverride(options.dataDir);
    std::string folder = Folders::dataDirectory();
    std::unique_ptr<InstanceLock> lock;  // held until the program ends
    if (options.headless) {
        // A headless run only pictures the game: it reads the stored game and the settings but
        // writes neither, so it needs no lock and makes no folder.
        Folders::setDataWritable(false);
        Folders::setSettingsWritable(false);
    } else {
        // Before the folder is taken: a run that nobody sees would hold it for good.
        if (!SdlBackend::findDisplay()) return exitStatus(1);
        if (!folder.empty() && Folders::configDirectory().empty())
            Log("chess: no home folder can be found; the settings are not saved");
        if (!claimDataFolder(folder, lock)) return exitStatus(1);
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
        // A stopped run did not reach the time it was asked to picture, or gave up waiting for the
        // pipe it writes it into: the run is ending, with nothing to say about the picture.
        std::string why;
        if (!stopRequested() && !options.screenshot.empty() && !backend.screenshot(options.screenshot, &why) &&
            !stopRequested()) {
            Log("chess: the picture cannot be written to " + options.screenshot + ": " + why);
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
    return exitStatus(status);
}

}  // namespace platform
