#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OwnedFd.h"

namespace platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<UserDefaults>> stores;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Store names become file names: keep them to one harmless path component.
std::string fileNameFor(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == '_';
        out += plain ? c : '_';
    }
    if (out.empty() || out[0] == '.') out = "_" + out;
    return out + ".json";
}

std::shared_ptr<UserDefaults> storeNamed(const std::string& fileName) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.stores[fileName];
    if (!slot) {
        // Without a settings folder the store lives in memory only (an empty path).
        const std::string folder = Folders::configDirectory();
        slot = std::make_shared<UserDefaults>(folder.empty() ? folder : folder + "/" + fileName);
    }
    return slot;
}

// Settings hold plain values, with at most one level of lists or tables under the top object.
// Anything deeper is damage, and a deep enough file would overrun the stack when written back.
constexpr int kMaxNesting = 2;

// Every save writes its own new file beside the settings file (Folders::replaceFile), so two copies
// of the game (or two stores on one file) never write into each other's half-made file. A writer
// killed before the rename leaves that file behind; remove those of processes that are gone. Files
// of running writers stay untouched.
void removeAbandonedTemporaries(int folder, const std::string& file) {
    namespace fs = std::filesystem;
    const std::string prefix = file + Folders::kNewFileTag;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Folders::throughDescriptor(folder, ""), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string rest = name.substr(prefix.size());
        char* end = nullptr;
        long pid = std::strtol(rest.c_str(), &end, 10);
        if (pid <= 0 || end == rest.c_str() || *end != '-') continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlinkat(folder, name.c_str(), 0);
    }
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string nameIn(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save replaces: the settings file itself or, when it is a link (or a chain of links),
// the file the last one names, there or not. A save that put a plain file in the link's place
// would cut the link to settings kept elsewhere (a repository of dotfiles). The save writes into
// the folder the last link leads into, so that folder is opened and checked as the settings folder
// is, and so is every folder on the way that holds a link, since its links steer the save.
struct Behind {
    enum Reach {
        Reached,          // the folder that holds the file is open in `folder`
        NotTrusted,       // a folder a link leads into fails the check
        FolderNotOpened,  // a folder a link leads into cannot be opened or made now (`why`)
        NoEnd,            // more links than the kernel follows
    } reach = Reached;
    OwnedFd folder;          // the folder that holds the file, checked; empty unless reached
    std::string name;        // the file's name in it
    std::string path;        // the file as lines show it: each link read from where it is
    std::string folderPath;  // the last folder opened, for lines
    std::string why;         // why that folder is not to be trusted, or cannot be had
    bool linked = false;
};

// `path` (its folder open at `folder`, checked) followed to its end; folders the links lead into
// are made when `create` and missing.
Behind fileBehind(int folder, const std::string& path, bool create) {
    Behind behind;
    behind.folder.reset(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    behind.name = nameIn(path);
    behind.path = path;
    for (int hop = 0; hop < Folders::kMostLinks; ++hop) {
        char text[PATH_MAX];
        const ssize_t size = ::readlinkat(behind.folder.get(), behind.name.c_str(), text, sizeof text);
        if (size < 0) return behind;  // no link: the file itself, there or not
        const std::string target(text, static_cast<size_t>(size));
        behind.linked = true;
        // A relative link is read from the folder that holds it, wherever that folder is now.
        std::string holder = folderOf(behind.path);
        char now[PATH_MAX];
        const ssize_t length =
            ::readlink(Folders::throughDescriptor(behind.folder.get(), "").c_str(), now, sizeof now);
        if (length > 0 && now[0] == '/') holder.assign(now, static_cast<size_t>(length));
        const bool absolute = target.starts_with('/');
        behind.path = absolute ? target : folderOf(behind.path) + "/" + target;
        behind.folderPath =
            Folders::normalPath(absolute ? folderOf(target) : holder + "/" + folderOf(target));
        std::optional<OwnedFd> untrusted;
        behind.folder = Folders::openTrustedFolder(behind.folderPath, create, behind.why, &untrusted);
        if (!behind.folder) {
            behind.reach = untrusted ? Behind::NotTrusted : Behind::FolderNotOpened;
            return behind;
        }
        behind.name = nameIn(target);
    }
    behind.reach = Behind::NoEnd;
    return behind;
}

// A path as a line shows it: "a/chess/../dotfiles/x.json" as the file it names, "a/dotfiles/x.json".
std::string shownPath(const std::string& path) {
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

// Writes `text` to a new time-stamped file beside `file` in the folder open at `folder`, with
// `mode`: 0 and the new file's name in `aside`, or the error.
int copyAside(int folder, const std::string& file, const std::string& text, mode_t mode, std::string& aside) {
    return Folders::writeUnderNewName(folder, [&] { return Folders::asideName(folder, file, "damaged"); }, text, mode,
                                      aside);
}

// What is at a path that is no regular file, in plain words.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "a special file";
}

constexpr const char* kNotSaved = "changes to the settings are not saved this run";
constexpr const char* kRetried = "the settings stay in memory and the next save tries again";

// JSON numbers have no bound, and the parser refuses a whole text over one number that no double
// holds. Those numbers become null here: the text stays valid JSON, and a member that is null at
// the top reads as absent. Strings are passed over whole, so nothing inside them is touched.
std::optional<std::string> overflowsAsNull(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool replaced = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            size_t j = i + 1;
            while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, text.size());
            out.append(text.substr(i, j - i));
            i = j;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t j = i;
            while (j < text.size() && std::string_view("+-0123456789.eE").find(text[j]) != std::string_view::npos) ++j;
            const std::string token(text.substr(i, j - i));
            char* end = nullptr;
            const double value = std::strtod(token.c_str(), &end);
            if (end == token.c_str() + token.size() && !std::isfinite(value)) {
                out += "null";
                replaced = true;
            } else {
                out += token;
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    if (!replaced) return std::nullopt;
    return out;
}

}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() { return storeNamed("standard.json"); }

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& name) {
    return storeNamed("suite-" + fileNameFor(name));
}

void UserDefaults::resetAll() {
    std::lock_guard lock(registry().mutex);
    registry().stores.clear();
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)), values_(nlohmann::json::object()) { load(); }

namespace {
std::optional<nlohmann::json> parseObject(std::string_view text) {
    using Event = nlohmann::json::parse_event_t;
    bool tooDeep = false;
    auto parsed = nlohmann::json::parse(
        text,
        [&tooDeep](int depth, Event event, nlohmann::json&) {
            // `depth` counts the lists and tables around the one that starts here.
            if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxNesting) {
                tooDeep = true;
                return false;  // not kept; the parse itself runs on without recursion
            }
            return true;
        },
        false);
    if (tooDeep || parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}
}  // namespace

std::optional<nlohmann::json> UserDefaults::parse(std::string_view text) {
    if (auto parsed = parseObject(text)) return parsed;
    auto mended = overflowsAsNull(text);
    if (!mended) return std::nullopt;
    auto parsed = parseObject(*mended);
    if (!parsed) return std::nullopt;
    for (auto it = parsed->begin(); it != parsed->end();) {
        it = it->is_null() ? parsed->erase(it) : std::next(it);
    }
    return parsed;
}

bool UserDefaults::refuseUnlessRegularLocked(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return false;
    keepAsItIsLocked(std::string("is not a regular file (") + kindOf(st.st_mode) + ")");
    return true;
}

void UserDefaults::keepAsItIsLocked(const std::string& why) {
    if (!keptAsItIs_) Log("Settings file " + path_ + " " + why + "; it is left as it is and " + kNotSaved);
    keptAsItIs_ = true;
}

void UserDefaults::refuseFolderLocked(const std::string& folder, const std::string& why) {
    if (!untrusted_)
        Log("Settings folder " + folder + " " + why +
            "; the settings are read from it but changes are not saved");
    untrusted_ = true;
}

void UserDefaults::sayOnceLocked(const std::string& line) {
    if (!failureSaid_) Log(line);
    failureSaid_ = true;
}

void UserDefaults::load() {
    if (path_.empty()) return;
    const std::string folder = folderOf(path_), name = nameIn(path_);
    // A folder that fails the check is still read from, as reading needs: the settings file is
    // opened in it, following a link there, and nothing else in it is followed, written, moved or
    // removed.
    std::string why;
    std::optional<OwnedFd> untrusted;
    folder_ = Folders::openTrustedFolder(folder, false, why, &untrusted);
    OwnedFd readOnly = untrusted ? std::move(*untrusted) : OwnedFd();
    if (!folder_ && !readOnly) {
        // No folder, so no file yet: the first save makes them (or says why it may not).
        const int error = errno;
        if (!untrusted && error != ENOENT && error != ENOTDIR)
            keepAsItIsLocked(std::string("cannot be read (") + std::strerror(error) + ")");
        return;
    }
    if (readOnly) refuseFolderLocked(folder, why);
    Behind behind;
    if (folder_) {
        behind = fileBehind(folder_.get(), path_, false);
        if (behind.reach == Behind::NotTrusted) refuseFolderLocked(behind.folderPath, behind.why);
    }
    if (folder_ && Folders::settingsWritable()) {  // a run that writes nothing leaves them
        // Earlier versions wrote through one shared "<path>.tmp", always beside the settings path
        // itself; beside the file a link names, a file of that name is the user's own.
        ::unlinkat(folder_.get(), (name + ".tmp").c_str(), 0);
        removeAbandonedTemporaries(folder_.get(), name);
        if (behind.linked && behind.reach == Behind::Reached)
            removeAbandonedTemporaries(behind.folder.get(), behind.name);
    }
    // Opened without blocking, then looked at: a FIFO (or a device) at the path must neither hold
    // the start nor be read. A link to a regular file is followed as usual.
    OwnedFd fd(::openat(folder_ ? folder_.get() : readOnly.get(), name.c_str(),
                        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        // Only a file that is not there may be made (a link to no file names where); one that is
        // there but cannot be read may hold the user's settings and is never written over.
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR)
            keepAsItIsLocked(std::string("cannot be read (") + std::strerror(error) + ")");
        return;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || refuseUnlessRegularLocked(st)) return;
    // A file far bigger than settings ever are would cost the start its time and memory, and a
    // copy of it on the disk when it is damaged. The size it gives decides before anything is
    // read; the read stops one byte past the bound for a file that grows meanwhile (or whose
    // size says less than it holds).
    const std::string bound = "the bound of " + std::to_string(kMaxFileBytes) + " bytes for settings";
    const std::string size = std::to_string(st.st_size) + " bytes";
    if (static_cast<uintmax_t>(st.st_size) > kMaxFileBytes) {
        keepAsItIsLocked("is " + size + ", over " + bound + ", so the settings start from their defaults");
        return;
    }
    std::string text;
    char buffer[8192];
    while (text.size() <= kMaxFileBytes) {
        const ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, kMaxFileBytes + 1 - text.size()));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Part of a file is no reason to call it damaged and set it aside.
            keepAsItIsLocked(std::string("cannot be read (") + std::strerror(errno) + ")");
            return;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    fd.reset();
    if (text.size() > kMaxFileBytes) {
        keepAsItIsLocked("holds more than " + bound + " though its size said " + size +
                         ", so the settings start from their defaults");
        return;
    }
    if (auto parsed = parse(text)) {
        values_ = std::move(*parsed);
        return;
    }
    const std::string damaged = "Settings file " + path_ + " is damaged; ";
    if (!Folders::settingsWritable() || untrusted_) {
        Log(damaged + "it is left as it is and the settings start from their defaults");
        return;
    }
    if (behind.linked) {
        // Moving the link aside would cut it, and no later save would reach the file it names. So
        // the text is copied aside, beside the link, and the next save writes the defaults
        // through the link.
        const std::string damagedBehind =
            "Settings file " + path_ + " (a link to " + shownPath(behind.path) + ") is damaged; ";
        std::string aside;
        if (const int error = copyAside(folder_.get(), name, text, st.st_mode & 0777, aside); error != 0) {
            keptAsItIs_ = true;
            Log(damagedBehind + "no copy of it can be made (" + std::strerror(error) + "), so it is left as it is; the "
                "settings start from their defaults and " + kNotSaved);
            return;
        }
        dirty_ = true;
        Log(damagedBehind + "a copy is kept as " + folder + "/" + aside +
            " and the settings start from their defaults");
        return;
    }
    const std::string aside = Folders::asideName(folder_.get(), name, "damaged");
    if (::renameat(folder_.get(), name.c_str(), folder_.get(), aside.c_str()) == 0) {
        Log(damaged + "it is kept as " + folder + "/" + aside +
            " and the settings start from their defaults");
    } else {
        // Not kept aside, so not to be written over either.
        keptAsItIs_ = true;
        Log(damaged + "it cannot be moved aside (" + std::strerror(errno) + "), so it is left as it is; the settings "
            "start from their defaults and " + kNotSaved);
    }
}

bool UserDefaults::contains(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

std::optional<int64_t> UserDefaults::integerValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    // A file may hold any integer; one beyond the 64-bit range (4294967295 fits, 2^64 - 1 does not)
    // reads as no value rather than wrapping round to a negative one.
    if (it->is_number_unsigned()) {
        const uint64_t u = it->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) {
        // Only a number an integer can hold converts; 1e300 or NaN reads as no value.
        const double d = it->get<double>();
        if (!(d >= -9.2e18 && d <= 9.2e18)) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<int> UserDefaults::intValue(const std::string& key) const {
    auto value = integerValue(key);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<bool> UserDefaults::boolValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (it->is_boolean()) return it->get<bool>() ? 1.0 : 0.0;
    if (it->is_number()) return it->get<double>();
    return std::nullopt;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void UserDefaults::set(const std::string& key, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end() && *it == value && it->type() == value.type()) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

void UserDefaults::setInteger(int64_t value, const std::string& key) { set(key, value); }
void UserDefaults::setBool(bool value, const std::string& key) { set(key, value); }
void UserDefaults::setDouble(double value, const std::string& key) { set(key, value); }
void UserDefaults::setString(const std::string& value, const std::string& key) { set(key, value); }

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (values_.erase(key) > 0) dirty_ = true;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    if (!dirty_) return true;
    // Kept in memory for this run only.
    if (!Folders::settingsWritable() || path_.empty() || keptAsItIs_ || untrusted_) return true;
    // The folder checked at the start is the one written, wherever its path leads by now; one that
    // was not there (or was removed since) is made and checked from its path.
    const std::string folder = folderOf(path_);
    if (struct stat st{}; folder_ && (::fstat(folder_.get(), &st) != 0 || st.st_nlink == 0)) folder_.reset();
    if (!folder_) {
        std::string why;
        std::optional<OwnedFd> untrusted;
        folder_ = Folders::openTrustedFolder(folder, true, why, &untrusted);
        if (untrusted) {
            refuseFolderLocked(folder, why);
            return true;
        }
        if (!folder_) {
            sayOnceLocked("Settings folder " + folder + " " + why + "; " + kRetried);
            return false;
        }
    }
    const Behind file = fileBehind(folder_.get(), path_, true);
    switch (file.reach) {
        case Behind::Reached:
            break;
        case Behind::NoEnd:
            keepAsItIsLocked("cannot be read (" + std::string(std::strerror(ELOOP)) + ")");
            return true;
        case Behind::NotTrusted:
            refuseFolderLocked(file.folderPath, file.why);
            return true;
        case Behind::FolderNotOpened:
            sayOnceLocked("Settings folder " + file.folderPath + " " + file.why + "; " + kRetried);
            return false;
    }
    const int at = file.folder.get();
    // Whatever is at the path that is not a regular file is not ours to replace.
    if (struct stat st{}; ::fstatat(at, file.name.c_str(), &st, 0) == 0 && refuseUnlessRegularLocked(st))
        return true;
    // The text is made before any file is touched, so a failure there leaves nothing behind.
    const std::string text = values_.dump(2) + "\n";
    const auto cannotWrite = [&](int error) {
        sayOnceLocked("Settings file " + file.path + " cannot be written (" + std::strerror(error) + "); " +
                      kRetried);
        return false;
    };
    if (const int error = Folders::replaceFile(at, file.name, text, 0644); error != 0) return cannotWrite(error);
    dirty_ = false;
    failureSaid_ = false;  // a later failure is news again
    return true;
}

}  // namespace platform
