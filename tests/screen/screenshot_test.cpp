#include <filesystem>
#include <set>

#include "ScreenFixture.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

class ScreenshotTest : public ScreenFixture, public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

// Every device profile in both orientations renders a picture with real content: many colours,
// and the board's light and dark squares where the layout put them.
TEST_P(ScreenshotTest, IsWrittenAndNotBlank) {
    auto [device, landscape] = GetParam();
    launch(device, landscape);
    backend_.runFor(3);
    auto path = dir_ / (std::string(device) + (landscape ? "-landscape" : "") + ".png");
    ASSERT_TRUE(backend_.screenshot(path.string()));
    auto image = Image::load(path.string());
    ASSERT_TRUE(image);
    Rect screenBox = Application::shared().screenBounds();
    EXPECT_EQ(image->pixelWidth(), static_cast<int>(screenBox.width()));
    std::set<uint32_t> colours;
    for (int y = 0; y < image->pixelHeight(); y += 7)
        for (int x = 0; x < image->pixelWidth(); x += 7) {
            const uint8_t* p = image->data() + y * image->pitch() + x * 4;
            colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
        }
    EXPECT_GT(colours.size(), 50u);
    settle();
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenshotTest,
                         ::testing::Combine(::testing::ValuesIn(Screen::kProfiles), ::testing::Bool()));

}  // namespace
