// The program stopped by SIGTERM, SIGINT or SIGHUP ends the ordinary way, windowed or headless:
// its loop stops, the application terminates, main returns 128 + the signal, and nothing it made
// for itself is left behind, not even half a copy of a large store that it was reading.
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/Database.h"
#include "platform/foundation/OwnedFd.h"
#include "services/DataManager.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::OwnedFd;

// The program with `args`, in an environment of its own under `root` (settings, data, $TMPDIR),
// with the three signals at their defaults whatever the test runner set.
class Program {
public:
    Program(const std::string& root, const std::vector<std::string>& args) {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            auto eq = entry.find('=');
            if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        env["HOME"] = root + "/home";
        env["XDG_CONFIG_HOME"] = root + "/cfg";
        env["XDG_DATA_HOME"] = root + "/share";
        env["XDG_CACHE_HOME"] = root + "/cache";
        env["XDG_RUNTIME_DIR"] = root + "/run";
        env["TMPDIR"] = root + "/tmp";
        env["SDL_VIDEODRIVER"] = "dummy";
        env["SDL_AUDIODRIVER"] = "dummy";
        std::vector<std::string> entries;
        for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStrings = {CHESS_PROGRAM};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, s);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (posix_spawn(&pid_, CHESS_PROGRAM, nullptr, &attr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attr);
        if (pid_ > 0) ended_ = OwnedFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    }
    ~Program() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }

    bool started() const { return pid_ > 0 && ended_; }
    void signal(int s) const { ::kill(pid_, s); }
    // Readable once the program has ended.
    int endedDescriptor() const { return ended_.get(); }
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        status_ = status;
        return status;
    }

private:
    pid_t pid_ = -1;
    OwnedFd ended_;
    std::optional<int> status_;
};

// Waits, on file system events, until an entry whose name starts with `prefix` appears in the
// watched folder, or the program ends first (false).
bool waitForEntry(int watch, const Program& program, const std::string& prefix) {
    for (;;) {
        pollfd fds[2] = {{watch, POLLIN, 0}, {program.endedDescriptor(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents) return false;
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string(event->name).starts_with(prefix)) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

std::map<std::string, uintmax_t> sizes(const std::string& folder) {
    std::map<std::string, uintmax_t> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = e.file_size();
    return files;
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

class StopTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        for (const char* sub : {"home", "cfg", "share", "cache", "run", "tmp", "data"}) {
            fs::create_directory(root_.file(sub));
        }
        fs::permissions(root_.file("run"), fs::perms::owner_all);
    }
    std::string data() const { return root_.file("data"); }
    std::string tmp() const { return root_.file("tmp"); }

    TempFolder root_;
};

// A headless run stopped while it copies a large store to read it: the copy goes, the picture is
// not written, the store is as it was.
TEST_P(StopTest, AHeadlessRunStoppedWhileReadingTheStoreLeavesNothingBehind) {
    const int sig = GetParam();
    {
        DataManager maker(data());
        auto game = maker.createGameState();
        game->setMoves("W[e2>e4] B[e7>e5]");
        ASSERT_TRUE(maker.saveGameState(game));
    }
    {
        // Large enough that copying it takes a while.
        auto db = platform::Database::open(data() + "/Checkers.sqlite", false);
        ASSERT_TRUE(db && db->execute("CREATE TABLE padding (bytes BLOB)"));
        for (int i = 0; i < 48; ++i) ASSERT_TRUE(db->execute("INSERT INTO padding VALUES (randomblob(1048576))"));
    }
    const auto before = sizes(data());
    OwnedFd watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    ASSERT_TRUE(watch);
    ASSERT_GE(::inotify_add_watch(watch.get(), tmp().c_str(), IN_CREATE), 0);
    const std::string shot = root_.file("shot.png");
    Program program(root_.path(), {"--headless", "--data-dir", data(), "--screenshot", shot, "--after", "86400"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitForEntry(watch.get(), program, "chess-store-")) << "the run never began to copy the store";
    program.signal(sig);
    const int status = program.wait();

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) << describe(status);
    EXPECT_TRUE(fs::is_empty(tmp())) << "a copy of the store was left in $TMPDIR";
    EXPECT_FALSE(fs::exists(shot));
    EXPECT_EQ(sizes(data()), before);
}

// A window run stopped while it plays ends the same way, whichever of the three signals it gets.
TEST_P(StopTest, AWindowRunStoppedWhilePlayingEndsTheOrdinaryWay) {
    const int sig = GetParam();
    OwnedFd watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    ASSERT_TRUE(watch);
    ASSERT_GE(::inotify_add_watch(watch.get(), data().c_str(), IN_CREATE), 0);
    Program program(root_.path(), {"--data-dir", data()});
    ASSERT_TRUE(program.started());
    // The store is made by the launch game, which the window's loop runs.
    ASSERT_TRUE(waitForEntry(watch.get(), program, "Checkers.sqlite")) << "the game never started";
    program.signal(sig);
    const int status = program.wait();

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) << describe(status);
    EXPECT_TRUE(fs::is_empty(tmp()));
    DataManager after(data());
    auto game = after.loadGameState();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->moves(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
