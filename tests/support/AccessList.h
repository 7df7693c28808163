#pragma once
// POSIX access lists for tests that need a folder another user may write into by its access list
// alone, its mode bits saying nothing of it.
#include <sys/xattr.h>

#include <cstdint>
#include <string>

namespace testsupport {

// Why a row that needs an access list cannot run, where grantWriteTo fails.
constexpr const char* kNoAccessLists = "the file system here keeps no access lists";

// Sets the ACL "u::rwx,u:<user>:rwx,g::---,m::rwx,o::---" on `path`, as the kernel keeps it; false
// where the file system keeps no access lists.
inline bool grantWriteTo(const std::string& path, uint32_t user) {
    const auto entry = [](uint16_t tag, uint16_t perm, uint32_t id) {
        std::string e(8, '\0');
        for (int i = 0; i < 2; ++i) e[i] = static_cast<char>(tag >> (8 * i)), e[2 + i] = static_cast<char>(perm >> (8 * i));
        for (int i = 0; i < 4; ++i) e[4 + i] = static_cast<char>(id >> (8 * i));
        return e;
    };
    const std::string acl = std::string("\x02\0\0\0", 4) + entry(0x01, 7, ~0u) + entry(0x02, 7, user) +
                            entry(0x04, 0, ~0u) + entry(0x10, 7, ~0u) + entry(0x20, 0, ~0u);
    return ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
}

}  // namespace testsupport
