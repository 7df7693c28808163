#include "platform/foundation/URLOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"

extern char** environ;

namespace platform {
namespace {

struct OpenerState {
    std::mutex mutex;
    URLOpener::Handler handler;
    std::vector<std::string> opened;
    std::vector<pid_t> unwatched;  // handlers started when no thread could watch them
};

OpenerState& state() {
    static OpenerState s;
    return s;
}

// The one line that says why xdg-open did not open `url`, from how it ended; empty when it opened
// it, and when a signal ended it (someone ended it on purpose, or the session is going).
std::string failure(const std::string& url, int status) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 0) return {};
    std::string why;
    switch (WEXITSTATUS(status)) {
        case 3: why = "no program to open it with is installed (xdg-open found none)"; break;
        case 4: why = "the program xdg-open chose for it failed"; break;
        default: why = "xdg-open ended with status " + std::to_string(WEXITSTATUS(status)); break;
    }
    // The link is named, so that it can be opened by hand; isAllowed let no control character in.
    return "The link " + url + " cannot be opened: " + why;
}

// A thread of its own waits for the handler, reaps it as soon as it ends and says why when it
// failed. Not background work of the game's (startThread): without a desktop xdg-open runs the
// browser in the foreground and lasts as long as it does, and the end of the run must not wait for
// a browser; the thread goes with the process. It touches nothing but the log, which is never
// destroyed.
bool watch(pid_t pid, const std::string& url) {
    try {
        std::thread([pid, url] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0) {
                if (errno != EINTR) return;
            }
            if (const std::string line = failure(url, status); !line.empty()) Log(line);
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool startXdgOpen(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // Its own words (with no browser it tells of each one it tried) would stand beside the game's
    // messages; the game says in one line what became of the link. No signal stays blocked that
    // the game's launcher blocked, so the browser can be ended as any program can.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::lock_guard lock(state().mutex);
    // Reaped at the next click instead: the few left over until then are harmless.
    std::erase_if(state().unwatched, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xdg-open", &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        Log("The URL handler xdg-open cannot be started");
        return false;
    }
    if (!watch(pid, url)) state().unwatched.push_back(pid);
    return true;
}

}  // namespace

bool URLOpener::isAllowed(const std::string& url) {
    std::string lower;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
        lower += static_cast<char>(std::tolower(u));
    }
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        std::string s(scheme);
        if (lower.size() > s.size() && lower.compare(0, s.size(), s) == 0) return true;
    }
    return false;
}

bool URLOpener::openURL(const std::string& url) {
    if (!isAllowed(url)) {
        Log("URL refused: only http, https and mailto links are opened");
        return false;
    }
    Handler handler;
    {
        std::lock_guard lock(state().mutex);
        state().opened.push_back(url);
        handler = state().handler;
    }
    return handler ? handler(url) : startXdgOpen(url);
}

void URLOpener::setHandler(Handler handler) {
    std::lock_guard lock(state().mutex);
    state().handler = std::move(handler);
}

std::vector<std::string> URLOpener::openedURLs() {
    std::lock_guard lock(state().mutex);
    return state().opened;
}

void URLOpener::clearOpenedURLs() {
    std::lock_guard lock(state().mutex);
    state().opened.clear();
}

}  // namespace platform
