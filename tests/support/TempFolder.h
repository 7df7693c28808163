#pragma once
// Folders for tests: a Folder names files inside a path and writes and reads them whole; a
// TempFolder is a fresh one under the system's temporary folder (made with mkdtemp, so parallel
// test processes never share it), removed with everything in it at the end.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/foundation/OwnedFd.h"
#include "tests/support/OrdinaryUser.h"

namespace testsupport {

namespace detail {

inline bool removeEntry(int parent, const std::string& name, const dev_t* device);

// Removes what the folder open at `folder` holds; false when anything stays. Pass after pass, while
// one removes anything: an entry another uid swapped under one pass may go in the next.
inline bool emptyFolder(int folder, dev_t device) {
    for (int pass = 0; pass < 8; ++pass) {
        DIR* listing = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
        if (!listing) return false;
        ::rewinddir(listing);
        std::vector<std::string> names;
        for (const dirent* e; (e = ::readdir(listing));) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(listing);
        if (names.empty()) return true;
        size_t removed = 0;
        for (const auto& name : names) removed += removeEntry(folder, name, &device) ? 1 : 0;
        if (removed == 0) return false;
    }
    return false;
}

// Removes the entry `name` of the folder open at `parent`, and all in it; false when anything stays.
// Everything is reached through the descriptor of the folder that holds it, never through a path,
// and a name is never looked at and then opened again: an entry swapped for a link while this runs
// is removed as the link. A folder is opened without following a link (O_NOFOLLOW|O_DIRECTORY) and
// emptied through that descriptor; one on another file system (`device`, the top's when given)
// is left. The superuser needs no mode to remove, so no mode is changed for them; anyone else gets
// back the rights a test took from a folder of their own, on the folder's own descriptor, before
// opening it to read. An entry swapped or filled again meanwhile is tried again, a few times.
inline bool removeEntry(int parent, const std::string& name, const dev_t* device) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (::unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT) return true;
        if (errno != EISDIR && errno != EPERM) return false;
        const platform::OwnedFd at(::openat(parent, name.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
        if (at.get() < 0) {
            if (errno == ENOTDIR || errno == ELOOP || errno == ENOENT) continue;  // no longer a folder
            return false;
        }
        struct stat st {};
        if (::fstat(at.get(), &st) != 0 || (device && st.st_dev != *device)) return false;
        const std::string self = "/proc/self/fd/" + std::to_string(at.get());
        if (::geteuid() != 0 && st.st_uid == ::geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU &&
            ::chmod(self.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0) {
            return false;
        }
        const platform::OwnedFd folder(::open(self.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() < 0) return false;
        const bool emptied = emptyFolder(folder.get(), st.st_dev);
        if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return emptied;
        if (!(errno == ENOTDIR || (emptied && (errno == ENOTEMPTY || errno == EEXIST)))) return false;
    }
    return false;
}

}  // namespace detail

// Removes the tree at `path`, which may hold what another account, or anyone, could write and swap
// while this runs; false when anything of it stays. Only the folder that holds `path` is reached by
// its name.
inline bool removeTree(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::filesystem::path p(trimmed);
    const std::string above = p.has_parent_path() ? p.parent_path().string() : ".";
    const platform::OwnedFd parent(::open(above.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return parent && detail::removeEntry(parent.get(), p.filename().string(), nullptr);
}

}  // namespace testsupport

class Folder {
public:
    explicit Folder(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

protected:
    std::string path_;
};

class TempFolder : public Folder {
public:
    TempFolder() : Folder(make()) {}
    // A test as the superuser may have handed folders in it to otherUid(): the processes of that
    // uid, all of them the test's own, end before the tree goes, so that none is still at work in it.
    ~TempFolder() {
        if (::geteuid() == 0 && testsupport::detail::otherUidPicked()) testsupport::endProcessesOf(testsupport::otherUid());
        testsupport::removeTree(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

private:
    static std::string make() {
        std::string pattern = (std::filesystem::temp_directory_path() / "chess-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        return pattern;
    }
};
