#include "platform/foundation/URLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/foundation/Log.h"

extern char** environ;

namespace platform {
namespace {

struct OpenerState {
    std::mutex mutex;
    URLOpener::Handler handler;
    std::vector<std::string> opened;
};

OpenerState& state() {
    static OpenerState s;
    return s;
}

bool startXdgOpen(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log("The URL handler xdg-open cannot be started");
        return false;
    }
    // Reap the handler when it exits, so it leaves no zombie behind. Not background work that
    // the end of the run waits for: without a desktop xdg-open runs the browser in the
    // foreground and lasts as long as it does, and the browser outlives the game anyway.
    // Without a reaper the handler stays a zombie until the game exits: harmless.
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
    }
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
