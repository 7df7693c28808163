// The picture a headless run takes, as the program writes it: at the path given, a leading "~" in
// it (which no shell expands after "--screenshot=") taken as the home; and where it cannot be
// written, one line naming the path and why, and the run ends with 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/ApplicationMain.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// A plain window to picture.
class WindowAtLaunch : public ApplicationDelegate {
public:
    bool didFinishLaunching() override {
        window_ = std::make_shared<Window>(Application::shared().screenBounds());
        window_->setRootViewController(std::make_shared<ViewController>());
        window_->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<Window> window_;
};

TEST(HeadlessPicture, ThePictureGoesWhereThePathSaysOrOneLineSaysWhyNot) {
    namespace fs = std::filesystem;
    TempFolder temp;
    const ScopedEnv home("HOME", temp.file("home"));
    const ScopedEnv config("XDG_CONFIG_HOME", temp.file("cfg"));
    fs::create_directories(temp.file("home"));
    fs::create_directories(temp.file("a folder"));
    const struct {
        std::string option;
        std::string written;    // where the picture lands; empty where it is refused
        std::string line = "";  // what the run says
    } rows[] = {
        {"--screenshot=~/shot.png", temp.file("home/shot.png")},
        {"--screenshot=" + temp.file("shot.png"), temp.file("shot.png")},
        {"--screenshot=" + temp.file("a folder"), "",
         "chess: the picture cannot be written to " + temp.file("a folder") + ": it is a folder, not a file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option);
        std::vector<std::string> args = {"chess", "--headless", "--data-dir", temp.file("data"), row.option};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        LogCapture log;
        const int status = ApplicationMain(static_cast<int>(argv.size()), argv.data(),
                                           [] { return std::make_shared<WindowAtLaunch>(); });
        Folders::setDataWritable(true);
        Folders::setSettingsWritable(true);
        Folders::setDataDirectoryOverride("");
        EXPECT_EQ(status, row.written.empty() ? 1 : 0);
        EXPECT_EQ(log.lines(), row.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.line});
        if (!row.written.empty()) EXPECT_NE(Image::load(row.written), nullptr);
    }
    EXPECT_FALSE(fs::exists("~")) << "a folder named ~ where the test runs";
}

}  // namespace
