#include "platform/backend/SdlBackend.h"

#include <SDL2/SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioOutput.h"
#include "platform/backend/SdlPainter.h"
#include "platform/foundation/ChildProcess.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StopRequest.h"
#include "platform/graphics/SdlHandles.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

constexpr double kFrame = 1.0 / 60;
// How long a message box waits for its OK: then it closes by itself, so that a copy nobody looks
// at (started from a script, or on a screen that is locked) does not stay for good.
constexpr double kMessageLimit = 60;
// How long a display may take to answer before the run is taken to have none (it takes
// milliseconds).
constexpr double kDisplayLimit = 10;
// Points the content moves for one notch of the mouse wheel (about two lines of text).
constexpr double kWheelStep = 30;

struct Viewport {
    double scale = 1, offsetX = 0, offsetY = 0;
};

// The emulated screen fitted into the window, centred.
Viewport fit(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    Rect b = Application::shared().screenBounds();
    Viewport v;
    v.scale = std::min(w / b.width(), h / b.height());
    v.offsetX = (w - b.width() * v.scale) / 2;
    v.offsetY = (h - b.height() * v.scale) / 2;
    return v;
}

Point toPoints(const Viewport& v, double px, double py) { return {(px - v.offsetX) / v.scale, (py - v.offsetY) / v.scale}; }

// The part of the window's display that a window may take, less the window's frame (a title bar
// is reserved while the frame is not known yet), so that the toolbar is never below the screen.
SDL_Rect usableArea(SDL_Window* sdlWindow) {
    int display = sdlWindow ? std::max(0, SDL_GetWindowDisplayIndex(sdlWindow)) : 0;
    SDL_Rect area{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0) return {0, 0, 0, 0};
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!sdlWindow || SDL_GetWindowBordersSize(sdlWindow, &top, &left, &bottom, &right) != 0 ||
        top + left + bottom + right == 0)
        top = 32;
    return {area.x + left, area.y + top, area.w - left - right, area.h - top - bottom};
}

// Window size for the screen in the current orientation.
void windowSize(SDL_Window* sdlWindow, int& w, int& h) {
    Rect b = Application::shared().screenBounds();
    SDL_Rect area = usableArea(sdlWindow);
    double k = SdlBackend::windowScale(b.width(), b.height(), area.w, area.h);
    w = static_cast<int>(std::lround(b.width() * k));
    h = static_cast<int>(std::lround(b.height() * k));
}

void turn(SDL_Window* sdlWindow, int orientation) {
    auto& app = Application::shared();
    if (!app.rotateTo(orientation)) return;
    int w, h;
    windowSize(sdlWindow, w, h);
    SDL_SetWindowSize(sdlWindow, w, h);
    // The turned window stays on its display.
    SDL_Rect area = usableArea(sdlWindow);
    if (area.w <= 0 || area.h <= 0) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdlWindow, &x, &y);
    int nx = std::max(area.x, std::min(x, area.x + area.w - w));
    int ny = std::max(area.y, std::min(y, area.y + area.h - h));
    if (nx != x || ny != y) SDL_SetWindowPosition(sdlWindow, nx, ny);
}

}  // namespace

double SdlBackend::windowScale(double width, double height, int areaWidth, int areaHeight) {
    double k = std::min(2.0, 960.0 / std::max(width, height));
    if (areaWidth > 0 && areaHeight > 0) k = std::min({k, areaWidth / width, areaHeight / height});
    return k;
}

bool SdlBackend::showMessage(const char* title, const char* text) {
    // SDL's box waits for a process of its own in a wait that every signal restarts, so shown
    // here it would neither hear a stop nor ever end unanswered.
    const auto outcome = runInChildProcess(
        [&] { return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text, nullptr) == 0 ? 0 : 1; },
        kMessageLimit);
    switch (outcome.end) {
        case ChildOutcome::End::Finished: return outcome.status == 0;
        case ChildOutcome::End::Stopped:
        case ChildOutcome::End::TimedOut:
        case ChildOutcome::End::Lost: return true;  // the box's own wait ended; how is not known
        case ChildOutcome::End::NotStarted: break;
    }
    return false;
}

bool SdlBackend::findDisplay() {
    // A driver the user chose is taken as asked, the silent ones too.
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen) return true;
    // Tried in a child process: a display that does not answer cannot hold the start, and what
    // SDL's video keeps after it is shut (its D-Bus connection) stays out of this process.
    const auto outcome = runInChildProcess(
        [] {
            // What the drivers tried on the way say of themselves ("XDG_RUNTIME_DIR is invalid")
            // would stand beside the one line that says what is wrong.
            if (const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) ::dup2(null, STDERR_FILENO);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
            // Left to itself SDL falls back on drivers that show nothing.
            const char* driver = SDL_GetCurrentVideoDriver();
            for (const char* unseen : {"offscreen", "dummy", "evdev"})
                if (!driver || std::strcmp(driver, unseen) == 0) return 1;
            return 0;
        },
        kDisplayLimit);
    switch (outcome.end) {
        case ChildOutcome::End::Finished:
            if (outcome.status == 0) return true;
            break;
        case ChildOutcome::End::TimedOut: break;
        case ChildOutcome::End::Stopped: return false;  // the run is ending anyway
        case ChildOutcome::End::NotStarted:
        case ChildOutcome::End::Lost: return true;  // not known, so the window is tried
    }
    Log("chess: no display can be reached to show the window on; for pictures without one, run with --headless");
    return false;
}

void SdlBackend::applyWindowEvent(int event) {
    auto& app = Application::shared();
    switch (event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: app.resignActive(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: app.becomeActive(); break;
        case SDL_WINDOWEVENT_MINIMIZED: app.enterBackground(); break;
        case SDL_WINDOWEVENT_RESTORED: app.becomeActive(); break;
        default: break;
    }
}

void SdlBackend::leaveSignalsAlone() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

int SdlBackend::run() {
    // Declared first, so SDL shuts down after the renderer and the window are destroyed, on every
    // way out; the sound is closed before it, so that nothing the run loop still does afterwards
    // (a computer move landing while the background work winds down) plays or converts a sound
    // with SDL gone.
    struct QuitSdlLast {
        ~QuitSdlLast() {
            AudioOutput::forceNull();
            SDL_Quit();
        }
    } quitSdlLast;
    // Here, on this thread, before the launch starts preparing the sounds on a thread of their own:
    // SDL is started and quit on this thread only (AudioOutput.h). And first of all, while nothing
    // else runs: the device is asked for in a child process, and SDL's video may start threads
    // (a renderer's) that a child would lack.
    AudioOutput::open();
    // Asked for while the sound was: the run ends before it shows anything.
    if (stopRequested()) return 0;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log("The window system could not start");
        return 1;
    }
    int w, h;
    windowSize(nullptr, w, h);
    SdlWindowPtr sdlWindow(SDL_CreateWindow("Chess", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!sdlWindow) {
        Log("The window could not be opened");
        return 1;
    }
    SdlRendererPtr renderer(SDL_CreateRenderer(sdlWindow.get(), -1, SDL_RENDERER_PRESENTVSYNC));
    if (!renderer) renderer.reset(SDL_CreateRenderer(sdlWindow.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) {
        Log("The window could not be drawn");
        return 1;
    }
    auto& app = Application::shared();
    app.launch();
    int status = 0;
    {
        SdlPainter painter(renderer.get());
        bool running = true;
        // A frame is drawn only when something may have changed: an event, a task of the run
        // loop, or a tween still running. Drawing every pass kept a whole core busy while idle.
        bool dirty = true;
        while (running) {
            Viewport v = fit(renderer.get());
            int wx = 1, wy = 1, px = 1, py = 1;
            SDL_GetWindowSize(sdlWindow.get(), &wx, &wy);
            SDL_GetRendererOutputSize(renderer.get(), &px, &py);
            double dpi = double(px) / std::max(1, wx);  // mouse events come in window units
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type != SDL_MOUSEMOTION) dirty = true;
                auto window = app.keyWindow();
                switch (e.type) {
                    case SDL_QUIT: running = false; break;
                    case SDL_MOUSEBUTTONDOWN:
                    case SDL_MOUSEBUTTONUP:
                        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !window) break;
                        if (e.type == SDL_MOUSEBUTTONDOWN)
                            window->touchDown(toPoints(v, e.button.x * dpi, e.button.y * dpi));
                        else
                            window->touchUp(toPoints(v, e.button.x * dpi, e.button.y * dpi));
                        break;
                    case SDL_FINGERDOWN:
                    case SDL_FINGERUP:
                        if (!window) break;
                        if (e.type == SDL_FINGERDOWN)
                            window->touchDown(toPoints(v, e.tfinger.x * px, e.tfinger.y * py));
                        else
                            window->touchUp(toPoints(v, e.tfinger.x * px, e.tfinger.y * py));
                        break;
                    case SDL_MOUSEWHEEL: {
                        if (e.wheel.which == SDL_TOUCH_MOUSEID || !window) break;
                        int mx = 0, my = 0;
                        SDL_GetMouseState(&mx, &my);
                        int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                        if (notches != 0) window->scrollWheel(toPoints(v, mx * dpi, my * dpi), notches * kWheelStep);
                        break;
                    }
                    case SDL_KEYDOWN:
                        if (e.key.keysym.sym == SDLK_r || e.key.keysym.sym == SDLK_TAB)
                            turn(sdlWindow.get(), isLandscape(app.statusBarOrientation())
                                                      ? OrientationPortrait
                                                      : OrientationLandscapeLeft);
                        break;
                    case SDL_WINDOWEVENT:
                        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                            bool wide = e.window.data1 > e.window.data2;
                            if (wide != isLandscape(app.statusBarOrientation()))
                                app.rotateTo(wide ? OrientationLandscapeLeft : OrientationPortrait);
                        } else {
                            applyWindowEvent(e.window.event);
                        }
                        break;
                }
            }
            // SIGTERM, SIGINT and SIGHUP end the loop like closing the window.
            if (stopRequested()) break;
            if (RunLoop::main().runOnce() > 0) dirty = true;
            // One more frame just after the last tween has ended shows its final state.
            if (Clock::current()->now() <= Animation::animatingUntil() + kFrame) dirty = true;
            auto window = app.keyWindow();
            if (window && dirty) {
                dirty = false;
                v = fit(renderer.get());
                painter.drawFrame(*window, v.scale, v.offsetX, v.offsetY);
                SDL_RenderPresent(renderer.get());
            }
            // Sleep until the next due task, at most one frame.
            double next = RunLoop::main().nextDueTime();
            double wait = kFrame;
            if (next >= 0) wait = std::clamp(next - Clock::current()->now(), 0.0, wait);
            if (wait > 0) RunLoop::main().waitForWork(wait);
        }
        app.terminate();  // closing the window, or a signal asking for a stop
    }
    return status;
}

}  // namespace platform
