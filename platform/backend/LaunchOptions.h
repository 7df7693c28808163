#pragma once
// Command-line options of the program:
//   [--device phone|phone-tall|phone-6|phone-plus|tablet] [--landscape] [--data-dir DIR]
//   [--headless [--screenshot FILE] [--after SECONDS]]
// A value may also follow its option after "=" (--data-dir=DIR); a path's leading "~" is the home
// there too (expandHome).
#include <optional>
#include <string>

namespace platform {

struct LaunchOptions {
    // The most virtual time --after takes. A headless run steps through every tick of the game's
    // clocks (one a second), so a day of it passes in under a second, and a billion seconds took
    // a quarter of an hour.
    static constexpr double kLongestAfter = 86400;

    std::string device = "phone";
    bool landscape = false;
    bool headless = false;
    std::string screenshot;
    double after = 0.0;
    std::string dataDir;
    bool help = false;  // --help or -h: print the usage and start nothing

    // False with a message in `error` for an unknown option, a bad value (an empty one too, or a
    // path from a home that is not to be had: expandHome), a value given to a flag, or --screenshot
    // or --after without --headless.
    static bool parse(int argc, const char* const* argv, LaunchOptions& out, std::string& error);
    // A path option's value (--data-dir, --screenshot) with a leading "~" or "~/" made `home`, as a
    // shell makes it where it sees one: it does not after "--data-dir=", where the user means the
    // same. "~name" stands for this user's home too when it is this user's name. False, leaving
    // `path` as it is, with why in `why`, for another user's home ("~bob/x": this game does not
    // write there), a name no account has, or when there is no home (nullopt).
    static bool expandHome(std::string& path, const std::optional<std::string>& home, std::string& why);
    static const char* usage();
    // For --help: which folder holds the stored game and which the settings, with the folders
    // this run would use (`dataDir` is the --data-dir value, empty when not given).
    static std::string foldersText(const std::string& dataDir);
};

}  // namespace platform
