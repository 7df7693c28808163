/*
 * Reads the command line into a LaunchOptions one argument at a time, taking a value after "=" or
 * from the next argument, then checks that the picture-only options came with --headless. Path
 * values go through expandHome, which expands a leading "~" only when it means this user. usage
 * and foldersText make the --help text, with the folders that Folders reports.
 */
#include "platform/backend/LaunchOptions.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Folders.h"
#include "platform/ui/Screen.h"

namespace platform {

const char* LaunchOptions::usage() {
    return "usage: chess [--help] [--device phone|phone-tall|phone-6|phone-plus|tablet] [--landscape] [--data-dir DIR]\n"
           "             [--headless [--screenshot FILE] [--after SECONDS]]\n";
}

std::string LaunchOptions::foldersText(const std::string& dataDir) {
    // An empty folder is shown as the sentence that nothing is saved.
    const auto now = [](const std::string& folder) {
        return folder.empty() ? std::string("none (no home folder can be found; nothing is saved)") : folder;
    };
    // A --data-dir value is shown in place of the folder Folders would pick.
    const std::string data = now(dataDir.empty() ? Folders::dataDirectory() : dataDir);
    return "\n"
           "The game in progress is stored in the data folder: --data-dir DIR, else\n"
           "$XDG_DATA_HOME/chess (default ~/.local/share/chess). Now: " + data + "\n"
           "The settings (sounds, \"Interface Rotation\") are in $XDG_CONFIG_HOME/chess\n"
           "(default ~/.config/chess), whatever --data-dir says. Now: " + now(Folders::configDirectory()) + "\n";
}

namespace {

// Whether the password database has an account of that name.
bool accountNamed(const std::string& name) {
    // getpwnam_r writes the entry's strings into this buffer; one too small makes it answer
    // ERANGE.
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    const int error = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
    return error == ERANGE || (error == 0 && found);  // an entry too large to read is still there
}

}  // namespace

bool LaunchOptions::expandHome(std::string& path, const std::optional<std::string>& home, std::string& why) {
    // A path not starting with "~" is accepted as given.
    if (!path.starts_with('~')) return true;
    const auto slash = path.find('/');
    // The name between "~" and the first slash: "~/x" gives an empty name, "~bob/x" and "~bob"
    // give "bob".
    const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    // An empty name or this user's own stands for the home; any other is refused, and the message
    // tells an existing account from no account at all.
    if (!user.empty() && user != Folders::userName(::getuid())) {
        why = accountNamed(user) ? "~" + user + " is another user's home; give the folder's whole path"
                                 : "there is no user " + user + " for ~" + user + " to stand for";
        return false;
    }
    if (!home) {
        why = "there is no home folder for ~ to stand for";
        return false;
    }
    // The home replaces everything before the first slash: with home /h, "~/games" gives
    // "/h/games" and "~" alone gives "/h".
    path = *home + (slash == std::string::npos ? "" : path.substr(slash));
    return true;
}

bool LaunchOptions::parse(int argc, const char* const* argv, LaunchOptions& out, std::string& error) {
    bool afterGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // "--option=value", as shells, scripts and completion write it, stands for "--option value".
        std::optional<std::string> attached;
        // Only "--" options split, at the first "=": "--data-dir=a=b" gives value "a=b", while
        // "-h=x" stays whole and is reported as unknown.
        if (const auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            attached = a.substr(eq + 1);
            a.resize(eq);
        }
        auto value = [&](std::string& into) {
            if (attached) {
                into = *attached;
            } else if (i + 1 < argc) {
                // The next argument is taken as the value even when it begins with "--".
                into = argv[++i];
            } else {
                error = a + " needs a value";
                return false;
            }
            // An empty value would quietly stand for the default: for --data-dir, the folder
            // that holds the user's real game.
            if (into.empty()) {
                error = a + " needs a value, not an empty one";
                return false;
            }
            return true;
        };
        // A path given after "=" reaches the program with the "~" the shell left alone.
        auto path = [&](std::string& into) {
            if (!value(into)) return false;
            std::string why;
            // The home is looked up only when the value begins with "~".
            if (expandHome(into, into.starts_with('~') ? Folders::homeDirectory() : std::nullopt, why)) return true;
            error = a + " " + into + ": " + why;
            return false;
        };
        auto flag = [&](bool& into) {
            if (attached) {
                error = a + " takes no value";
                return false;
            }
            into = true;
            return true;
        };
        if (a == "--device") {
            if (!value(out.device)) return false;
            bool known = false;
            // The device must equal one of Screen's profile names.
            for (const char* p : Screen::kProfiles) known = known || out.device == p;
            if (!known) {
                error = "unknown device " + out.device;
                return false;
            }
        } else if (a == "--landscape") {
            if (!flag(out.landscape)) return false;
        } else if (a == "--help" || a == "-h") {
            if (!flag(out.help)) return false;
        } else if (a == "--headless") {
            if (!flag(out.headless)) return false;
        } else if (a == "--screenshot") {
            if (!path(out.screenshot)) return false;
        } else if (a == "--data-dir") {
            if (!path(out.dataDir)) return false;
        } else if (a == "--after") {
            std::string v;
            if (!value(v)) return false;
            char* end = nullptr;
            double s = std::strtod(v.c_str(), &end);
            // Rejects an empty or partly numeric value, infinity, NaN and negatives: "1.5" is
            // taken, "1.5s" and "-1" are not.
            if (end == v.c_str() || *end != '\0' || !std::isfinite(s) || s < 0) {
                error = "bad number of seconds " + v;
                return false;
            }
            // Checked only after the value is a valid number, so 86401 gets this message rather
            // than the one above.
            if (s > kLongestAfter) {
                error = "--after takes at most " + std::to_string(static_cast<long>(kLongestAfter)) +
                        " seconds (one day), not " + v;
                return false;
            }
            out.after = s;
            afterGiven = true;
        } else {
            // argv[i] is quoted whole, so "--bogus=1" is reported with its "=1".
            error = "unknown option " + std::string(argv[i]);
            return false;
        }
    }
    // A window run would ignore them without a word.
    const char* pictureOnly = afterGiven ? "--after" : !out.screenshot.empty() ? "--screenshot" : nullptr;
    if (pictureOnly && !out.headless) {
        error = std::string(pictureOnly) + " needs --headless: a window run takes no picture";
        return false;
    }
    return true;
}

}  // namespace platform
