#pragma once
// Where the application keeps its files: settings under $XDG_CONFIG_HOME/<app>/, documents (the
// stored game, the instance lock) under $XDG_DATA_HOME/<app>/ or the --data-dir folder.
#include <sys/stat.h>

#include <optional>
#include <string>

namespace platform {

class Folders {
public:
    static constexpr const char* kAppFolder = "chess";

    // $XDG_CONFIG_HOME/chess (default ~/.config/chess); empty when there is no home folder to
    // put it in (see homeDirectory).
    static std::string configDirectory();
    // The --data-dir folder when set, else $XDG_DATA_HOME/chess (default ~/.local/share/chess);
    // empty when there is no home folder to put it in.
    static std::string dataDirectory();

    // The user's home folder: $HOME when it is an absolute path, else the password database's
    // entry for this user, taken only when it is a folder no other user can write (owned by this
    // user or root, no group or other write). nullopt when there is none: the game then has no
    // place of its own for its files, and never falls back to a shared one such as /tmp.
    static std::optional<std::string> homeDirectory();
    // The same choice made from the two sources given (`home` as $HOME reads, `recorded` as the
    // password database's entry or nullopt).
    static std::optional<std::string> chooseHome(const char* home, const std::optional<std::string>& recorded);
    // A folder that exists and that no user but this one (or root) can write into.
    static bool isPrivateFolder(const std::string& path);
    // Why a folder (as stat describes it) is not this user's own to keep the game in, in words
    // ("it belongs to alice", "other users can write into it"); nullopt when it is. Another user who
    // can write into the data folder could hold its lock or put a store or a link there. Write
    // access for a group of this user's alone, as some systems give each user, is this user's.
    static std::optional<std::string> whyNotOwnFolder(const struct stat& st);
    // The account name of `uid`, or words with its number when there is none.
    static std::string userName(unsigned uid);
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
    // The same, except that a folder it makes last (the data folder itself) is for this user
    // alone (0700); one that exists keeps its mode.
    static bool ensurePrivateDirectory(const std::string& path);
    // What a file of `mode` (st_mode) is, in words: "a folder", "a pipe", "a device", ...
    static std::string kindOfFile(unsigned mode);
    static bool fileExists(const std::string& path);
    // A time-stamped name beside `path` that no file has yet:
    // "<path>.<tag>-YYYYmmdd-HHMMSS[-n]<extension>".
    static std::string asideName(const std::string& path, const std::string& tag, const std::string& extension = "");
};

}  // namespace platform
