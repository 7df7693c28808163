/*
 * Tests for the headless backend and the launch options. A fixture builds a fresh phone-profile
 * application with a black window whose root is a Rotating controller. The headless tests then
 * render that tree to pixels, tap views by test id, dump the tree, or rotate and run the loop.
 * TearDown clears the run loop and resets the application and device, so no window or profile
 * carries over to the next test. The LaunchOptions tests pass word lists through parse and compare
 * the accepted flag, the exact error line and the parsed fields; foldersText is checked against
 * folders set through the environment.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/LaunchOptions.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// Packs the first three bytes of the 4-byte pixel at row y (pitch bytes apart) and column x into
// 0xRRGGBB, the order the expectations use, so pure red reads as 0xff0000; the fourth byte is
// never read.
uint32_t pixel(const Image& image, int x, int y) {
    const uint8_t* p = image.data() + y * image.pitch() + x * 4;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// A controller whose allowed orientations are whatever mask holds, and which records the argument
// of each rotation callback; 0 in willTo or didFrom means that callback has not run yet.
class Rotating : public ViewController {
public:
    int supportedInterfaceOrientations() override { return mask; }
    void willAnimateRotationToInterfaceOrientation(int o, double) override { willTo = o; }
    void didRotateFromInterfaceOrientation(int o) override { didFrom = o; }
    int mask = OrientationMaskAll;
    int willTo = 0, didFrom = 0;
};

class HeadlessTest : public ::testing::Test {
protected:
    // The profile is applied and the application reset before the window is made, so the window is
    // sized from the phone's screen bounds; clearing the main loop drops work left queued by an
    // earlier test.
    void SetUp() override {
        RunLoop::markMainThread();
        RunLoop::main().clear();
        Device::applyProfile("phone");
        Application::shared().reset();
        window = std::make_shared<Window>(Application::shared().screenBounds());
        window->setBackgroundColor(Color::black());
        controller = std::make_shared<Rotating>();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        RunLoop::main().clear();
        Application::shared().reset();
        Device::reset();
    }
    ScopedVirtualClock clock;
    std::shared_ptr<Window> window;
    std::shared_ptr<Rotating> controller;
};

TEST_F(HeadlessTest, ScreenshotDrawsTheTreeAtTheDeviceScaleWithTransformsAndAlpha) {
    auto red = std::make_shared<View>(Rect(10, 20, 30, 40));
    red->setBackgroundColor(Color::rgba(1, 0, 0));
    controller->view()->addSubview(red);
    auto half = std::make_shared<View>(Rect(100, 100, 20, 20));
    half->setBackgroundColor(Color::white());
    half->setAlpha(0.5);
    controller->view()->addSubview(half);
    auto turned = std::make_shared<View>();
    turned->setTransform(AffineTransform::rotation(M_PI / 2));
    turned->setFrame({200, 300, 10, 60});  // bounds 60 x 10 turned upright
    turned->setBackgroundColor(Color::rgba(0, 0, 1));
    controller->view()->addSubview(turned);

    HeadlessBackend backend;
    auto image = backend.render();
    ASSERT_TRUE(image);
    // The phone's screen at a device scale of 2: every point below maps to two pixels on each
    // axis.
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 960);
    // The red frame (10, 20, 30, 40) doubles to pixels x 20–79 and y 40–119: (21, 41) and (79,
    // 119) lie just inside its corners, and (19, 41) lies one column left of it, on the black
    // window.
    EXPECT_EQ(pixel(*image, 21, 41), 0xff0000u);
    EXPECT_EQ(pixel(*image, 19, 41), 0x000000u);
    EXPECT_EQ(pixel(*image, 79, 119), 0xff0000u);
    // White at alpha 0.5 over black blends to about 255 × 0.5 ≈ 128 in each channel; only the low
    // (blue) byte is checked, with 2 either way allowed for rounding.
    EXPECT_NEAR(int(pixel(*image, 210, 210) & 0xff), 128, 2);
    // The turned view's frame 200, 300, 10, 60 doubles to x 400–419, y 600–719, so (410, 715) near
    // its foot is blue. (430, 610) beside it stays black, which it would not if the 60 × 10 bounds
    // were drawn unturned.
    EXPECT_EQ(pixel(*image, 410, 610), 0x0000ffu);
    EXPECT_EQ(pixel(*image, 410, 715), 0x0000ffu);
    EXPECT_EQ(pixel(*image, 430, 610), 0x000000u);

    TempFolder temp;
    // The file size is only checked to be more than 100 bytes, enough to show an image was written
    // rather than an empty file.
    EXPECT_TRUE(backend.screenshot(temp.file("shot.png")));
    EXPECT_GT(std::filesystem::file_size(temp.file("shot.png")), 100u);
}

// tap finds the view by its test id and fires its target exactly once; an id no view has returns
// false. The dump names each view as "Class #id (x, y, w, h)" in points.
TEST_F(HeadlessTest, TapsByTestIdAndTreeDump) {
    auto button = std::make_shared<Button>(Rect(100, 100, 50, 50));
    button->setTestId("toolbar.undo");
    int taps = 0;
    button->addTarget([&] { ++taps; });
    controller->view()->addSubview(button);
    HeadlessBackend backend;
    EXPECT_TRUE(backend.tap("toolbar.undo"));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(backend.tap("no.such.view"));
    EXPECT_NE(backend.dumpTree().find("Button #toolbar.undo (100, 100, 50, 50)"), std::string::npos);
}

// Portrait-only refuses landscape and leaves the status bar as it was. Once allowed, willAnimate
// runs at once and the view takes the turned 480 × 320 frame, but didRotate runs only after runFor
// lets the rotation finish. The render is then 480 × 2 = 960 pixels wide.
TEST_F(HeadlessTest, RotationAsksTheControllerAndReshapesTheWindow) {
    HeadlessBackend backend;
    controller->mask = OrientationMaskPortrait;
    EXPECT_FALSE(backend.rotateTo(OrientationLandscapeLeft));
    EXPECT_EQ(Application::shared().statusBarOrientation(), OrientationPortrait);
    controller->mask = OrientationMaskAll;
    EXPECT_TRUE(backend.rotateTo(OrientationLandscapeLeft));
    EXPECT_EQ(controller->willTo, OrientationLandscapeLeft);
    EXPECT_EQ(controller->didFrom, 0);
    EXPECT_TRUE(nearlyEqual(controller->view()->frame(), Rect(0, 0, 480, 320)));
    backend.runFor(0.5);
    EXPECT_EQ(controller->didFrom, OrientationPortrait);
    auto image = backend.render();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 960);
}

// The words after the program's name, parsed: whether they were taken, the options and the error,
// and the words quoted, for a trace.
struct Parsed {
    bool accepted = false;
    LaunchOptions options;
    std::string error;
    std::string line;
};

// Puts "chess" in front as argv[0], so rows list only the words after it; each word is quoted in
// the trace, so an empty value shows as ''.
Parsed parseWords(const std::vector<const char*>& words) {
    std::vector<const char*> argv{"chess"};
    argv.insert(argv.end(), words.begin(), words.end());
    Parsed parsed;
    for (const char* w : words) parsed.line += std::string(" '") + w + "'";
    parsed.accepted = LaunchOptions::parse(static_cast<int>(argv.size()), argv.data(), parsed.options, parsed.error);
    return parsed;
}

TEST(LaunchOptionsTest, ParsesTheCommandLineAndRefusesBadValues) {
    // The counts passed to parse below match each array's length, the program name included;
    // "missing" ends on --screenshot with no value after it.
    const char* good[] = {"chess", "--headless", "--device", "tablet", "--landscape", "--screenshot", "o.png", "--after", "3"};
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(LaunchOptions::parse(9, good, o, error)) << error;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.landscape);
    EXPECT_EQ(o.device, "tablet");
    EXPECT_EQ(o.screenshot, "o.png");
    EXPECT_DOUBLE_EQ(o.after, 3.0);
    const char* badDevice[] = {"chess", "--device", "watch"};
    const char* badAfter[] = {"chess", "--after", "-1"};
    const char* missing[] = {"chess", "--screenshot"};
    LaunchOptions x;
    EXPECT_FALSE(LaunchOptions::parse(3, badDevice, x, error));
    EXPECT_FALSE(LaunchOptions::parse(3, badAfter, x, error));
    EXPECT_FALSE(LaunchOptions::parse(2, missing, x, error));
    // Asking for help is not an error.
    const char* help[] = {"chess", "--help"};
    const char* shortHelp[] = {"chess", "-h"};
    LaunchOptions h, s;
    EXPECT_TRUE(LaunchOptions::parse(2, help, h, error) && h.help);
    EXPECT_TRUE(LaunchOptions::parse(2, shortHelp, s, error) && s.help);
    EXPECT_FALSE(o.help);
}

// An empty value would mean "the default" without a word (for --data-dir the folder of the user's
// real game), and a virtual time beyond the bound would keep a headless run busy for minutes:
// both are refused with one line, like every other bad value.
TEST(LaunchOptionsTest, RefusesEmptyValuesAndTimesPastTheBound) {
    // 86400 is the bound itself and is accepted, while 86400.5 and 1e9 get the bound's line. "inf"
    // is refused as a bad number, not as past the bound.
    const struct {
        std::vector<const char*> args;
        const char* error;  // nullptr: accepted
    } rows[] = {
        {{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
        {{"--screenshot", ""}, "--screenshot needs a value, not an empty one"},
        {{"--data-dir", "/tmp/game"}, nullptr},
        {{"--headless", "--after", "86400"}, nullptr},
        {{"--headless", "--after", "86400.5"}, "--after takes at most 86400 seconds (one day), not 86400.5"},
        {{"--headless", "--after", "1e9"}, "--after takes at most 86400 seconds (one day), not 1e9"},
        {{"--headless", "--after", "inf"}, "bad number of seconds inf"},
    };
    for (const auto& row : rows) {
        const Parsed parsed = parseWords(row.args);
        SCOPED_TRACE(parsed.line);
        // A row is accepted exactly when it names no error, and an accepted row must leave the
        // error empty.
        EXPECT_EQ(parsed.accepted, row.error == nullptr);
        EXPECT_EQ(parsed.error, row.error ? row.error : "");
    }
}

// Shells, scripts and completion write a value after "=": it is taken as the value that follows
// the option, under the same checks (an empty one is still refused), and a flag given a value is
// refused rather than read as set. --after and --screenshot picture a headless run; under a
// window they would be ignored without a word, so they are refused like any other mistake.
TEST(LaunchOptionsTest, TakesAValueAfterEqualsAndRefusesPictureOptionsWithoutHeadless) {
    // Defaults match what parse leaves when an option is absent: device "phone", no folder, no
    // picture, no wait. The fifth row puts --headless last, so the headless check must come after
    // every word is read; "--after=0" shows that even a zero wait needs it.
    const struct {
        std::vector<const char*> args;
        const char* error;  // nullptr: accepted, with the values below
        std::string dataDir{}, device = "phone", screenshot{};
        double after = 0;
    } rows[] = {
        {{"--data-dir=/x"}, nullptr, "/x"},
        {{"--data-dir=/x=y"}, nullptr, "/x=y"},
        {{"--device=tablet"}, nullptr, "", "tablet"},
        {{"--headless", "--after=3", "--screenshot=x.png"}, nullptr, "", "phone", "x.png", 3},
        {{"--screenshot", "x.png", "--after", "2", "--headless"}, nullptr, "", "phone", "x.png", 2},
        {{"--data-dir="}, "--data-dir needs a value, not an empty one"},
        {{"--headless", "--screenshot="}, "--screenshot needs a value, not an empty one"},
        {{"--device=watch"}, "unknown device watch"},
        {{"--headless", "--after=-1"}, "bad number of seconds -1"},
        {{"--headless", "--after=86401"}, "--after takes at most 86400 seconds (one day), not 86401"},
        {{"--landscape=x"}, "--landscape takes no value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"--shade=dark"}, "unknown option --shade=dark"},
        {{"--after", "3"}, "--after needs --headless: a window run takes no picture"},
        {{"--after=0"}, "--after needs --headless: a window run takes no picture"},
        {{"--screenshot=x.png"}, "--screenshot needs --headless: a window run takes no picture"},
    };
    for (const auto& row : rows) {
        const Parsed parsed = parseWords(row.args);
        SCOPED_TRACE(parsed.line);
        EXPECT_EQ(parsed.accepted, row.error == nullptr);
        EXPECT_EQ(parsed.error, row.error ? row.error : "");
        // Fields are compared only for accepted rows.
        if (!parsed.accepted) continue;
        EXPECT_EQ(parsed.options.dataDir, row.dataDir);
        EXPECT_EQ(parsed.options.device, row.device);
        EXPECT_EQ(parsed.options.screenshot, row.screenshot);
        EXPECT_DOUBLE_EQ(parsed.options.after, row.after);
    }
}

// With no --data-dir, the data folder is XDG_DATA_HOME's "chess"; one that is given is shown as it
// stands. The settings folder always comes from XDG_CONFIG_HOME. Each "Now:" line must end at its
// path.
TEST(LaunchOptionsTest, HelpNamesTheFolderOfTheStoredGameAndThatOfTheSettings) {
    const ScopedEnv configHome("XDG_CONFIG_HOME", "/cfg-home");
    const ScopedEnv dataHome("XDG_DATA_HOME", "/data-home");
    const struct {
        std::string dataDir;
        std::string dataFolder;
    } rows[] = {{"", "/data-home/chess"}, {"/tmp/other-game", "/tmp/other-game"}};
    for (const auto& row : rows) {
        const std::string text = LaunchOptions::foldersText(row.dataDir);
        EXPECT_NE(text.find("stored in the data folder"), std::string::npos) << text;
        EXPECT_NE(text.find("Now: " + row.dataFolder + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("settings"), std::string::npos) << text;
        EXPECT_NE(text.find("Now: /cfg-home/chess\n"), std::string::npos) << text;
        // The setting under the name the settings page and the README give it.
        EXPECT_NE(text.find("\"Interface Rotation\""), std::string::npos) << text;
        // The setting must appear only under its quoted name; the other phrase must be absent.
        EXPECT_EQ(text.find("portrait lock"), std::string::npos) << text;
    }
}

}  // namespace
