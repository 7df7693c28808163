/*
 * Tests the affine transform, the bitmap canvas and font loading, each through its public calls.
 * The canvas has its origin at the bottom left, while pixelAt counts rows from the top and returns
 * RGBA with alpha in the low byte. Font::loadTable must run before pathForFace and named, because
 * faces are looked up in the table it reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/BitmapCanvas.h"
#include "platform/graphics/Font.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

TEST(AffineTransformTest, TurnsFollowThePlatformSenseAndInvert) {
    // A quarter turn by +90 degrees takes the x axis onto the y axis (clockwise on screen).
    auto t = AffineTransform::rotation(M_PI / 2);
    Point p = t.apply(Point{1, 0});
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    EXPECT_TRUE(t.isQuarterTurn());
    EXPECT_FALSE(AffineTransform::rotation(M_PI).isQuarterTurn());
    auto m = AffineTransform::scale(2, 3).concat(t).concat(AffineTransform::translation(5, 7));
    Point q = m.inverted().apply(m.apply(Point{3, -4}));
    EXPECT_NEAR(q.x, 3, 1e-9);
    EXPECT_NEAR(q.y, -4, 1e-9);
    // Rotating by +90 degrees maps (x, y) to (-y, x), so the corner (320, 50) goes to (-50, 320);
    // the box spans x from -50 to 0 and y from 0 to 320.
    Rect box = t.apply(Rect{0, 0, 320, 50});
    EXPECT_TRUE(nearlyEqual(box, Rect(-50, 0, 50, 320)));
}

TEST(BitmapCanvasTest, BottomLeftOriginAndCoverageOfHalfPixelEdges) {
    BitmapCanvas canvas(10, 10, true);
    // With the bottom-left origin, a rectangle at y 0 and 3 high covers the three lowest rows.
    canvas.fillRect({0, 0, 2, 3}, Color::rgba(1, 0, 0));
    // The bottom three rows, counted from the top: rows 7, 8, 9.
    EXPECT_EQ(canvas.pixelAt(0, 9), 0xff0000ffu);
    EXPECT_EQ(canvas.pixelAt(1, 7), 0xff0000ffu);
    EXPECT_EQ(canvas.pixelAt(1, 6), 0u);
    // A one-point line on a whole coordinate covers two pixels by half; on a half one pixel fully.
    canvas.strokeLine({5, 0}, {5, 10}, 1, Color::black());
    // A line at x 5 with width 1 spans 4.5 to 5.5, so pixels 4 and 5 each get half coverage: alpha
    // about 0.5 × 255, near 128.
    EXPECT_NEAR(canvas.pixelAt(4, 0) & 0xff, 128, 1);
    EXPECT_NEAR(canvas.pixelAt(5, 0) & 0xff, 128, 1);
    canvas.strokeLine({8.5, 0}, {8.5, 10}, 1, Color::black());
    // A line at x 8.5 spans 8 to 9 and so fills exactly pixel 8.
    EXPECT_EQ(canvas.pixelAt(8, 0), 0x000000ffu);
    EXPECT_EQ(canvas.pixelAt(9, 0), 0u);
}

TEST(BitmapCanvasTest, ImagesAreScaledIntoTheirRectangle) {
    auto image = Image::create(2, 2);
    uint8_t px[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};  // red over blue
    std::copy(px, px + 16, image->data());
    BitmapCanvas canvas(8, 8, true);
    canvas.drawImage(*image, {0, 0, 8, 8});
    // The image's top row stays on top with the bottom-left origin.
    EXPECT_EQ(canvas.pixelAt(0, 0), 0xff0000ffu);
    EXPECT_EQ(canvas.pixelAt(7, 7), 0x0000ffffu);
    // At scale 2.0, 8 pixels make 4 points of width.
    auto out = canvas.makeImage(2.0);
    EXPECT_EQ(out->pixelWidth(), 8);
    EXPECT_DOUBLE_EQ(out->width(), 4);
}

TEST(FontTest, FacesComeFromTheTableWithAFallback) {
    TempFolder temp;
    temp.write("Fonts.table", "# faces\n"
                              "Mono Face = /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf\n"
                              "Gone Face = /no/such/font.ttf\n");
    Font::loadTable(temp.file("Fonts.table"));
    EXPECT_EQ(Font::pathForFace("Mono Face"), "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    // The table names a file that does not exist, so the fallback face is returned.
    EXPECT_EQ(Font::pathForFace("Gone Face"), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_EQ(Font::pathForFace("Unknown"), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

    auto font = Font::named("Mono Face", 20);
    Size one = font->measure("0000");
    Size two = font->measure("00000000");
    // In a monospaced face, eight zeros measure about twice four zeros.
    EXPECT_NEAR(two.width, 2 * one.width, 1.0);
    EXPECT_GT(one.height, 15);
    auto text = font->render("Hi", Color::rgba(1, 0, 0), 2.0);
    ASSERT_TRUE(text);
    EXPECT_DOUBLE_EQ(text->scale(), 2.0);
    EXPECT_NEAR(text->width(), font->measure("Hi").width, 1.0);
    int inked = 0;
    for (int i = 0; i < text->pixelWidth() * text->pixelHeight(); ++i) {
        const uint8_t* p = text->data() + 4 * i;
        // Only pixels with alpha above 128 count as ink; their red is full and their blue is zero.
        if (p[3] > 128) {
            ++inked;
            EXPECT_EQ(p[0], 255);
            EXPECT_EQ(p[2], 0);
        }
    }
    EXPECT_GT(inked, 20);
    EXPECT_FALSE(font->render("", Color::black(), 1.0));
}

}  // namespace
