#pragma once
// Where the application keeps its files: settings under $XDG_CONFIG_HOME/<app>/, documents (the
// stored game, the instance lock) under $XDG_DATA_HOME/<app>/ or the --data-dir folder.
#include <string>

namespace platform {

class Folders {
public:
    static constexpr const char* kAppFolder = "chess";

    // $XDG_CONFIG_HOME/chess (default ~/.config/chess).
    static std::string configDirectory();
    // The --data-dir folder when set, else $XDG_DATA_HOME/chess (default ~/.local/share/chess).
    static std::string dataDirectory();
    // Set once at start from --data-dir; empty restores the default.
    static void setDataDirectoryOverride(const std::string& path);

    // Whether the program may write its files. A headless screenshot run writes none, so picturing
    // the game never changes it; a run that could not take the data folder's lock writes no stored
    // game, since nothing then keeps another copy from writing it too. Both are set once at start.
    static void setDataWritable(bool writable);
    static bool dataWritable();
    static void setSettingsWritable(bool writable);
    static bool settingsWritable();

    // Creates the folder and its parents; true when it exists afterwards.
    static bool ensureDirectory(const std::string& path);
    static bool fileExists(const std::string& path);
    // A time-stamped name beside `path` that no file has yet:
    // "<path>.<tag>-YYYYmmdd-HHMMSS[-n]<extension>".
    static std::string asideName(const std::string& path, const std::string& tag, const std::string& extension = "");
};

}  // namespace platform
