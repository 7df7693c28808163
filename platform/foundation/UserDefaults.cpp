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
// remove those of processes that are gone, and the one shared "<file>.tmp" that earlier versions
// wrote through. Files of running writers stay untouched.
void removeAbandonedTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path store(path);
    const std::string prefix = store.filename().string() + kTemporaryTag;
    std::error_code error;
    fs::remove(path + ".tmp", error);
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
    if (!refused_) Log("User defaults path is not a regular file; read as empty and left as it is");
    refused_ = true;
    return true;
}

void UserDefaults::load() {
    if (path_.empty()) return;
    if (Folders::settingsWritable()) removeAbandonedTemporaries(path_);  // a run that writes nothing leaves them
    // Opened without blocking, then looked at: a FIFO (or a device) at the path must neither hold
    // the start nor be read. A link to a regular file is followed as usual.
    OwnedFd fd(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return;  // no file yet: an empty store
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || refuseUnlessRegularLocked(st)) return;
    std::string text;
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    fd.reset();
    if (auto parsed = parse(text)) {
        values_ = std::move(*parsed);
        return;
    }
    if (!Folders::settingsWritable()) {
        Log("User defaults file damaged; read as empty");
        return;
    }
    std::string aside = Folders::asideName(path_, "damaged");
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        Log("User defaults file damaged; kept aside and read as empty");
    } else {
        Log("User defaults file damaged and cannot be moved aside; read as empty");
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
    if (!Folders::settingsWritable() || path_.empty()) return true;  // kept in memory for this run only
    // Whatever is at the path that is not a regular file is not ours to replace.
    if (struct stat st {}; refused_ || (::stat(path_.c_str(), &st) == 0 && refuseUnlessRegularLocked(st))) return true;
    auto slash = path_.rfind('/');
    if (slash != std::string::npos && !Folders::ensureDirectory(path_.substr(0, slash))) {
        Log("User defaults folder cannot be created");
        return false;
    }
    // The text is made before any file is touched, so a failure there leaves nothing behind.
    const std::string text = values_.dump(2) + "\n";
    std::string temp;
    OwnedFd fd = openTemporary(path_, temp);
    if (!fd) {
        Log("User defaults cannot be written");
        return false;
    }
    bool ok = writeAll(fd.get(), text) && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    if (!ok || std::rename(temp.c_str(), path_.c_str()) != 0) {
        ::unlink(temp.c_str());
        Log("User defaults cannot be written");
        return false;
    }
    // The rename itself reaches the disk only with its folder.
    if (slash != std::string::npos) {
        const OwnedFd dir(::open(path_.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir) ::fsync(dir.get());
    }
    dirty_ = false;
    return true;
}

}  // namespace platform
