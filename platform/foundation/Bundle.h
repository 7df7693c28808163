#pragma once
// The application's resource folder (the built asset bundle) and its localisation table.
#include <map>
#include <string>

namespace platform {

class Bundle {
public:
    // CHESS_BUNDLE_DIR when set, else <executable dir>/../bundle, else <executable dir>/bundle.
    // Empty when none of them exists.
    static std::string resourcePath();
    // Replaces the folder for the rest of the process (empty restores the lookup above).
    static void setResourcePath(const std::string& path);

    // Full path of "<name>" or "<name>.<type>" in the resource folder; empty when no such file.
    static std::string pathForResource(const std::string& name, const std::string& type = "");

    // The product version ("CFBundleShortVersionString").
    static std::string version();

    // The translation of `key` from "Localizable.strings"; the key itself when the table lacks it.
    static std::string localizedString(const std::string& key);

    // Parses the text of a strings table: `"key" = "value";` lines with C escapes (\n \" \\ \t),
    // `/* */` and `//` comments. Malformed entries are skipped.
    static std::map<std::string, std::string> parseStrings(const std::string& text);
};

}  // namespace platform
