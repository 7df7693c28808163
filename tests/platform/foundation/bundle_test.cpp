/*
 * Checks how Bundle parses strings tables and finds resources in a folder set through a static
 * call. parseStrings turns table text into a map from quoted key to value. setResourcePath sets
 * the folder that later pathForResource and localizedString calls search, so a test that sets it
 * must clear it again.
 */
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

using platform::Bundle;

TEST(BundleStrings, ParsesEntriesEscapesAndComments) {
    auto table = Bundle::parseStrings(
        "/* A block comment\n over lines */\n"
        "\"Settings\" = \"Settings\";\n"
        "// a line comment\n"
        "\"Rate text\"=\"Line one\\nLine \\\"two\\\" \\\\ end\";\n"
        "  \"New Game\"   =   \"Nouvelle partie\" ;  // trailing comment\n"
        "\"Unicode\" = \"Échecs ♞\";\n");
    // Four entries: both comment kinds, extra spaces and a space before the semicolon are passed
    // over.
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table["Settings"], "Settings");
    EXPECT_EQ(table["Rate text"], "Line one\nLine \"two\" \\ end");
    EXPECT_EQ(table["New Game"], "Nouvelle partie");
    EXPECT_EQ(table["Unicode"], "Échecs ♞");
}

TEST(BundleStrings, SkipsMalformedEntriesAndKeepsTheRest) {
    auto table = Bundle::parseStrings(
        "\"no value\";\n"
        "bare = \"word\";\n"
        "\"good\" = \"yes\";\n"
        "\"unterminated\" = \"oops");
    // Only "good" survives: a key with no value, an unquoted key and an unclosed value are each
    // dropped, and parsing carries on past them.
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table["good"], "yes");
}

TEST(BundleFolder, FindsResourcesAndTranslationsInTheChosenFolder) {
    TempFolder temp;
    temp.write("Localizable.strings", "\"Check\" = \"Schach\";\n");
    temp.write("Drop.caf", "x");
    Bundle::setResourcePath(temp.path());
    EXPECT_EQ(Bundle::resourcePath(), temp.path());
    EXPECT_EQ(Bundle::pathForResource("Drop", "caf"), temp.file("Drop.caf"));
    EXPECT_EQ(Bundle::pathForResource("Drop.caf"), temp.file("Drop.caf"));
    // A missing resource yields an empty string, not a path.
    EXPECT_EQ(Bundle::pathForResource("Missing", "caf"), "");
    EXPECT_EQ(Bundle::localizedString("Check"), "Schach");
    // A key the table lacks shows the key itself.
    EXPECT_EQ(Bundle::localizedString("No such key"), "No such key");
    // The folder is process-wide state, and temp is removed when this test ends.
    Bundle::setResourcePath("");
    EXPECT_FALSE(Bundle::version().empty());
}
