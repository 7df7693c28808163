#pragma once
// A piece of a test run in a child process as an account that file modes bind. The superuser reads
// and writes any file whatever its mode, so there the child becomes nobody; anyone else stays who
// they are. Used where a test needs a file or folder that cannot be read or written.
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

constexpr uid_t kNobody = 65534;

// Makes this process (a forked child) run as `user` and that user alone. The superuser's extra
// groups (group 0 among them) are dropped first: once the user has changed, they can no longer be.
// False when it could not switch.
inline bool becomeUser(uid_t user) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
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
        if (ordinaryUserIsAnotherAccount() && !becomeUser(kNobody)) ::_exit(99);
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
