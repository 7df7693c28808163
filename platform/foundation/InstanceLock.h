#pragma once
// Keeps a second running copy of the game from writing the same files: an flock on a lock file in
// the data folder, held for as long as the object lives.
#include <memory>
#include <string>

namespace platform {

class InstanceLock {
public:
    // nullptr when another process (or another lock in this one) holds the folder's lock, or the
    // lock file cannot be opened.
    static std::unique_ptr<InstanceLock> acquire(const std::string& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    const std::string& path() const { return path_; }

private:
    InstanceLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

}  // namespace platform
