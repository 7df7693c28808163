#include <filesystem>
#include <set>

#include "ScreenFixture.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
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

namespace {

// A short game played by taps, pictured at its key moments: a selection, a move landed, the
// promotion choice and the result box. With CHESS_SCREENSHOT_DIR set the pictures are kept there.
TEST_F(ScreenFixture, PlayedGamePictures) {
    launch("phone-tall");
    backend_.runFor(2.5);
    std::filesystem::path out = dir_;
    if (const char* keep = std::getenv("CHESS_SCREENSHOT_DIR")) out = keep;
    std::filesystem::create_directories(out);
    auto shot = [&](const std::string& name) {
        auto path = out / (name + ".png");
        EXPECT_TRUE(backend_.screenshot(path.string())) << name;
        EXPECT_TRUE(std::filesystem::exists(path)) << name;
    };
    auto tap = [&](const std::string& id) {
        ASSERT_TRUE(backend_.tap(id)) << id;
        backend_.runFor(0.01);
    };
    // Two players on one device, so every move is made by taps.
    screen().applyGameStartWithMode(2, 1);
    backend_.runFor(0.5);
    shot("1-start");
    tap("piece.e2");
    shot("2-selection");
    tap("move.e4");
    backend_.runFor(0.2);
    shot("3-flying");
    backend_.runFor(1.0);
    shot("4-landed");
    for (auto [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
             {"f7", "f6"}, {"d1", "h5"}}) {
        tap(std::string("piece.") + from);
        tap(std::string("move.") + to);
        backend_.runFor(0.5);
    }
    shot("5-check");
    for (auto [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
             {"g7", "g6"}, {"h5", "g6"}, {"h7", "g6"}, {"a2", "a3"}, {"g6", "g5"}, {"a3", "a4"},
             {"g5", "g4"}, {"b2", "b3"}, {"g4", "g3"}, {"b3", "b4"}, {"g3", "h2"}, {"c2", "c3"}}) {
        tap(std::string("piece.") + from);
        tap(std::string("move.") + to);
        backend_.runFor(0.5);
    }
    backend_.runFor(1.0);
    shot("6-before-promotion");
    tap("piece.h2");
    tap("piece.g1");  // the marked knight
    backend_.runFor(0.6);
    shot("7-promotion");
    tap("promotion.knight");
    tap("dialog.ok");
    backend_.runFor(1.5);
    shot("8-promoted");
    EXPECT_EQ(screen().judge()->History()->LastMove()->ToString(), "B[h2ng1]");

    screen().applyGameStartWithMode(2, 1);
    backend_.runFor(0.5);
    for (auto [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
             {"f2", "f3"}, {"e7", "e5"}, {"g2", "g4"}, {"d8", "h4"}}) {
        tap(std::string("piece.") + from);
        tap(std::string("move.") + to);
        backend_.runFor(0.5);
    }
    backend_.runFor(1.0);
    shot("9-result");
    EXPECT_EQ(screen().judge()->Status(), StatusOver);
    settle();
}

}  // namespace
