#include "services/StoreFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/foundation/Folders.h"

namespace {

// The store's own name first, then the files SQLite keeps beside it, named after it.
constexpr const char* kSuffixes[] = {"", "-journal", "-wal", "-shm"};

std::mutex& stepHookMutex() {
    static std::mutex m;
    return m;
}
std::function<void()>& stepHook() {
    static std::function<void()> hook;
    return hook;
}

void stepDone() {
    std::function<void()> hook;
    {
        std::lock_guard lock(stepHookMutex());
        hook = stepHook();
    }
    if (hook) hook();
}

}  // namespace

void StoreFiles::setStepHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(stepHookMutex());
    stepHook() = std::move(hook);
}

// A link is never the store: SQLite opens none, and its maker chose where it leads. A file of
// another user's is theirs, also where it has a name in this folder as well (a hard link): reading
// it would show their game, and writing it would change their file. A file of this user's own with
// more names than this one is still this user's: no one else may link a file they can neither
// write nor own.
std::optional<std::string> StoreFiles::notOwn(const std::string& entry, const struct stat& st) const {
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        const ssize_t n = ::readlinkat(folder_, entry.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return std::string("it is a link");
        return "it is a link to " + std::string(target, static_cast<size_t>(n));
    }
    if (st.st_uid != ::getuid()) return "it belongs to " + platform::Folders::userName(st.st_uid);
    return std::nullopt;
}

StoreFiles::Look StoreFiles::look() const {
    Look found;
    for (const char* suffix : kSuffixes) {
        const std::string entry = std::string(kStoreFileName) + suffix;
        struct stat st {};
        if (::fstatat(folder_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            return {Look::CannotLook, entry, std::strerror(errno), {}};
        }
        if (auto why = notOwn(entry, st)) return {Look::NotOwn, entry, *why, {}};
        if (!S_ISREG(st.st_mode)) return {Look::NotAFile, entry, platform::Folders::kindOfFile(st.st_mode), {}};
        if (!*suffix) found = {Look::OwnFile, entry, {}, {st.st_dev, st.st_ino}};
    }
    return found;
}

bool StoreFiles::rename(const std::string& from, const std::string& to, std::string& why) const {
    if (::renameat(folder_, from.c_str(), folder_, to.c_str()) == 0) return true;
    why = pathOf(from) + ": " + std::strerror(errno);
    return false;
}

bool StoreFiles::moveAside(const std::string& entry, const std::string& tag, std::string& aside,
                           std::string& why) const {
    const std::string asideEntry = platform::Folders::asideName(folder_, entry, tag);
    aside = pathOf(asideEntry);
    bool moved = true;
    for (const char* suffix : kSuffixes) {
        if (*suffix && entry != kStoreFileName) break;
        struct stat st {};
        const std::string from = entry + suffix;
        if (::fstatat(folder_, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        std::string failed;
        if (!rename(from, asideEntry + suffix, failed) && moved) {
            why = failed;
            moved = false;
        }
    }
    stepDone();
    return moved;
}

void StoreFiles::clearNewStore() const {
    for (const char* suffix : kSuffixes) ::unlinkat(folder_, (std::string(kNewStoreName) + suffix).c_str(), 0);
}

bool StoreFiles::putInPlace(const std::string& tag, std::string& aside, FileId& placed, std::string& why) const {
    stepDone();  // the new store is whole beside the old one, which is whole on its own
    const std::string asideEntry = platform::Folders::asideName(folder_, kStoreFileName, tag);
    aside = pathOf(asideEntry);
    struct stat st {};
    if (::fstatat(folder_, kNewStoreName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        why = pathOf(kNewStoreName) + ": " + std::strerror(errno);
        return false;
    }
    placed = {st.st_dev, st.st_ino};
    for (const char* suffix : kSuffixes) {
        const std::string beside = std::string(kStoreFileName) + suffix;
        if (!*suffix || ::fstatat(folder_, beside.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!rename(beside, asideEntry + suffix, why)) return false;
    }
    if (!rename(kNewStoreName, asideEntry, why)) return false;
    stepDone();
    if (::renameat2(folder_, asideEntry.c_str(), folder_, kStoreFileName, RENAME_EXCHANGE) == 0) {
        stepDone();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        why = pathOf(kStoreFileName) + ": " + std::strerror(errno);
        return false;
    }
    // No exchange here: the old store makes way under a second aside name, the new one follows.
    const std::string oldAside = platform::Folders::asideName(folder_, kStoreFileName, tag);
    if (!rename(kStoreFileName, oldAside, why)) return false;
    stepDone();
    if (!rename(asideEntry, kStoreFileName, why)) return false;
    aside = pathOf(oldAside);
    stepDone();
    return true;
}
