// A headless run turns the sound off itself, so it has nothing to say about it. Its own program,
// because the sound device is tried only once per process.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/backend/ApplicationMain.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// Asks for sound at launch, as the game does when it loads its effects.
class SoundAtLaunch : public ApplicationDelegate {
public:
    bool didFinishLaunching() override {
        silent = AudioOutput::isNull();
        return true;
    }
    bool silent = false;
};

TEST(HeadlessSound, AHeadlessRunSaysNothingAboutTheSoundItTurnedOffItself) {
    TempFolder temp;
    const ScopedEnv driver("SDL_AUDIODRIVER", std::nullopt);  // the user chose no driver
    const ScopedEnv config("XDG_CONFIG_HOME", temp.file("cfg"));
    std::vector<std::string> args = {"chess", "--headless", "--data-dir", temp.file("data")};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    auto delegate = std::make_shared<SoundAtLaunch>();

    LogCapture log;
    const int status = ApplicationMain(static_cast<int>(argv.size()), argv.data(), [&] { return delegate; });
    Folders::setDataWritable(true);
    Folders::setSettingsWritable(true);
    Folders::setDataDirectoryOverride("");

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(delegate->silent);
    EXPECT_FALSE(log.contains("Sound is off")) << ::testing::PrintToString(log.lines());
}

}  // namespace
