#pragma once
// A piece of a test run in a child process as an account that file modes bind. The superuser reads
// and writes any file whatever its mode, so there the child becomes another uid (otherUid()); anyone
// else stays who they are. Used where a test needs a file or folder that cannot be read or written.
#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

namespace detail {

// Whether `id` lies in a range of the ids file (`/proc/self/uid_map`, "inside outside count" lines)
// this process can give files and take on.
inline bool mappedIn(const char* file, uint32_t id) {
    std::ifstream in(file);
    for (uint64_t inside, outside, count; in >> inside >> outside >> count;) {
        if (id >= inside && id - inside < count) return true;
    }
    return false;
}

// Whether `id` lies in a range of subordinate ids ("owner:first:count" lines): their owner may take
// them on in a user namespace of their own at any time.
inline bool subordinate(const char* file, uint32_t id) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string owner, first, count;
        if (!std::getline(fields, owner, ':') || !std::getline(fields, first, ':') || !std::getline(fields, count)) continue;
        const uint64_t from = std::strtoull(first.c_str(), nullptr, 10), many = std::strtoull(count.c_str(), nullptr, 10);
        if (id >= from && id - from < many) return true;
    }
    return false;
}

// Whether a process runs with `id` among its user or group ids (real, effective, saved, file system).
inline bool someProcessRunsAs(uint32_t id) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return true;  // unknown: taken
    bool found = false;
    for (const dirent* e; !found && (e = ::readdir(proc));) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::ifstream status(std::string("/proc/") + e->d_name + "/status");
        for (std::string line; !found && std::getline(status, line);) {
            if (line.rfind("Uid:", 0) != 0 && line.rfind("Gid:", 0) != 0) continue;
            std::istringstream ids(line.substr(4));
            for (uint64_t v; ids >> v;) found = found || v == id;
        }
    }
    ::closedir(proc);
    return found;
}

// Whether the account or group databases name `id`.
inline bool hasAccountOrGroup(uint32_t id) {
    std::vector<char> buffer(1 << 16);
    passwd account {};
    passwd* foundAccount = nullptr;
    group entry {};
    group* foundGroup = nullptr;
    // A lookup that fails counts as found: the id is then passed over.
    return ::getpwuid_r(id, &account, buffer.data(), buffer.size(), &foundAccount) != 0 || foundAccount ||
           ::getgrgid_r(id, &entry, buffer.data(), buffer.size(), &foundGroup) != 0 || foundGroup;
}

// Whether nobody but this test can act as `id`, as a user or as a group: no account or group has it,
// no process runs as it, no one may take it on as a subordinate id; and this process can give it.
inline bool unused(uint32_t id) {
    return id != 65534 && id != 65535 && mappedIn("/proc/self/uid_map", id) && mappedIn("/proc/self/gid_map", id) &&
           !subordinate("/etc/subuid", id) && !subordinate("/etc/subgid", id) && !hasAccountOrGroup(id) &&
           !someProcessRunsAs(id);
}

inline std::atomic<bool>& otherUidPicked() {
    static std::atomic<bool> picked{false};
    return picked;
}

}  // namespace detail

// Ids (each a uid and a gid) for the other account a test run as the superuser needs, picked once per
// test process: ones no account or group has, no process runs as and no one may take on, so that
// nothing but this test's own children ever acts as them (never nobody's 65534, which services run
// as). Each process starts at a slot of its own, 0x70000000 + 8 * its pid, in a range systems leave
// unused (above the ids given to accounts, systemd's dynamic users and containers); where this
// process cannot give ids that high (a user namespace), below 65534. otherUid(1) is a second one.
inline uid_t otherUid(unsigned which = 0) {
    static const std::array<uid_t, 2> ids = [] {
        std::array<uid_t, 2> picked{};
        const uint32_t pid = static_cast<uint32_t>(::getpid()) % (1u << 22);
        const bool high = detail::mappedIn("/proc/self/uid_map", 0x70000000) && detail::mappedIn("/proc/self/gid_map", 0x70000000);
        uint32_t id = high ? 0x70000000u + 8 * pid : 65533 - 8 * (pid % 512);
        for (uid_t& each : picked) {
            while (!detail::unused(id)) {
                id = high ? id + 1 : id - 1;
                if (id < 1000 || id >= 0x7FFE0000u) std::abort();  // no id left to give
            }
            each = id;
            id = high ? id + 1 : id - 1;
        }
        detail::otherUidPicked() = true;
        return picked;
    }();
    return ids.at(which);
}

// How the program names otherUid() in its lines: it has no account, so no name.
inline std::string otherUserName(unsigned which = 0) { return "the user with uid " + std::to_string(otherUid(which)); }

// Makes this process (a forked child) run as `user` and that user alone. The superuser's extra
// groups (group 0 among them) are dropped first: once the user has changed, they can no longer be.
// False when it could not switch.
inline bool becomeUser(uid_t user) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
}

// Ends every process that runs as `user`, from a child that becomes it (a process may signal those
// of its own uid, and kill(-1) reaches all of them). Only for otherUid()'s ids, which nothing but
// this test's own children runs as.
inline void endProcessesOf(uid_t user) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (becomeUser(user)) ::kill(-1, SIGKILL);
        ::_exit(0);
    }
    if (child > 0) ::waitpid(child, nullptr, 0);
}

// Whether the child runs as another account than the test (so the test must hand it its files).
inline bool ordinaryUserIsAnotherAccount() { return ::geteuid() == 0; }

// The bytes `body`, run in a forked child, wrote into the descriptor it is given; nothing when the
// child did not end normally (a body that cannot go on leaves with _exit and a status other than 0).
inline std::optional<std::string> outputOfChild(const std::function<void(int out)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        body(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

// The same as an account that file modes bind; nothing when the child could not switch accounts.
inline std::optional<std::string> outputAsOrdinaryUser(const std::function<void(int out)>& body) {
    return outputOfChild([&](int out) {
        if (ordinaryUserIsAnotherAccount() && !becomeUser(otherUid())) ::_exit(99);
        body(out);
    });
}

// Text cut into its lines (the last one may lack its line feed).
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(text.substr(at, end - at));
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

}  // namespace testsupport
