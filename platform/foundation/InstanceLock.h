#pragma once
// Keeps a second running copy of the game from writing the same files: an flock on a lock file in
// the data folder, held for as long as the object lives.
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/OwnedFd.h"

namespace platform {

class InstanceLock {
public:
    enum class Outcome {
        Acquired,
        HeldElsewhere,  // another copy (or another lock in this process) holds the folder
        Unavailable,    // the folder or its lock file cannot be made or locked: no copy to blame
    };
    struct Attempt {
        Outcome outcome = Outcome::Unavailable;
        std::unique_ptr<InstanceLock> lock;  // set when acquired
        std::string reason;                  // why not, in plain words, when unavailable
    };

    static Attempt tryAcquire(const std::string& folder);
    // The lock, or nullptr for any failure.
    static std::unique_ptr<InstanceLock> acquire(const std::string& folder) { return tryAcquire(folder).lock; }
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    const std::string& path() const { return path_; }

private:
    InstanceLock(OwnedFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    OwnedFd fd_;
    std::string path_;
};

}  // namespace platform
