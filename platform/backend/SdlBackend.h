#pragma once
// The real window: the emulated screen scaled to fit, mouse and touch as taps, focus and
// minimising as the application's lifecycle, closing or SIGTERM as termination. The key "R" (or
// Tab) turns the device; resizing the window to the other shape turns it too.
namespace platform {

class SdlBackend {
public:
    // Opens the window and runs until it is closed; returns the exit status.
    static int run();
};

}  // namespace platform
