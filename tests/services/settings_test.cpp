/*
 * Tests the Settings and DeviceHelper services against a device whose profile, screen, scale and
 * model the test sets through platform::Device. Image tests put files of known pixel widths into
 * the fixture's bundle, so the width of the image that comes back shows which variant was picked.
 * Design mode is checked after the defaults are reset, which proves it reached the store. The
 * DeviceHelper tests use no fixture and call Device::reset themselves, so a changed model or OS
 * version does not leak into later tests.
 */
#include "services/Settings.h"

#include "services/AppVersion.h"
#include "services/DefaultsKeys.h"
#include "services/DeviceHelper.h"
#include "tests/services/ServicesFixture.h"

using platform::Device;

class SettingsTest : public ServicesFixture {};

namespace {
// A missing image counts as width 0, so a null result can sit in the same table as real widths.
int widthOf(const std::shared_ptr<platform::Image>& image) { return image ? image->pixelWidth() : 0; }
}  // namespace

TEST_F(SettingsTest, ImageVariantsFollowTheDeviceProfile) {
    // The second argument is the pixel width, and each width marks one file: for example, a width
    // of 2 can only come from "OldPaper-i6.png".
    addImage("OldPaper.png", 1);
    addImage("OldPaper-i6.png", 2);
    addImage("Board.png", 1);
    addImage("Default.png", 1);
    addImage("Default-568h.png", 3);
    addImage("Launch.png", 1);

    struct Case {
        const char* profile;
        int oldPaper;  // imageNamed("OldPaper")
        int board;     // imageNamed("Board"): no variant in the bundle
        int defaults;  // image("Default")
        int launch;    // image("Launch"): no "-568h" file, and no fall-back on tall phones
    };
    // On "phone-6", "OldPaper" gives 2 (the "-i6" file) and "Default" gives 3 (the "-568h" file),
    // while "Launch" gives 0. "phone-plus" gets the plain OldPaper, so the "-i6" variant is used
    // only on "phone-6".
    const Case cases[] = {
        {"phone", 1, 1, 1, 1},      {"phone-tall", 1, 1, 3, 0}, {"phone-6", 2, 1, 3, 0},
        {"phone-plus", 1, 1, 3, 0}, {"tablet", 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        // ASSERT ends the loop on an unknown profile, so no row runs under the profile left by the
        // row before it.
        ASSERT_TRUE(Device::applyProfile(c.profile));
        EXPECT_EQ(widthOf(Settings::imageNamed("OldPaper")), c.oldPaper);
        EXPECT_EQ(widthOf(Settings::imageNamed("Board")), c.board);
        EXPECT_EQ(widthOf(Settings::image("Default")), c.defaults);
        EXPECT_EQ(widthOf(Settings::image("Launch")), c.launch);
    }
    EXPECT_EQ(Settings::imageNamed("Nothing"), nullptr);
}

TEST_F(SettingsTest, ScreenSizeIsThePortraitSizeInEitherOrientation) {
    Device::setScreenSize(320, 568);
    EXPECT_EQ(Settings::screenSize().width, 320.0f);
    EXPECT_EQ(Settings::screenSize().height, 568.0f);
    // In landscape the sides come back swapped, so width is always the shorter side here.
    Device::setScreenSize(568, 320);
    EXPECT_EQ(Settings::screenSize().width, 320.0f);
    EXPECT_EQ(Settings::screenSize().height, 568.0f);
    Device::setScale(1);
    EXPECT_FALSE(Settings::isRetina());
    Device::setScale(2);
    EXPECT_TRUE(Settings::isRetina());
}

TEST_F(SettingsTest, DesignModeIsStoredAndSurvivesAReopen) {
    EXPECT_EQ(Settings::getDesignMode(), 0);
    Settings::setDesignMode(2);
    // This drops whatever the defaults hold in memory, so the read below must come from what
    // setDesignMode stored.
    platform::UserDefaults::resetAll();
    EXPECT_EQ(Settings::getDesignMode(), 2);
    EXPECT_EQ(AppVersion::userDefaults()->integerForKey(defaults_keys::kDesignMode), 2);
    // No data container: the settings store is the standard one.
    EXPECT_EQ(AppVersion::userDefaults(), platform::UserDefaults::standard());
}

TEST(DeviceHelper, ModelTableAndPassThrough) {
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone3,3", "iPhone 4"},  {"iPad2,4", "iPad 2"},          {"iPad2,2", "iPad 2 sim"},
        {"iPod7,1", "iPod 6"},      {"iPhone7,1", "iPhone 6 Plus"}, {"iPhone7,2", "iPhone 6"},
        {"iPad6,8", "iPad Pro 12,9 sim"}, {"iPhone9,1", "iPhone9,1"}, {"x86_64", "x86_64"},
        {"", ""},
    };
    // Identifiers missing from the table come back unchanged, including the simulator's "x86_64"
    // and the empty string.
    for (const auto& [machine, name] : cases) {
        SCOPED_TRACE(machine);
        EXPECT_EQ(DeviceHelper::modelNameForIdentifier(machine), name);
    }
    Device::setModelIdentifier("iPhone8,4");
    EXPECT_EQ(DeviceHelper::getDeviceModel(), "iPhone SE");
    Device::reset();
}

TEST(DeviceHelper, SupportMailEscapesTheBody) {
    Device::setModelIdentifier("Test@Model/1");
    // The '@', '/', ':' and spaces in these values make the body show their escaping.
    Device::setSystemVersion("10.3: beta");
    std::string version = DeviceHelper::getAppVersion();
    // The version must be only digits and dots so that it can appear unescaped in the expected
    // URL.
    ASSERT_EQ(version.find_first_not_of("0123456789."), std::string::npos);
    EXPECT_EQ(DeviceHelper::getSupportEmailURLWithAppName("Chess"),
              std::string("mailto:") + DeviceHelper::kSupportAddress + "?body=%0A%0AApp%3A%20Chess%20v" + version +
                  "%0ADevice%3A%20Test%40Model%2F1%0AOS%3A%2010.3%3A%20beta");
    Device::reset();

    // Reserved signs, quotes, tab, newline and space all become %XX with upper-case hex digits,
    // while letters, digits and ".-_~" pass through as they are.
    EXPECT_EQ(DeviceHelper::percentEscape("=,!$&'()*+;@?\n\"<>#\t :/"),
              "%3D%2C%21%24%26%27%28%29%2A%2B%3B%40%3F%0A%22%3C%3E%23%09%20%3A%2F");
    EXPECT_EQ(DeviceHelper::percentEscape("aZ09.-_~"), "aZ09.-_~");
    // Non-ASCII text is escaped byte by byte in its UTF-8 form; "é" is two bytes and gives two
    // escapes.
    EXPECT_EQ(DeviceHelper::percentEscape("\xEF\xBF\xBC é"), "%EF%BF%BC%20%C3%A9");
}
