#pragma once
// The set-up of rows that need a folder another user may write into: by its mode bits, or by a
// POSIX access list alone, its mode bits saying nothing of it. A row's set-up returns false only
// where the file system keeps no access lists (the row is then passed over); any other failure of
// it fails the test.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

// Why a row that needs an access list cannot run, where grantWriteTo finds none kept.
constexpr const char* kNoAccessLists = "the file system here keeps no access lists";

// Sets the ACL "u::rwx,u:<user>:rwx,g::---,m::rwx,o::---" on `path`, as the kernel keeps it. False
// only where the file system says it keeps no access lists (ENOTSUP), the row then to be passed
// over; any other failure fails the test, as a row that cannot be set up must.
inline bool grantWriteTo(const std::string& path, uint32_t user) {
    const auto entry = [](uint16_t tag, uint16_t perm, uint32_t id) {
        std::string e(8, '\0');
        for (int i = 0; i < 2; ++i) e[i] = static_cast<char>(tag >> (8 * i)), e[2 + i] = static_cast<char>(perm >> (8 * i));
        for (int i = 0; i < 4; ++i) e[4 + i] = static_cast<char>(id >> (8 * i));
        return e;
    };
    const std::string acl = std::string("\x02\0\0\0", 4) + entry(0x01, 7, ~0u) + entry(0x02, 7, user) +
                            entry(0x04, 0, ~0u) + entry(0x10, 7, ~0u) + entry(0x20, 0, ~0u);
    if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0) return true;
    if (errno == ENOTSUP || errno == EOPNOTSUPP) return false;
    ADD_FAILURE() << "the access list of " << path << " cannot be set: " << std::strerror(errno);
    return true;
}

// Gives `path` the mode bits `mode`; true, as a row's set-up that ran.
inline bool setMode(const std::string& path, mode_t mode) {
    EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path << ": " << std::strerror(errno);
    return true;
}

}  // namespace testsupport
