#pragma once
// The real window: the emulated screen scaled to fit, mouse and touch as taps, focus and
// minimising as the application's lifecycle, closing or a stop request (StopRequest.h) as
// termination. The key "R" (or
// Tab) turns the device; resizing the window to the other shape turns it too.
namespace platform {

class SdlBackend {
public:
    // Opens the sound device (AudioOutput.h), then the window, and runs until it is closed or a
    // stop is asked for; returns the exit status. Call it while no other thread runs.
    static int run();
    // Keeps SDL from installing handlers of its own for SIGINT and SIGTERM (which would only queue
    // a quit event that a headless run never reads): the program's own handlers answer every
    // signal alike. Called before anything starts SDL.
    static void leaveSignalsAlone();

    // A small message box over the desktop with one OK button, for a word the user must see
    // before the program ends; false when no window can be shown (no display). It closes by
    // itself after a minute, and at once when a stop is asked for (shown from a child process,
    // platform/foundation/ChildProcess.h). Call it while no other thread runs.
    static bool showMessage(const char* title, const char* text);

    // Whether a window would be seen: false, after one line saying so, when SDL finds no display
    // (or none answers within seconds) and would fall back on a driver that shows nothing; false
    // and silent when a stop was asked for meanwhile. A driver named in SDL_VIDEODRIVER is taken
    // as the user's choice. Call it while no other thread runs.
    static bool findDisplay();

    // The application's lifecycle for one of SDL's window events (an SDL_WINDOWEVENT_ code): focus
    // lost resigns active, minimising goes to the background, focus gained or restoring becomes
    // active again. Any other event is left alone.
    static void applyWindowEvent(int event);

    // Window units per point for a screen of `width` x `height` points shown in an area of
    // `areaWidth` x `areaHeight` units: 2, at most 960 units on the long side, and smaller where
    // the area is smaller (an area of 0 or less is unknown and ignored).
    static double windowScale(double width, double height, int areaWidth, int areaHeight);
};

}  // namespace platform
