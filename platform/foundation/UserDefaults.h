#pragma once
// Key-value settings kept across launches: one JSON file per store in the config folder
// (standard store "standard.json", a named store "<name>.json"). Values stay in memory until
// synchronize() writes the file atomically (each write through its own temporary file, so copies
// of the game sharing the folder never publish a half-made file); a damaged file, nested deeper
// than settings ever are included, is set aside and read as empty (behind a link, its text is
// copied aside and the next save writes the defaults through the link). Only a file that is not there
// is made: anything at the path that is not a regular file (or a link to one), a FIFO or a folder,
// a file that cannot be read and one over kMaxFileBytes, reads as empty without blocking and is
// left as it is, and the values then live in memory for this run. A link stays a link: a save writes the file it names,
// or makes it there when it names no file yet.
// Only a folder this user alone can write along its whole path is written into
// (Folders::openTrustedFolder): the settings folder, checked when the store opens (or made at the
// first save), and the folder a link leads into. Each is reached through the descriptor that was
// checked, never by its path again. From a folder that fails the check the settings are read, and
// nothing in it is written, moved or removed; one line says so.
// Thread-safe.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/OwnedFd.h"

namespace platform {

class UserDefaults {
public:
    // The process-wide standard store and the store of a named suite, opened on first use.
    static std::shared_ptr<UserDefaults> standard();
    static std::shared_ptr<UserDefaults> suite(const std::string& name);
    // Forgets the opened stores, so the next call reads the files again from the current config
    // folder (tests point XDG_CONFIG_HOME at a temporary folder first).
    static void resetAll();

    // Settings are a few hundred bytes: a file over this many is no settings file, and reading or
    // copying it whole would cost the start its time and memory. It is never read past this.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    // A store on an explicit file; an empty path keeps the values in memory only.
    explicit UserDefaults(std::string path);

    bool contains(const std::string& key) const;
    // The "...ForKey" readers give 0 / false / 0.0 when the key is absent;
    // the "...Value" readers keep absent apart from zero.
    std::optional<int64_t> integerValue(const std::string& key) const;
    // An integer that an int holds; a stored number beyond that range reads as absent.
    std::optional<int> intValue(const std::string& key) const;
    std::optional<bool> boolValue(const std::string& key) const;
    std::optional<double> doubleValue(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const { return integerValue(key).value_or(0); }
    bool boolForKey(const std::string& key) const { return boolValue(key).value_or(false); }
    double doubleForKey(const std::string& key) const { return doubleValue(key).value_or(0.0); }
    // A string value; nullopt when absent or not a string.
    std::optional<std::string> stringForKey(const std::string& key) const;

    void setInteger(int64_t value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void setString(const std::string& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Writes the file when something changed since the last write: a temporary file of its own
    // beside the file (the file a link names), fsync, rename, fsync of the folder.
    // False when the write failed (the values stay in memory and the next call retries); a
    // failure is said once, until a write succeeds again.
    bool synchronize();

    const std::string& path() const { return path_; }

    // The values of a settings file's text: a JSON object nested at most one level below the top.
    // nullopt for anything else (damaged, not an object, nested deeper). A number no double holds
    // (1e400) is one bad value, not a bad file: that member reads as absent, the rest is kept.
    static std::optional<nlohmann::json> parse(std::string_view text);

private:
    void load();
    // True, after saying so once, when `st` is not a regular file: such a path reads as empty and
    // is never written over. The ...Locked helpers expect mutex_ held (or the store under
    // construction).
    bool refuseUnlessRegularLocked(const struct stat& st);
    // Leaves the file at the path as it is for the rest of the run, after one line giving `why`.
    void keepAsItIsLocked(const std::string& why);
    // Reads but never writes the settings for the rest of the run, after one line saying that
    // `folder` is not to be trusted and `why`.
    void refuseFolderLocked(const std::string& folder, const std::string& why);
    // Says a failed write once until a write succeeds again.
    void sayOnceLocked(const std::string& line);
    void set(const std::string& key, nlohmann::json value);

    mutable std::mutex mutex_;
    std::string path_;
    nlohmann::json values_;
    // The settings folder, opened and checked (Folders::openTrustedFolder); every file in it is
    // reached through this descriptor. Empty until the folder is there and trusted.
    OwnedFd folder_;
    bool dirty_ = false;
    bool keptAsItIs_ = false;   // the path holds what is not ours to replace
    bool untrusted_ = false;    // a folder the settings would be written into is not to be trusted
    bool failureSaid_ = false;  // the last failed write has been said
};

}  // namespace platform
