#include <gtest/gtest.h>

#include "platform/backend/SdlBackend.h"

using platform::SdlBackend;

// The window must fit the display it opens on: a phone window two units a point is 960 units
// tall, more than a 768-line laptop screen, which hid the toolbar below the screen's edge.
TEST(WindowScale, FitsTheDisplayAndNeverGrowsPastTwoUnitsAPoint) {
    struct Case {
        double width, height;
        int areaWidth, areaHeight;
        double scale;
    } cases[] = {
        {320, 480, 1280, 1100, 2.0},     // room enough: two units a point
        {320, 480, 0, 0, 2.0},           // display unknown
        {320, 480, 1366, 736, 736.0 / 480},  // laptop screen less a title bar
        {480, 320, 1366, 736, 2.0},      // the same screen turned: the landscape window fits
        {768, 1024, 1920, 1048, 960.0 / 1024},  // a tablet is capped at 960 units
        {1024, 768, 900, 700, 900.0 / 1024},    // a narrow area limits the width
    };
    for (const auto& c : cases) {
        double k = SdlBackend::windowScale(c.width, c.height, c.areaWidth, c.areaHeight);
        EXPECT_DOUBLE_EQ(k, c.scale) << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight;
        if (c.areaWidth > 0) {
            EXPECT_LE(c.width * k, c.areaWidth + 1e-9);
            EXPECT_LE(c.height * k, c.areaHeight + 1e-9);
        }
    }
}
