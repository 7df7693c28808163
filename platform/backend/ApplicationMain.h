#pragma once
// The program's application loop: parses the launch options, sets up the emulated device, takes
// the single-instance lock, creates the delegate and runs either the SDL window or, with
// --headless, the virtual-clock run that writes one screenshot and exits.
#include <functional>
#include <memory>

#include "platform/ui/Application.h"

namespace platform {

int ApplicationMain(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate);

}  // namespace platform
