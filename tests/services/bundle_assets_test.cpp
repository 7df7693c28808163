// The services against the generated asset bundle: every name they are asked for resolves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/audio/AudioOutput.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Folders.h"
#include "services/Design.h"
#include "services/Settings.h"
#include "services/SoundEngine.h"

class BundleAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("CHESS_BUNDLE_DIR");
        // The test is skipped, not failed, when the variable is unset or the folder lacks the
        // strings table.
        if (!dir || !platform::Folders::fileExists(std::string(dir) + "/Localizable.strings")) {
            GTEST_SKIP() << "no generated bundle";
        }
        // The resource path is set empty and the device reset before each test, so a path or
        // device set by another test does not carry over.
        platform::Bundle::setResourcePath("");
        platform::Device::reset();
    }
};

TEST_F(BundleAssetsTest, EverySkinImageLoadsAtTwiceItsPointSize) {
    for (int64_t skin = 0; skin < Design::designCount(); ++skin) {
        for (const auto& [key, name] : Design::design(skin)) {
            // The SkinName entry is skipped, so only the design's other entries are looked up as
            // images.
            if (key == "SkinName") continue;
            SCOPED_TRACE(name);
            auto image = Settings::imageNamed(name);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->scale(), 2.0);
        }
    }
    EXPECT_NE(Design::designImage("OldPaper"), nullptr);
    EXPECT_NE(Settings::image("Default"), nullptr);
}

TEST_F(BundleAssetsTest, EveryEffectLoads) {
    // Audio output is forced to null and the engine reset, so each effect below is prepared from
    // the bundle itself; the reset at the end leaves the engine empty for later tests.
    platform::AudioOutput::forceNull();
    auto& engine = SoundEngine::instance();
    engine.reset();
    for (const char* name : {"Select", "Drop", "PaperShift", "Queen", "Draw", "Win", "Lost"}) {
        EXPECT_TRUE(engine.prepareSound(name)) << name;
        EXPECT_GT(engine.getSound(name)->duration(), 0.0) << name;
    }
    engine.reset();
}

TEST_F(BundleAssetsTest, TheStringsTableTranslates) {
    std::ifstream in(platform::Bundle::pathForResource("Localizable", "strings"));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto table = platform::Bundle::parseStrings(text);
    // More than ten entries shows the table really parsed. Each key must then translate to its
    // parsed value, and an unknown key comes back unchanged.
    EXPECT_GT(table.size(), 10u);
    for (const auto& [key, value] : table) EXPECT_EQ(platform::Bundle::localizedString(key), value);
    EXPECT_EQ(platform::Bundle::localizedString("not a key"), "not a key");
}
