#include "platform/foundation/URLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <mutex>
#include <vector>

#include "platform/foundation/Log.h"

extern char** environ;

namespace platform {
namespace {

struct OpenerState {
    std::mutex mutex;
    URLOpener::Handler handler;
    std::vector<std::string> opened;
    std::vector<pid_t> handlers;  // xdg-open processes started and not reaped yet
};

OpenerState& state() {
    static OpenerState s;
    return s;
}

// Handlers started earlier that have ended are reaped, so at most the last few stay zombies until
// the game exits (harmless). Not waited for: without a desktop xdg-open runs the browser in the
// foreground and lasts as long as it does, and the end of the run must not wait for a browser.
void reapEndedHandlers(std::vector<pid_t>& started) {
    std::erase_if(started, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool startXdgOpen(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    std::lock_guard lock(state().mutex);
    reapEndedHandlers(state().handlers);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log("The URL handler xdg-open cannot be started");
        return false;
    }
    state().handlers.push_back(pid);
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
