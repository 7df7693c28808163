// Links open in the desktop's handler, xdg-open, started with an argument vector: only web and
// mail links, none of the handler's words in the game's stderr, and the handler reaped when it ends.
#include "platform/foundation/URLOpener.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/Thread.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// Only keeps a broken test from hanging: the handler starts and ends in milliseconds.
constexpr int kOuterLimitMs = 30000;

TEST(URLOpener, OpensOnlyWebAndMailLinks) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/apps", true},   {"http://example.com", true},
        {"mailto:support@example.com?body=App%3A", true}, {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},        {"javascript:alert(1)", false},
        {"-h", false},                         {"https://example.com/a b", false},
        {"https://example.com/\n", false},     {"https://", false},
        {"", false},
    };
    std::vector<std::string> handled;
    URLOpener::setHandler([&](const std::string& url) {
        handled.push_back(url);
        return true;
    });
    URLOpener::clearOpenedURLs();
    for (const auto& [url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(URLOpener::openURL(url), allowed);
    }
    URLOpener::setHandler(nullptr);
    EXPECT_EQ(handled.size(), 4u);
    EXPECT_EQ(URLOpener::openedURLs(), handled);
}

// An xdg-open of the test's own, first on PATH. It tells its process number and its blocked
// signals (the SigBlk mask of /proc, in hexadecimal) through a pipe, then runs `rest`.
class FakeHandler {
public:
    explicit FakeHandler(const std::string& rest) {
        if (::mkfifo(temp_.file("said").c_str(), 0600) != 0) return;
        temp_.write("xdg-open", "#!/bin/sh\necho $$ $(sed -n 's/^SigBlk:[[:space:]]*//p' /proc/$$/status) > '" +
                                    temp_.file("said") + "'\n" + rest);
        std::filesystem::permissions(temp_.file("xdg-open"), std::filesystem::perms::owner_all);
        said_ = OwnedFd(::open(temp_.file("said").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    }
    bool ready() const { return static_cast<bool>(said_); }
    // Waits until the handler has told about itself; false when it never did.
    bool waitUntilStarted() {
        pollfd p{said_.get(), POLLIN, 0};
        if (::poll(&p, 1, kOuterLimitMs) != 1) return false;
        char words[128] = {};
        if (::read(said_.get(), words, sizeof words - 1) <= 0) return false;
        std::istringstream in(words);
        return static_cast<bool>(in >> pid_ >> blocked_);
    }
    pid_t pid() const { return pid_; }
    const std::string& blocked() const { return blocked_; }

private:
    TempFolder temp_;
    ScopedEnv path_{"PATH", temp_.path() + ":" + ::getenv("PATH")};
    OwnedFd said_;
    pid_t pid_ = 0;
    std::string blocked_;
};

// Without a desktop, xdg-open runs the browser in the foreground and lasts as long as it does. The
// end of the run waits for background work; it must not wait for the browser.
TEST(URLOpener, AHandlerThatStaysOpenHoldsNoBackgroundWork) {
    FakeHandler handler("exec sleep 600\n");
    ASSERT_TRUE(handler.ready());
    const int before = runningThreads();
    ASSERT_TRUE(URLOpener::openURL("https://example.com/help"));
    ASSERT_TRUE(handler.waitUntilStarted()) << "the handler never started";

    EXPECT_EQ(runningThreads(), before) << "the end of the run would wait for the browser";
    ::kill(handler.pid(), SIGKILL);
}

// A launcher may leave signals blocked; the handler (and the browser it starts) get none blocked,
// so that they can be ended as any program can.
TEST(URLOpener, TheHandlerStartsWithNoSignalBlocked) {
    FakeHandler handler("exit 0\n");
    ASSERT_TRUE(handler.ready());
    sigset_t held, previous;
    sigemptyset(&held);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&held, s);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &held, &previous), 0);
    const bool started = URLOpener::openURL("https://example.com/help");
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(handler.waitUntilStarted()) << "the handler never started";

    EXPECT_EQ(handler.blocked(), "0000000000000000");
}

// Where xdg-open cannot open a link (no browser installed: it tries its whole list of them, says so
// at length on its stderr and ends with status 3) the game says in one line why, naming the link so
// that it can be opened by hand; none of xdg-open's own words reach the game's stderr, and the
// handler is reaped as soon as it ends, not at the next click or at the end of the run.
TEST(URLOpener, AHandlerThatCannotOpenTheLinkIsReapedAtOnceAndOneLineSaysWhy) {
    const struct {
        int status;
        const char* url;
        const char* line;
    } rows[] = {
        {3, "https://example.com/help",
         "The link https://example.com/help cannot be opened: no program to open it with is installed (xdg-open "
         "found none)"},
        {4, "mailto:support@example.com", "The link mailto:support@example.com cannot be opened: the program xdg-open "
                                          "chose for it failed"},
        {1, "https://example.com/", "The link https://example.com/ cannot be opened: xdg-open ended with status 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        FakeHandler handler("i=0\nwhile [ $i -lt 17 ]; do echo \"xdg-open: no browser number $i\" >&2; i=$((i+1)); "
                            "done\nexit " +
                            std::to_string(row.status) + "\n");
        ASSERT_TRUE(handler.ready());
        // The game's stderr, and the lines it logs, each told as it comes.
        TempFolder temp;
        OwnedFd saved(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0));
        OwnedFd errors(::open(temp.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        ASSERT_TRUE(saved && errors);
        ASSERT_EQ(::dup2(errors.get(), STDERR_FILENO), STDERR_FILENO);
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        OwnedFd toldIn(fds[0]);
        // Shared with the sink, which the thread that watches the handler may call late.
        auto toldOut = std::make_shared<OwnedFd>(fds[1]);
        auto lines = std::make_shared<std::vector<std::string>>();
        auto mutex = std::make_shared<std::mutex>();
        const LogSink previous = setLogSink([lines, mutex, toldOut](const std::string& line) {
            std::lock_guard lock(*mutex);
            lines->push_back(line);
            (void)writeAll(toldOut->get(), "\n");
        });
        const bool opened = URLOpener::openURL(row.url);
        const bool started = handler.waitUntilStarted();
        pollfd told{toldIn.get(), POLLIN, 0};
        const bool said = ::poll(&told, 1, kOuterLimitMs) == 1;
        setLogSink(previous);
        ::dup2(saved.get(), STDERR_FILENO);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(started) << "the handler never started";

        EXPECT_TRUE(said) << "nothing said why the link did not open";
        {
            std::lock_guard lock(*mutex);
            EXPECT_EQ(*lines, std::vector<std::string>{row.line});
        }
        errno = 0;
        EXPECT_EQ(::waitpid(handler.pid(), nullptr, WNOHANG), -1) << "the handler was left unreaped";
        EXPECT_EQ(errno, ECHILD);
        EXPECT_EQ(temp.read("stderr"), "") << "xdg-open's own words reached the game's stderr";
    }
}

}  // namespace
