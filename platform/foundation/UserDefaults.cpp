#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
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

// Every write goes through its own temporary file beside the store, "<file>.tmp-<pid>-<n>", so two
// copies of the game (or two stores on one file) never write into each other's half-made file.
constexpr const char* kTemporaryTag = ".tmp-";

std::atomic<unsigned> temporaryCounter {0};

// Creates a temporary file no one else uses; none when the folder refuses it.
OwnedFd openTemporary(const std::string& path, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + kTemporaryTag + std::to_string(::getpid()) + "-" + std::to_string(temporaryCounter++);
        OwnedFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (fd || errno != EEXIST) return fd;
    }
    return {};
}

// A writer killed between creating its temporary file and the rename leaves that file behind;
// remove those of processes that are gone. Files of running writers stay untouched.
void removeAbandonedTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path store(path);
    const std::string prefix = store.filename().string() + kTemporaryTag;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(store.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string rest = name.substr(prefix.size());
        char* end = nullptr;
        long pid = std::strtol(rest.c_str(), &end, 10);
        if (pid <= 0 || end == rest.c_str() || *end != '-') continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove(entry.path(), error);
    }
}

// The file a save replaces: the path itself or, when it is a link (or a chain of links), the file
// the last one names, there or not. A save that put a plain file in the link's place would cut
// the link to settings kept elsewhere (a repository of dotfiles). nullopt for a chain with no end.
std::optional<std::string> fileBehind(const std::string& path) {
    namespace fs = std::filesystem;
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {  // the kernel's own limit on links in a row
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error))) return current;
        const fs::path target = fs::read_symlink(current, error);
        if (error) return current;
        // A relative link is read from the folder that holds it.
        current = target.is_absolute() ? target.string() : (fs::path(current).parent_path() / target).string();
    }
    return std::nullopt;
}

// A path as a line shows it: "a/chess/../dotfiles/x.json" as the file it names, "a/dotfiles/x.json".
std::string shownPath(const std::string& path) {
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

// Writes all of `text` to `fd`, to the disk, and closes it: 0, or the first error on the way.
int writeAndClose(OwnedFd& fd, const std::string& text) {
    errno = 0;
    int error = 0;
    if (!writeAll(fd.get(), text) || ::fsync(fd.get()) != 0) error = errno != 0 ? errno : EIO;
    if (!fd.close() && error == 0) error = errno;
    return error;
}

// Writes `text` to a new time-stamped file beside `path` (see Folders::asideName), with `mode`:
// 0 and the file's name in `aside`, or the error.
int copyAside(const std::string& path, const std::string& text, mode_t mode, std::string& aside) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        aside = Folders::asideName(path, "damaged");
        OwnedFd fd(::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd) {
            if (errno == EEXIST) continue;  // made meanwhile by another copy
            return errno;
        }
        const int error = writeAndClose(fd, text);
        if (error != 0) ::unlink(aside.c_str());
        return error;
    }
    return EEXIST;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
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

void UserDefaults::sayOnceLocked(const std::string& line) {
    if (!failureSaid_) Log(line);
    failureSaid_ = true;
}

void UserDefaults::load() {
    if (path_.empty()) return;
    const auto file = fileBehind(path_);
    const bool linked = file && *file != path_;
    if (Folders::settingsWritable()) {  // a run that writes nothing leaves them
        // Earlier versions wrote through one shared "<path>.tmp", always beside the settings path
        // itself; beside the file a link names, a file of that name is the user's own.
        std::error_code error;
        std::filesystem::remove(path_ + ".tmp", error);
        removeAbandonedTemporaries(path_);
        if (linked) removeAbandonedTemporaries(*file);
    }
    // Opened without blocking, then looked at: a FIFO (or a device) at the path must neither hold
    // the start nor be read. A link to a regular file is followed as usual.
    OwnedFd fd(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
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
    if (!Folders::settingsWritable()) {
        Log(damaged + "it is left as it is and the settings start from their defaults");
        return;
    }
    if (linked) {
        // Moving the link aside would cut it, and no later save would reach the file it names. So
        // the text is copied aside, and the next save writes the defaults through the link.
        const std::string damagedBehind = "Settings file " + path_ + " (a link to " + shownPath(*file) + ") is damaged; ";
        std::string aside;
        if (const int error = copyAside(path_, text, st.st_mode & 0777, aside); error != 0) {
            keptAsItIs_ = true;
            Log(damagedBehind + "no copy of it can be made (" + std::strerror(error) + "), so it is left as it is; the "
                "settings start from their defaults and " + kNotSaved);
            return;
        }
        dirty_ = true;
        Log(damagedBehind + "a copy is kept as " + aside + " and the settings start from their defaults");
        return;
    }
    std::string aside = Folders::asideName(path_, "damaged");
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        Log(damaged + "it is kept as " + aside + " and the settings start from their defaults");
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
    if (!Folders::settingsWritable() || path_.empty() || keptAsItIs_) return true;  // kept in memory for this run only
    const auto file = fileBehind(path_);
    if (!file) {
        keepAsItIsLocked("cannot be read (" + std::string(std::strerror(ELOOP)) + ")");
        return true;
    }
    // Whatever is at the path that is not a regular file is not ours to replace.
    if (struct stat st {}; ::stat(file->c_str(), &st) == 0 && refuseUnlessRegularLocked(st)) return true;
    const std::string folder = folderOf(*file);
    if (!Folders::ensureDirectory(folder)) {
        // EEXIST: the last step found something other than a folder in the folder's place.
        const std::string why =
            errno == EEXIST ? "something that is not a folder is in its place" : std::strerror(errno);
        sayOnceLocked("Settings folder " + folder + " cannot be created (" + why + "); " + kRetried);
        return false;
    }
    // The text is made before any file is touched, so a failure there leaves nothing behind.
    const std::string text = values_.dump(2) + "\n";
    const auto cannotWrite = [&](int error) {
        sayOnceLocked("Settings file " + *file + " cannot be written (" + std::strerror(error) + "); " + kRetried);
        return false;
    };
    // The temporary file goes beside the file it replaces, so the rename stays in one folder.
    std::string temp;
    OwnedFd fd = openTemporary(*file, temp);
    if (!fd) return cannotWrite(errno);
    int error = writeAndClose(fd, text);
    if (error == 0 && std::rename(temp.c_str(), file->c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return cannotWrite(error);
    }
    // The rename itself reaches the disk only with its folder.
    const OwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
    dirty_ = false;
    failureSaid_ = false;  // a later failure is news again
    return true;
}

}  // namespace platform
