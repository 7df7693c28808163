#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/foundation/Bundle.h"
#include "tests/support/TempFolder.h"

using platform::Image;

namespace {

// A small picture whose pixel at (x, y) is (x, y, x + y, 255 - x).
std::shared_ptr<Image> pattern(int w, int h, double scale = 1.0) {
    auto image = Image::create(w, h, scale);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image->data() + y * image->pitch() + x * 4;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = static_cast<uint8_t>(255 - x);
        }
    }
    return image;
}

}  // namespace

TEST(Image, CreateGivesATransparentPictureWithPointSizeFromScale) {
    auto image = Image::create(6, 4, 2.0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 6);
    EXPECT_EQ(image->pixelHeight(), 4);
    EXPECT_DOUBLE_EQ(image->width(), 3.0);
    EXPECT_DOUBLE_EQ(image->height(), 2.0);
    for (int i = 0; i < 6 * 4 * 4; ++i) ASSERT_EQ(image->data()[i], 0);
    EXPECT_EQ(Image::create(0, 4), nullptr);
    EXPECT_EQ(Image::create(4, -1), nullptr);
}

TEST(Image, SavedPngLoadsBackWithTheSameRgbaBytes) {
    TempFolder temp;
    auto image = pattern(7, 5);
    ASSERT_TRUE(image->savePNG(temp.file("p.png")));
    auto loaded = Image::load(temp.file("p.png"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->pixelWidth(), 7);
    ASSERT_EQ(loaded->pixelHeight(), 5);
    EXPECT_EQ(0, std::memcmp(loaded->data(), image->data(), 7 * 5 * 4));

    auto bytes = image->encodePNG();
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    auto decoded = Image::decode(bytes.data(), bytes.size(), 2.0);
    ASSERT_NE(decoded, nullptr);
    EXPECT_DOUBLE_EQ(decoded->width(), 3.5);
    EXPECT_EQ(0, std::memcmp(decoded->data(), image->data(), 7 * 5 * 4));
}

TEST(Image, UnreadableInputGivesNothing) {
    TempFolder temp;
    temp.write("bad.png", "not a picture");
    EXPECT_EQ(Image::load(temp.file("bad.png")), nullptr);
    EXPECT_EQ(Image::load(temp.file("missing.png")), nullptr);
    EXPECT_FALSE(pattern(2, 2)->savePNG(temp.file("no/such/folder/x.png")));
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_EQ(Image::decode(junk, sizeof junk), nullptr);
}

TEST(Image, NamedLooksInTheBundleAndPrefersTheRetinaFile) {
    TempFolder temp;
    pattern(4, 4)->savePNG(temp.file("Plain.png"));
    pattern(4, 4)->savePNG(temp.file("Both.png"));
    pattern(8, 8)->savePNG(temp.file("Both@2x.png"));
    pattern(8, 8)->savePNG(temp.file("OnlyRetina@2x.png"));
    pattern(3, 3)->savePNG(temp.file("NoExtension"));
    platform::Bundle::setResourcePath(temp.path());

    struct Case {
        const char* name;
        int pixels;  // 0: not found
        double scale;
    };
    const Case cases[] = {
        {"Plain", 4, 1},       {"Plain.png", 4, 1},       {"Both", 8, 2},         {"Both.png", 8, 2},
        {"OnlyRetina", 8, 2},  {"Both@2x.png", 8, 2},     {"NoExtension", 3, 1},  {"Missing", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::named(c.name);
        if (c.pixels == 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), c.pixels);
        EXPECT_DOUBLE_EQ(image->scale(), c.scale);
        EXPECT_DOUBLE_EQ(image->width(), c.pixels / c.scale);
    }
    platform::Bundle::setResourcePath("");
}
