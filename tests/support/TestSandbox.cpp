/*
 * Gives each test that runs the program's services its own temporary folder and environment. The
 * constructor points XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR at subfolders of that
 * folder, sets the data folder override, then resets every process-wide service. The destructor
 * resets the services again and clears the override; the members then restore the variables and
 * remove the folder.
 */
#include "tests/support/TestSandbox.h"

#include <filesystem>

#include "platform/audio/AudioOutput.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "services/DataManager.h"
#include "services/SoundEngine.h"

// folder() reads root_ while the members are still being built; this works only because root_ is
// declared before the three ScopedEnv members, so the temporary folder already exists.
TestSandbox::TestSandbox()
    : configHome_("XDG_CONFIG_HOME", folder("cfg").path()),
      dataHome_("XDG_DATA_HOME", folder("share").path()),
      runtimeDir_("XDG_RUNTIME_DIR", folder("runtime").path()) {
    platform::Folders::setDataDirectoryOverride(folder("data").path());
    resetServices();
}

// After this body the members go in reverse order: the three variables are restored first, and
// then root_ removes the folder.
TestSandbox::~TestSandbox() {
    resetServices();
    platform::Folders::setDataDirectoryOverride("");
}

// create_directories also makes missing parents and reports no error for a folder that already
// exists, so asking twice for one name returns the same folder.
Folder TestSandbox::folder(const std::string& name) const {
    std::filesystem::create_directories(root_.file(name));
    return Folder(root_.file(name));
}

void TestSandbox::resetServices() {
    platform::RunLoop::markMainThread();
    // What plays stops and what is queued is dropped before the application lets its screen go.
    SoundEngine::instance().reset();
    platform::RunLoop::main().clear();
    platform::Application::shared().reset();
    DataManager::resetInstance();
    // No sound reaches a device; what would have played is recorded from empty.
    platform::AudioOutput::forceNull();
    platform::AudioOutput::clearPlayedSounds();
    platform::UserDefaults::resetAll();
    platform::Bundle::setResourcePath("");
    platform::Device::reset();
}

void TestSandbox::settle() {
    // The result of runUntil is not checked, so the queue is drained whether or not every thread
    // ended within the limit passed as 60.0.
    platform::RunLoop::main().runUntil([] { return platform::runningThreads() == 0; }, 60.0);
    platform::RunLoop::main().runUntilIdle();
}
