/*
 * Tests how the dialog look follows the language. The translation of "Settings" decides the
 * language tests, the font face, the point size for each font id and the text colour. Separately,
 * the default button's frame, label, colours, touch handling and tablet doubling are checked.
 * ScopedLocale swaps the translation for one block, and outside any block the bundle's own table
 * is read as English.
 */
#include "DialogFixture.h"

using namespace platform;

namespace {

using LookTest = DialogFixture;

// One language's expected results: the flag, the face and the point size of each font id.
struct LocaleCase {
    const char* settings;  // translation of "Settings"; nullptr: the bundle's own table
    bool englishCompatible;
    const char* face;
    double bodySize, buttonSize, smallSize, messageSize, spareSize;
};

// The font group follows the translation of "Settings": English, Western (five languages) or
// Other (Russian, Polish and any other translation).
TEST_F(LookTest, FontsAndColourFollowTheLanguageGroup) {
    // The Japanese row is English-compatible yet takes Noteworthy-Light and the Other sizes. So
    // the face does not follow the flag, while the colour's alpha does (1.0 here).
    const LocaleCase cases[] = {
        {nullptr, true, "Papyrus", 15, 18, 12, 20, 12.5},
        {"Einstellungen", true, "Papyrus", 15, 16, 12, 20, 12},
        {"Paramètres", true, "Papyrus", 15, 16, 12, 20, 12},
        {"Configuración", true, "Papyrus", 15, 16, 12, 20, 12},
        {"Ajustes", true, "Papyrus", 15, 16, 12, 20, 12},
        {"Impostazioni", true, "Papyrus", 15, 16, 12, 20, 12},
        {"Настройки", false, "Noteworthy-Light", 16, 16, 11, 18, 14},
        {"Ustawienia", false, "Noteworthy-Light", 16, 16, 11, 18, 14},
        {"設定", true, "Noteworthy-Light", 16, 16, 11, 18, 14},
    };
    for (const auto& c : cases) {
        // Held in a unique_ptr so that the nullptr row keeps the bundle table, and each locale
        // ends with its iteration.
        std::unique_ptr<ScopedLocale> locale;
        if (c.settings) locale = std::make_unique<ScopedLocale>(c.settings);
        SCOPED_TRACE(c.settings ? c.settings : "bundle");
        EXPECT_EQ(NonModalDialog::isLocaleEnglishCompatible(), c.englishCompatible);
        auto body = NonModalDialog::getDefaultFontForID(DialogFontBody);
        ASSERT_TRUE(body);
        EXPECT_EQ(body->faceName(), c.face);
        EXPECT_DOUBLE_EQ(body->pointSize(), c.bodySize);
        // The title size is 26 in every group.
        EXPECT_DOUBLE_EQ(NonModalDialog::getDefaultFontForID(DialogFontTitle)->pointSize(), 26);
        EXPECT_DOUBLE_EQ(NonModalDialog::getDefaultFontForID(DialogFontSmall)->pointSize(), c.smallSize);
        EXPECT_DOUBLE_EQ(NonModalDialog::getDefaultFontForID(DialogFontButton)->pointSize(), c.buttonSize);
        EXPECT_DOUBLE_EQ(NonModalDialog::getDefaultFontForID(DialogFontMessage)->pointSize(), c.messageSize);
        EXPECT_DOUBLE_EQ(NonModalDialog::getDefaultFontForID(DialogFontSpare)->pointSize(), c.spareSize);
        auto colour = NonModalDialog::getDefaultColorForID(DialogColorText);
        ASSERT_TRUE(colour);
        EXPECT_EQ(*colour, Color::black(c.englishCompatible ? 1.0 : 0.7));
    }
    // Font ids 0 and 7 and colour id 2 return nothing rather than a default.
    EXPECT_FALSE(NonModalDialog::getDefaultFontForID(0));
    EXPECT_FALSE(NonModalDialog::getDefaultFontForID(7));
    EXPECT_FALSE(NonModalDialog::getDefaultColorForID(2));
}

TEST_F(LookTest, LocaleTestsMatchExactlyOneLanguage) {
    {
        // German counts as the smaller default font mode and not as the plain default.
        ScopedLocale german("Einstellungen");
        EXPECT_TRUE(NonModalDialog::isLocaleGerman());
        EXPECT_FALSE(NonModalDialog::isLocaleEnglish());
        EXPECT_TRUE(NonModalDialog::isFontModeDefaultSmaller());
        EXPECT_FALSE(NonModalDialog::isFontModeDefault());
    }
    {
        // The decomposed accent counts as the same text.
        ScopedLocale french("Parame\xCC\x80tres");
        EXPECT_TRUE(NonModalDialog::isLocaleFrench());
    }
    {
        // So does a decomposed "й": still Russian, so not English-compatible.
        ScopedLocale russian("Настрои\xCC\x86ки");
        EXPECT_TRUE(NonModalDialog::isLocaleRussian());
        EXPECT_FALSE(NonModalDialog::isLocaleEnglishCompatible());
        EXPECT_EQ(NonModalDialog::getDefaultFontForID(DialogFontBody)->faceName(), "Noteworthy-Light");
    }
    {
        // Case matters.
        ScopedLocale lower("settings");
        EXPECT_FALSE(NonModalDialog::isLocaleEnglish());
        EXPECT_FALSE(NonModalDialog::isFontModeDefaultSmaller());
    }
    // Once the scoped locales have ended, the bundle table reads as English again.
    EXPECT_TRUE(NonModalDialog::isLocaleEnglish());
}

TEST_F(LookTest, DefaultButtonFrameLabelAndFont) {
    auto d = std::make_shared<NonModalDialog>(Rect{0, 0, 100, 100});
    int taps = 0;
    // The 40-point button gets the 12-point font. The 41-point one, called with true as well, gets
    // the 18-point font. The default height is 24, and the label sits 3 points lower than the
    // button.
    auto narrow = d->createDefaultButtonWithTitle("OK", [&] { ++taps; }, 40);
    auto wide = d->createDefaultButtonWithTitle("OK", [&] { ++taps; }, 41, true);
    EXPECT_TRUE(nearlyEqual(narrow->frame(), Rect(0, 0, 40, 24)));
    EXPECT_EQ(narrow->label()->font()->pointSize(), 12);  // id 3
    EXPECT_EQ(wide->label()->font()->pointSize(), 18);    // id 4
    EXPECT_TRUE(nearlyEqual(narrow->label()->frame(), Rect(0, 3, 40, 24)));
    EXPECT_EQ(narrow->label()->text(), "OK");
    EXPECT_TRUE(narrow->label()->adjustsFontSizeToFitWidth());
    // The border is the normal brown, and the background is that brown at alpha 0.05. The wide
    // button's label uses the darker brown.
    Color normal = Color::rgba(102.0f / 255.0f, 54.0f / 255.0f, 8.0f / 255.0f);
    Color dark = Color::rgba(49.0f / 255.0f, 14.0f / 255.0f, 3.0f / 255.0f);
    EXPECT_EQ(narrow->borderColor(), normal);
    EXPECT_EQ(narrow->backgroundColor(), normal.withAlpha(0.05));
    EXPECT_EQ(wide->label()->textColor(), dark);
    EXPECT_DOUBLE_EQ(narrow->borderWidth(), 1.5);
    EXPECT_DOUBLE_EQ(narrow->cornerRadius(), 4);
    EXPECT_TRUE(narrow->imageForState(ControlStateNormal) == nullptr);
    // Runs on touch-up inside only.
    narrow->touchesBegan({1, 1});
    EXPECT_EQ(taps, 0);
    narrow->touchesEnded({1, 1}, true);
    EXPECT_EQ(taps, 1);

    {
        // In Russian, with the height of 30 given, the label is raised 1 point instead of lowered
        // 3.
        ScopedLocale russian("Настройки");
        auto b = d->createDefaultButtonWithTitle("OK", nullptr, 95, 30, false);
        EXPECT_TRUE(nearlyEqual(b->frame(), Rect(0, 0, 95, 30)));
        EXPECT_TRUE(nearlyEqual(b->label()->frame(), Rect(0, -1, 95, 30)));
    }

    // On the tablet the lengths double: 95x24 becomes 190x48, the radius goes from 4 to 8, the
    // label offset from 3 to 6 and the font from 18 to 36. The border width stays at 1.5.
    useDevice("tablet");
    auto big = d->createDefaultButtonWithTitle("OK", nullptr, 95);
    EXPECT_TRUE(nearlyEqual(big->frame(), Rect(0, 0, 190, 48)));
    EXPECT_DOUBLE_EQ(big->cornerRadius(), 8);
    EXPECT_DOUBLE_EQ(big->borderWidth(), 1.5);
    EXPECT_TRUE(nearlyEqual(big->label()->frame(), Rect(0, 6, 190, 48)));
    EXPECT_DOUBLE_EQ(big->label()->font()->pointSize(), 36);
}

}  // namespace
