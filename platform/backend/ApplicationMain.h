#pragma once
// The program's application loop: parses the launch options, sets up the emulated device, finds a
// display for a window run (with none it says so and ends), takes the single-instance lock (a copy
// already open says so in a message box and ends), creates the delegate and runs either the SDL window or, with
// --headless, the virtual-clock run that writes one screenshot and exits. SIGTERM, SIGINT and
// SIGHUP end either run the ordinary way (platform/foundation/StopRequest.h): the application
// terminates, everything is cleaned up and the answer is 128 + the signal.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/InstanceLock.h"

#include "platform/ui/Application.h"

namespace platform {

using AlertFunction = std::function<void(const char* title, const char* text)>;

// Replaces the message box shown when the game is already open (tests record it instead); an
// empty function restores the box.
void setApplicationAlertForTests(AlertFunction alert);

// Takes the data folder's lock for a window run. False when another copy holds it, after saying so
// on stderr and in a message box. When the lock cannot be had for any other reason (a read-only
// folder, a file in the way) the game runs without saving, after one line saying why; so too
// without a data folder at all (an empty `folder`: no home folder).
bool claimDataFolder(const std::string& folder, std::unique_ptr<InstanceLock>& lock);

int ApplicationMain(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate);

}  // namespace platform
