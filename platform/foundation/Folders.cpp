#include "platform/foundation/Folders.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <ctime>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/StopRequest.h"

namespace platform {
namespace {

constexpr const char* kThroughDescriptor = "/proc/self/fd/";

std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}
std::string& dataOverride() {
    static std::string s;
    return s;
}

std::atomic<bool> dataWritableFlag{true};
std::atomic<bool> settingsWritableFlag{true};

// The XDG folder named by `variable`, else `fallback` under the home folder; empty without either.
std::string xdgFolder(const char* variable, const char* fallback) {
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    auto home = Folders::homeDirectory();
    return home ? *home + fallback : std::string();
}

// What `take` makes of the entry that `lookup` (getpwuid_r, getgrgid_r) finds for `id`; nullopt
// when there is none.
template <typename Entry, typename Id, typename Take>
std::optional<std::string> lookUp(int (*lookup)(Id, Entry*, char*, size_t, Entry**), Id id, Take take) {
    std::vector<char> buffer(16384);
    for (;;) {
        Entry entry {};
        Entry* found = nullptr;
        const int error = lookup(id, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found) return std::nullopt;
        return take(*found);
    }
}

std::optional<std::string> text(const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; }

// This user's home folder as the password database records it.
std::optional<std::string> recordedHome() {
    return lookUp(::getpwuid_r, ::getuid(), [](const passwd& e) { return text(e.pw_dir); });
}

// Another user in words: "the user bob", or, for a uid no account has, "the user with uid 1234".
std::string theUser(uid_t uid) {
    const auto name = lookUp(::getpwuid_r, uid, [](const passwd& e) { return text(e.pw_name); });
    return name ? "the user " + *name : Folders::userName(uid);
}

std::string groupName(gid_t gid) {
    return lookUp(::getgrgid_r, gid, [](const group& g) { return text(g.gr_name); })
        .value_or("with gid " + std::to_string(gid));
}

// Whether any account but this one has `gid` as its primary group: such a member is found in the
// password database, not in the group's member list.
bool othersHavePrimaryGroup(gid_t gid) {
    static std::mutex enumeration;  // getpwent walks one process-wide cursor
    std::lock_guard lock(enumeration);
    bool found = false;
    ::setpwent();
    std::vector<char> buffer(16384);
    for (;;) {
        passwd entry {};
        passwd* next = nullptr;
        const int error = ::getpwent_r(&entry, buffer.data(), buffer.size(), &next);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !next) break;
        if (next->pw_gid == gid && next->pw_uid != ::getuid()) {
            found = true;
            break;
        }
    }
    ::endpwent();
    return found;
}

// Whether `gid` is a group of this user's alone, as systems that give each user a group of the
// user's own name make it: no one else is in it, listed or by their primary group, so its write
// access is this user's.
bool isOwnGroup(gid_t gid) {
    if (gid != ::getgid()) return false;
    const auto me = Folders::userName(::getuid());
    const bool listedAlone = lookUp(::getgrgid_r, gid, [&](const group& g) -> std::optional<std::string> {
                                 if (!g.gr_name || g.gr_name != me) return std::nullopt;
                                 for (char** member = g.gr_mem; member && *member; ++member) {
                                     if (*member != me) return std::nullopt;
                                 }
                                 return me;
                             }).has_value();
    return listedAlone && !othersHavePrimaryGroup(gid);
}

// The entries of a POSIX access list as the kernel keeps it in "system.posix_acl_access": a
// version word (2), then entries of a 16-bit tag, 16-bit permissions and a 32-bit id, all little
// endian.
constexpr uint32_t kAclVersion = 2;
enum AclTag : uint16_t { AclUser = 0x02, AclGroupObj = 0x04, AclGroup = 0x08, AclMask = 0x10 };
constexpr uint16_t kAclWrite = 0x02;

uint32_t littleEndian(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Who besides the owner may write into the folder open at `fd` (described by `st`), in words
// ("other users", "other users of the group staff", "the user bob"); nullopt when no one. An
// access list, where there is one, decides for the group: the mode's group bits then show only
// its mask.
std::optional<std::string> othersWhoCanWrite(int fd, const struct stat& st) {
    if (st.st_mode & S_IWOTH) return std::string("other users");
    unsigned char acl[4096];
    const ssize_t size = ::getxattr(Folders::throughDescriptor(fd, "").c_str(), "system.posix_acl_access", acl, sizeof acl);
    if (size < 0) {
        if (errno != ENODATA && errno != EOPNOTSUPP) return "perhaps other users (its access list cannot be read: " + std::string(std::strerror(errno)) + ")";
        if ((st.st_mode & S_IWGRP) && !isOwnGroup(st.st_gid)) return "other users of the group " + groupName(st.st_gid);
        return std::nullopt;
    }
    if (size < 4 || (size - 4) % 8 != 0 || littleEndian(acl, 4) != kAclVersion) return std::string("perhaps other users (its access list cannot be read)");
    const size_t count = static_cast<size_t>(size - 4) / 8;
    uint16_t mask = 0x07;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* e = acl + 4 + 8 * i;
        if (littleEndian(e, 2) == AclMask) mask = static_cast<uint16_t>(littleEndian(e + 2, 2));
    }
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* e = acl + 4 + 8 * i;
        const auto tag = static_cast<uint16_t>(littleEndian(e, 2));
        const auto id = littleEndian(e + 4, 4);
        if (!(littleEndian(e + 2, 2) & mask & kAclWrite)) continue;
        if (tag == AclUser && id != ::getuid()) return theUser(id);
        if (tag == AclGroup && !isOwnGroup(id)) return "other users of the group " + groupName(id);
        if (tag == AclGroupObj && !isOwnGroup(st.st_gid)) return "other users of the group " + groupName(st.st_gid);
    }
    return std::nullopt;
}

// The folder open at `fd` by a name, for messages; the descriptor, not this name, is what is used.
std::string nameOfFolder(int fd) {
    char name[4096];
    const ssize_t n = ::readlink(Folders::throughDescriptor(fd, "").c_str(), name, sizeof name);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof name) return "a folder";
    return std::string(name, static_cast<size_t>(n));
}

// The parts of `path` between its slashes, in order.
std::deque<std::string> partsOf(const std::string& path) {
    std::deque<std::string> parts;
    for (size_t start = 0; start < path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Why another user could change the entry `name` (as `entry` describes it) in the folder open at
// `folder`, and so choose where a path through it leads: the folder is another user's, or others
// may write into it, unless it is sticky and the entry is this user's or root's (only an entry's
// owner may rename or remove it there); a link must be this user's or root's as well, since its
// maker chose where it leads. nullopt when no one else can. `where` says how the folder stands
// to the one the path names.
std::optional<std::string> entryOthersCanChange(int folder, const std::string& name, const struct stat& entry,
                                                const char* where) {
    const auto own = [](uid_t uid) { return uid == ::getuid() || uid == 0; };
    struct stat in {};
    if (::fstat(folder, &in) != 0) return "a folder " + std::string(where) + " cannot be looked at (" + std::strerror(errno) + ")";
    const std::string folderName = nameOfFolder(folder);
    if (!own(in.st_uid)) return "the folder " + folderName + " " + where + " belongs to " + Folders::userName(in.st_uid);
    if (S_ISLNK(entry.st_mode) && !own(entry.st_uid)) {
        return "the link " + folderName + "/" + name + " on the way to it belongs to " + Folders::userName(entry.st_uid);
    }
    const bool stickyGuardsEntry = (in.st_mode & S_ISVTX) && own(entry.st_uid);
    if (auto who = othersWhoCanWrite(folder, in); who && !stickyGuardsEntry) {
        return *who + " can write into the folder " + folderName + " " + where;
    }
    return std::nullopt;
}

// Why the folder open at `folder` is not this user's own to write into, in words; nullopt when it
// is.
std::optional<std::string> whyNotOwn(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return "it cannot be looked at (" + std::string(std::strerror(errno)) + ")";
    if (!S_ISDIR(st.st_mode)) return "it is " + Folders::kindOfFile(st.st_mode);
    if (st.st_nlink == 0) return std::string("it was removed");
    if (st.st_uid != ::getuid()) return "it belongs to " + Folders::userName(st.st_uid);
    if (auto who = othersWhoCanWrite(folder, st)) return *who + " can write into it";
    return std::nullopt;
}

std::string appFolderIn(const std::string& folder) { return folder.empty() ? folder : folder + "/" + Folders::kAppFolder; }

}  // namespace

bool Folders::isPrivateFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::getuid() && st.st_uid != 0) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string Folders::userName(unsigned uid) {
    return lookUp(::getpwuid_r, static_cast<uid_t>(uid), [](const passwd& e) { return text(e.pw_name); })
        .value_or("the user with uid " + std::to_string(uid));
}

std::optional<std::string> Folders::whyNotTrusted(int folder) {
    if (auto why = whyNotOwn(folder)) return why;
    // Up through the folders that hold this one, as they are now, whatever names led here.
    OwnedFd here(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    struct stat child {};
    if (::fstat(folder, &child) != 0) here.reset();
    while (here) {
        OwnedFd parent(::openat(here.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat up {};
        if (!parent || ::fstat(parent.get(), &up) != 0) break;
        if (up.st_dev == child.st_dev && up.st_ino == child.st_ino) return std::nullopt;  // the root
        if (auto why = entryOthersCanChange(parent.get(), "", child, "above it")) return why;
        child = up;
        here = std::move(parent);
    }
    return "the folder above it cannot be looked at (" + std::string(std::strerror(errno)) + ")";
}

std::optional<std::string> Folders::whyNotEntered(int folder) {
    if (::faccessat(AT_FDCWD, throughDescriptor(folder, "").c_str(), X_OK, AT_EACCESS) == 0) return std::nullopt;
    return std::string(std::strerror(errno));
}

std::string Folders::throughDescriptor(int folder, const std::string& entry) {
    std::string name = kThroughDescriptor + std::to_string(folder);
    return entry.empty() ? name : name + "/" + entry;
}

std::string Folders::normalPath(const std::string& path) {
    const bool absolute = path.starts_with('/');
    std::vector<std::string> parts;
    for (auto& part : partsOf(path)) {
        if (part == ".") continue;
        if (part != "..") {
            parts.push_back(std::move(part));
        } else if (!parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (!absolute) {
            parts.push_back(std::move(part));  // above where a relative path starts; "/.." is "/"
        }
    }
    std::string normal = absolute ? "/" : "";
    for (const auto& part : parts) normal += (normal.empty() || normal == "/" ? "" : "/") + part;
    return normal.empty() ? "." : normal;
}

bool Folders::reachesThroughDescriptor(const std::string& name) { return name.starts_with(kThroughDescriptor); }

std::optional<std::string> Folders::chooseHome(const char* home, const std::optional<std::string>& recorded) {
    if (home && *home == '/') return std::string(home);
    if (recorded && recorded->starts_with('/') && isPrivateFolder(*recorded)) return recorded;
    return std::nullopt;
}

std::optional<std::string> Folders::homeDirectory() {
    const char* home = std::getenv("HOME");
    return chooseHome(home, home && *home == '/' ? std::nullopt : recordedHome());
}

std::string Folders::configDirectory() { return appFolderIn(xdgFolder("XDG_CONFIG_HOME", "/.config")); }

std::string Folders::dataDirectory() {
    {
        std::lock_guard lock(overrideMutex());
        if (!dataOverride().empty()) return dataOverride();
    }
    return appFolderIn(xdgFolder("XDG_DATA_HOME", "/.local/share"));
}

void Folders::setDataDirectoryOverride(const std::string& path) {
    std::lock_guard lock(overrideMutex());
    dataOverride() = path;
}

void Folders::setDataWritable(bool writable) { dataWritableFlag = writable; }
bool Folders::dataWritable() { return dataWritableFlag; }
void Folders::setSettingsWritable(bool writable) { settingsWritableFlag = writable; }
bool Folders::settingsWritable() { return settingsWritableFlag; }

namespace {

// How often one level is looked at again before the walk gives up: after it is made, and whenever
// the entry opened is not the one looked at. Only a name that keeps changing (another writer
// making and removing it) needs more than two.
constexpr int kMostLooksAtALevel = 8;

// The folder at `path` (as normalPath gives it), opened (O_PATH) one level at a time from the
// root, each missing level made with `mode` when `create`; empty with errno set when a level cannot
// be had. A level is looked up in the one opened before it, so what is made is the folder that is
// then opened, wherever the path's names lead by then. Links on the way are followed here, one
// level at a time too, never by the kernel.
//
// Given `untrusted`, every entry is also looked at before it is passed: the first entry on the way
// that another user could change (see entryOthersCanChange), and so steer the path to a folder of
// their choosing, is said there. From then on nothing is made, and the rest of the path is only
// opened, for what reads there. A missing entry passes as one this user is about to make; once
// made, what holds the name (the folder made, or an entry another user put there first) is looked
// at again like any entry found. What is opened at a level, a folder to go into or a link to read,
// is the entry that was looked at (the same device and inode), or the level is looked at again.
OwnedFd openFolderPath(const std::string& path, bool create, mode_t mode, std::optional<std::string>* untrusted = nullptr) {
    if (path.empty()) {
        errno = ENOENT;
        return {};
    }
    std::string normal = Folders::normalPath(path);
    if (!normal.starts_with('/')) {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here)) return {};
        normal = Folders::normalPath(std::string(here) + "/" + normal);
    }
    std::deque<std::string> parts = partsOf(normal);
    OwnedFd at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    int links = 0, looks = 0;
    const auto lookAgain = [&](std::string part) {
        if (++looks > kMostLooksAtALevel) {
            errno = EAGAIN;
            return false;
        }
        parts.push_front(std::move(part));
        return true;
    };
    while (at && !parts.empty()) {
        std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == ".") continue;
        struct stat entry {};
        const bool found = ::fstatat(at.get(), part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
        const int lookup = errno;
        if (untrusted && !*untrusted && part != "..") {
            // The folders passed are those above the one named, until a link leads elsewhere.
            if (!found) entry.st_uid = ::getuid();  // to be made, so this user's
            *untrusted = entryOthersCanChange(at.get(), part, entry, links ? "on the way to it" : "above it");
        }
        if (!found) {
            if (lookup != ENOENT || !create || (untrusted && *untrusted)) {
                errno = lookup;
                return {};
            }
            // Made here or, by another, just before: either way what holds the name is looked at.
            if (::mkdirat(at.get(), part.c_str(), mode) != 0 && errno != EEXIST) return {};
            if (!lookAgain(std::move(part))) return {};
            continue;
        }
        // The entry itself, never what a link names: the one looked at, or the level is looked at
        // again, since another entry has the name by now.
        OwnedFd next(::openat(at.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (!next || ::fstat(next.get(), &opened) != 0) return {};
        if (opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino) {
            if (!lookAgain(std::move(part))) return {};
            continue;
        }
        looks = 0;
        if (S_ISLNK(opened.st_mode)) {
            if (++links > Folders::kMostLinks) {
                errno = ELOOP;
                return {};
            }
            std::string target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(next.get(), "", target.data(), target.size());
            if (n <= 0 || static_cast<size_t>(n) >= target.size()) {
                if (n >= 0) errno = ENAMETOOLONG;
                return {};
            }
            target.resize(static_cast<size_t>(n));
            auto more = partsOf(target);
            parts.insert(parts.begin(), more.begin(), more.end());
            if (target.starts_with('/')) at.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            continue;
        }
        if (!S_ISDIR(opened.st_mode)) {
            errno = ENOTDIR;
            return {};
        }
        at = std::move(next);
    }
    return at;
}

}  // namespace

bool Folders::ensureDirectory(const std::string& path) { return static_cast<bool>(openFolderPath(path, true, 0755)); }

bool Folders::ensurePrivateDirectory(const std::string& path) {
    return static_cast<bool>(openFolderPath(path, true, 0700));
}

OwnedFd Folders::openTrustedFolder(const std::string& path, bool create, std::string& why,
                                   std::optional<OwnedFd>* untrusted) {
    std::optional<std::string> whyUntrusted;
    OwnedFd folder = openFolderPath(path, create, 0700, &whyUntrusted);
    int error = errno;
    // A folder this user cannot enter holds nothing of use: that is the cause to name.
    if (folder && !whyUntrusted && ::faccessat(AT_FDCWD, throughDescriptor(folder.get(), "").c_str(), X_OK, AT_EACCESS) != 0) {
        error = errno;
        why = std::string("cannot be read (") + std::strerror(error) + ")";
        errno = error;
        return {};
    }
    // The walk down has looked at every folder above it already.
    if (folder && !whyUntrusted) whyUntrusted = whyNotOwn(folder.get());
    if (whyUntrusted) {
        why = "is not this user's own (" + *whyUntrusted + ")";
        if (untrusted) *untrusted = std::move(folder);
        return {};
    }
    if (!folder) {
        why = std::string(create && error != EACCES ? "cannot be created (" : "cannot be opened (") +
              std::strerror(error) + ")";
        errno = error;
    }
    return folder;
}

std::string Folders::kindOfFile(unsigned mode) {
    switch (mode & S_IFMT) {
        case S_IFREG: return "a regular file";
        case S_IFDIR: return "a folder";
        case S_IFIFO: return "a pipe";
        case S_IFCHR:
        case S_IFBLK: return "a device";
        case S_IFSOCK: return "a socket";
        case S_IFLNK: return "a link";
        default: return "an unknown kind of file";
    }
}

bool Folders::fileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

int Folders::writeNewFile(int folder, const std::string& name, std::string_view text, mode_t mode) {
    OwnedFd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd) return errno;
    errno = 0;
    int error = 0;
    if (!writeAll(fd.get(), text) || ::fsync(fd.get()) != 0) error = errno != 0 ? errno : EIO;
    // A failed close can be the first news of a failed write.
    if (!fd.close() && error == 0) error = errno;
    if (error != 0) ::unlinkat(folder, name.c_str(), 0);
    return error;
}

int Folders::writeUnderNewName(int folder, const std::function<std::string()>& nextName, std::string_view text,
                               mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = nextName();
        if (const int error = writeNewFile(folder, name, text, mode); error != EEXIST) return error;
    }
    return EEXIST;
}

namespace {

// The new file `name` in the folder open at `folder`, just written, given all of `mode` where the
// umask took bits from it. Changed through a descriptor of the file looked at, never by its name,
// and only where that is a regular file of this user's with no other name, as the one written is.
// Where it is not, or the file system keeps no such mode, the file keeps the narrower mode it was
// made with.
void giveWholeMode(int folder, const std::string& name, mode_t mode) {
    const OwnedFd file(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1 || (st.st_mode & 07777) == mode)
        return;
    (void)::chmod(Folders::throughDescriptor(file.get(), "").c_str(), mode);
}

// replaceFile's steps; given `wholeMode`, the new file has all of `mode` before it takes the name.
int replaceFileWithMode(int folder, const std::string& name, std::string_view text, mode_t mode, bool wholeMode) {
    static std::atomic<unsigned> counter{0};
    const std::string prefix = name + Folders::kNewFileTag + std::to_string(::getpid()) + "-";
    std::string temp;
    if (const int error = Folders::writeUnderNewName(folder, [&] { return prefix + std::to_string(counter++); },
                                                     text, mode, temp))
        return error;
    if (wholeMode) giveWholeMode(folder, temp, mode);
    if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder, temp.c_str(), 0);
        return error;
    }
    // The rename itself reaches the disk only with its folder.
    if (const OwnedFd synced(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); synced) ::fsync(synced.get());
    return 0;
}

}  // namespace

int Folders::replaceFile(int folder, const std::string& name, std::string_view text, mode_t mode) {
    return replaceFileWithMode(folder, name, text, mode, false);
}

namespace {

// `path` cut into the folder it names a file in and the file's name; false, with why in words
// said of `subject`, where it names no file.
bool cutAtName(const std::string& path, std::string& folder, std::string& name, const std::string& subject,
               std::string& why) {
    const auto slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (!name.empty() && name != "." && name != "..") return true;
    why = subject + " names a folder, not a file";
    return false;
}

// Whether the folder open at `folder` is a process's table of open descriptors (/proc/<pid>/fd,
// reached as /proc/self/fd or /proc/thread-self/fd too), whose links name descriptors: their text
// ("pipe:[123]", "/dev/pts/3", a file's path as it was when it was opened) is no path to walk, and
// only the kernel follows them to what they name.
bool isDescriptorTable(int folder) {
    struct statfs fs {};
    return ::fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC && nameOfFolder(folder).ends_with("/fd");
}

// The descriptor of this process's own that `name` names in the table of descriptors open at
// `folder`: /proc/self/fd/1 (where /dev/stdout leads) is this run's output itself. nullopt for
// another process's table, or a number no descriptor of this process has.
std::optional<int> ownDescriptor(int folder, const std::string& name) {
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
    if (!nameOfFolder(folder).starts_with(own) || name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int fd = std::stoi(name);
    return ::fcntl(fd, F_GETFL) >= 0 ? std::optional<int>(fd) : std::nullopt;
}

// Writes all of `text` into the stream at `stream`, waiting for its reader as long as the reader
// takes, or until a stop is asked for (ECANCELED). The descriptor may be one the run was given
// (its output), whose flags it shares with the program that gave it and are left as they are: a
// wait is made in poll, before a write of no more than a pipe takes at once when poll says it is
// writable, so not even a blocking descriptor holds the write past a stop. A reader that goes away
// is an error (EPIPE): the signal that raises in this thread is held back and taken, so it neither
// ends the program nor reaches it later. 0, or the error.
int writeStream(int stream, std::string_view text) {
    sigset_t brokenPipe, before, pending;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
    const bool pendingBefore = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    int error = 0;
    while (!text.empty() && error == 0) {
        pollfd waits[2] = {{stream, POLLOUT, 0}, {stopDescriptor(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno != EINTR) error = errno;
            continue;
        }
        if (waits[1].revents & POLLIN) {
            error = ECANCELED;
            break;
        }
        const ssize_t n = ::write(stream, text.data(), std::min<size_t>(text.size(), PIPE_BUF));
        if (n > 0) {
            text.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            error = errno;
        } else if (n == 0) {
            error = EIO;
        }
    }
    if (error == EPIPE && !pendingBefore) {
        const timespec now {};
        ::sigtimedwait(&brokenPipe, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return error;
}

// Why an entry of `owner`'s in the folder `in` describes is not this user's to use: in a sticky
// folder only an entry's owner may replace it, and only its owner chose where a link leads or who
// reads a pipe. nullopt where it is.
std::optional<std::string> whyOthersEntry(const struct stat& in, uid_t owner) {
    if (!(in.st_mode & S_ISVTX) || owner == ::geteuid()) return std::nullopt;
    return " belongs to " + Folders::userName(owner) +
           " and lies in a sticky folder, where only its owner may replace it";
}

bool wroteStream(int error, const std::string& subject, std::string& why);

// Writes `text` as a stream into the pipe or device `name` (as `there` saw it) in the folder open
// at `folder`, said of as `subject` ("it", "it leads to /x, which"). Given `descriptor`, the name
// is a link in a table of descriptors, opened as the descriptor it names.
bool writeStreamAt(int folder, const std::string& name, const struct stat& there, bool descriptor,
                   std::string_view text, const std::string& subject, std::string& why) {
    OwnedFd stream(::openat(folder, name.c_str(),
                            O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (descriptor ? O_APPEND : O_NOFOLLOW)));
    const int opening = errno;
    struct stat opened {};
    if (!stream) {
        // What the open met, for its words: a descriptor's kind only shows through the link.
        if (!descriptor || ::fstatat(folder, name.c_str(), &opened, 0) != 0) opened = there;
        if (S_ISFIFO(opened.st_mode) && opening == ENXIO) {
            why = subject + " is a pipe that no one reads";
        } else if (S_ISSOCK(opened.st_mode) || S_ISDIR(opened.st_mode)) {
            why = subject + " is " + Folders::kindOfFile(opened.st_mode) + ", not a file";
        } else {
            why = subject + " cannot be opened (" + std::strerror(opening) + ")";
        }
        return false;
    }
    // Another entry may have taken the name since it was looked at: not the one the checks passed.
    if (::fstat(stream.get(), &opened) != 0 ||
        (!descriptor && (opened.st_dev != there.st_dev || opened.st_ino != there.st_ino))) {
        why = subject + " changed while it was opened";
        return false;
    }
    int error = writeStream(stream.get(), text);
    if (!stream.close() && error == 0) error = errno;
    return wroteStream(error, subject, why);
}

// Whether a stream's write, ending with `error`, wrote it all; why not, in words, where it did not.
bool wroteStream(int error, const std::string& subject, std::string& why) {
    if (error == 0) return true;
    why = subject + (error == EPIPE ? " lost its reader before all was written"
                                    : " cannot be written (" + std::string(std::strerror(error)) + ")");
    return false;
}

}  // namespace

bool Folders::writeWhereItLeads(const std::string& path, std::string_view text, mode_t mode, std::string& why) {
    std::string where = path, subject = "it", folderPath, name;
    if (!cutAtName(path, folderPath, name, subject, why)) return false;
    OwnedFd folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        why = "its folder cannot be opened (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    struct stat there {}, in {};
    bool found = false;
    for (int links = 0;;) {
        found = ::fstatat(folder.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
        if (!found && errno != ENOENT) {
            why = subject + " cannot be looked at (" + std::strerror(errno) + ")";
            return false;
        }
        if (::fstat(folder.get(), &in) != 0) {
            why = subject + " lies in a folder that cannot be looked at (" + std::strerror(errno) + ")";
            return false;
        }
        if (!found) break;
        // Root's entries are used too: root's link /dev/stdout leads where this run's output goes.
        if (auto others = whyOthersEntry(in, there.st_uid); others && there.st_uid != 0) {
            why = subject + *others;
            return false;
        }
        if (S_ISREG(there.st_mode)) break;
        const bool descriptor = S_ISLNK(there.st_mode) && isDescriptorTable(folder.get());
        // Written where it is, with no new open: one would be refused where another account made
        // the pipe or file this run writes to (`sudo -u bob chess ... | less`), or a socket.
        if (const auto own = descriptor ? ownDescriptor(folder.get(), name) : std::nullopt) {
            return wroteStream(writeStream(*own, text), subject, why);
        }
        if (S_ISFIFO(there.st_mode) || S_ISCHR(there.st_mode) || descriptor) {
            return writeStreamAt(folder.get(), name, there, descriptor, text, subject, why);
        }
        if (!S_ISLNK(there.st_mode)) {
            const std::string kind = S_ISBLK(there.st_mode) ? "a block device" : kindOfFile(there.st_mode);
            why = subject + " is " + kind + ", not a file";
            return false;
        }
        // Read through a descriptor of the link looked at: another entry may have the name by now.
        const OwnedFd link(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        std::string target(PATH_MAX, '\0');
        const bool same = link && ::fstat(link.get(), &opened) == 0 && opened.st_dev == there.st_dev &&
                          opened.st_ino == there.st_ino;
        const ssize_t n = same ? ::readlinkat(link.get(), "", target.data(), target.size()) : -1;
        if (++links > kMostLinks || n <= 0 || static_cast<size_t>(n) >= target.size()) {
            why = subject + " leads through " +
                  (links > kMostLinks ? "more links than are followed" : "a link that cannot be read");
            return false;
        }
        target.resize(static_cast<size_t>(n));
        const auto slash = where.rfind('/');
        where = target.starts_with('/') || slash == std::string::npos ? target : where.substr(0, slash + 1) + target;
        subject = "it leads to " + where + ", which";
        std::string targetFolder;
        if (!cutAtName(target, targetFolder, name, subject, why)) return false;
        folder.reset(::openat(folder.get(), targetFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder) {
            why = "it leads to " + where + ", whose folder cannot be opened (" + std::strerror(errno) + ")";
            return false;
        }
    }
    // A regular file, or none yet: replaced where it lies, as every file is.
    const int error = replaceFileWithMode(folder.get(), name, text, found ? there.st_mode & 0777 : mode, found);
    if (error == 0) return true;
    if (auto others = whyOthersEntry(in, there.st_uid); error == EPERM && found && others) {
        why = subject + *others;
    } else {
        why = subject + " cannot be written (" + std::strerror(error) + ")";
    }
    return false;
}

namespace {

template <typename Taken>
std::string asideNameUnless(const std::string& path, const std::string& tag, const std::string& extension,
                            Taken taken) {
    auto seconds = static_cast<std::time_t>(Clock::current()->wallTime());
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string base = path + "." + tag + "-" + stamp;
    std::string name = base + extension;
    for (int n = 1; taken(name); ++n) name = base + "-" + std::to_string(n) + extension;
    return name;
}

}  // namespace

std::string Folders::asideName(const std::string& path, const std::string& tag,
                               const std::string& extension) {
    return asideNameUnless(path, tag, extension, fileExists);
}

std::string Folders::asideName(int folder, const std::string& entry, const std::string& tag,
                               const std::string& extension, std::span<const char* const> suffixes) {
    const auto listed = [folder](const std::string& name) {
        struct stat st {};
        return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    };
    return asideNameUnless(entry, tag, extension, [&](const std::string& name) {
        return listed(name) || std::any_of(suffixes.begin(), suffixes.end(),
                                           [&](const char* suffix) { return listed(name + suffix); });
    });
}

}  // namespace platform
