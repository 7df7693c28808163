#include "services/StoreFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <span>

#include "platform/data/Database.h"
#include "platform/foundation/Folders.h"

namespace {

using platform::Database;

// The store's companions: its files but the store itself, which is the first.
constexpr auto kCompanions = std::span(Database::kFileSuffixes).subspan<1>();

bool isStore(const std::string& entry) {
    return entry == StoreFiles::kStoreFileName || entry == StoreFiles::kNewStoreName;
}

std::mutex& stepHookMutex() {
    static std::mutex m;
    return m;
}
std::function<void()>& stepHook() {
    static std::function<void()> hook;
    return hook;
}

std::atomic<bool> exchangeRefused{false};

// renameat2's RENAME_EXCHANGE, or the refusal a file system without it gives.
int exchange(int folder, const char* from, const char* to) {
    if (exchangeRefused) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(folder, from, folder, to, RENAME_EXCHANGE);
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

void StoreFiles::setExchangeRefusedForTesting(bool refused) { exchangeRefused = refused; }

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
    for (const char* suffix : Database::kFileSuffixes) {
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

std::optional<StoreFiles::FileId> StoreFiles::ownFile(const std::string& entry) const {
    struct stat st {};
    if (::fstatat(folder_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || notOwn(entry, st)) {
        return std::nullopt;
    }
    return FileId{st.st_dev, st.st_ino};
}

bool StoreFiles::exists(const std::string& entry) const {
    struct stat st {};
    return ::fstatat(folder_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool StoreFiles::rename(const std::string& from, const std::string& to, std::string& why) const {
    if (::renameat(folder_, from.c_str(), folder_, to.c_str()) == 0) return true;
    why = pathOf(from) + ": " + std::strerror(errno);
    return false;
}

std::string StoreFiles::storeAsideName(const std::string& tag) const {
    return platform::Folders::asideName(folder_, kStoreFileName, tag, "", Database::kFileSuffixes);
}

bool StoreFiles::moveCompanions(const std::string& from, const std::string& to, std::string& why) const {
    for (const char* suffix : kCompanions) {
        if (exists(from + suffix) && !rename(from + suffix, to + suffix, why)) return false;
    }
    return true;
}

bool StoreFiles::moveAside(const std::string& entry, const std::string& tag, std::string& aside,
                           std::string& why) const {
    const bool store = isStore(entry);
    const std::string asideEntry = store ? storeAsideName(tag) : platform::Folders::asideName(folder_, entry, tag);
    aside = pathOf(asideEntry);
    const bool moved = (!store || moveCompanions(entry, asideEntry, why)) && rename(entry, asideEntry, why);
    stepDone();
    return moved;
}

void StoreFiles::clearNewStore() const {
    for (const char* suffix : Database::kFileSuffixes) {
        ::unlinkat(folder_, (std::string(kNewStoreName) + suffix).c_str(), 0);
    }
}

bool StoreFiles::putInPlace(const std::string& tag, std::string& aside, FileId& placed, std::string& why) const {
    stepDone();  // the new store is whole beside the old one, which is whole on its own
    aside.clear();
    struct stat st {};
    if (::fstatat(folder_, kNewStoreName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        why = pathOf(kNewStoreName) + ": " + std::strerror(errno);
        return false;
    }
    placed = {st.st_dev, st.st_ino};
    const std::string asideEntry = storeAsideName(tag);
    // Nothing arrives at the name while anything of the old store's lies beside it: SQLite would
    // read another store's journal as the new one's.
    if (!moveCompanions(kStoreFileName, asideEntry, why)) return false;
    stepDone();
    if (!exists(kStoreFileName)) {
        if (!rename(kNewStoreName, kStoreFileName, why)) return false;
        stepDone();
        return true;
    }
    if (exchange(folder_, kNewStoreName, kStoreFileName) == 0) {
        stepDone();  // the new store at the name; the old one whole at the new store's name
        // Left there, it is kept aside by the next write of a new store, or the next start.
        aside = pathOf(rename(kNewStoreName, asideEntry, why) ? asideEntry : kNewStoreName);
        stepDone();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        why = pathOf(kStoreFileName) + ": " + std::strerror(errno);
        return false;
    }
    // No exchange here: the old store follows its companions, and the new one takes the name.
    if (!rename(kStoreFileName, asideEntry, why)) return false;
    aside = pathOf(asideEntry);
    stepDone();
    if (!rename(kNewStoreName, kStoreFileName, why)) return false;
    stepDone();
    return true;
}
