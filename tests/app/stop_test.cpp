// The program stopped by SIGTERM, SIGINT or SIGHUP ends the ordinary way, windowed or headless:
// its loop stops, the application terminates, main returns 128 + the signal, and nothing it made
// for itself is left behind, not even half a copy of a large store that it was reading, nor the
// box of a second copy that says the game is already open. And a window run with no display to
// show on says so and ends before it takes the data folder.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/Database.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/OwnedFd.h"
#include "services/DataManager.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::OwnedFd;

// Only keeps a broken program from hanging the test: a sound run ends in well under a second.
constexpr int kOuterLimitMs = 30000;
// The sound library gives up on a server that never answers only after 30 s, and a run held by
// it ends or starts then; one that does not wait on it starts within seconds and ends in well
// under one after a stop. Only a run held by the server runs into this limit.
constexpr int kSoundServerLimitMs = 15000;

// Environment variables to set (a value) or to remove (none) for one run.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// Waits until `fd` turns readable; false when the limit ran out first.
bool readableWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

// Processes that a run started, by pidfd, so that a number used again can never be mistaken for
// one of them; whatever is still alive at the end is killed, so a failed test leaves none behind.
class Processes {
public:
    Processes() = default;
    Processes(Processes&&) = default;
    ~Processes() {
        for (const auto& p : fds_)
            if (!readableWithin(p.get(), 0)) ::syscall(SYS_pidfd_send_signal, p.get(), SIGKILL, nullptr, 0);
    }
    void add(pid_t pid) {
        OwnedFd fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
        if (fd) fds_.push_back(std::move(fd));
    }
    bool empty() const { return fds_.empty(); }
    // How many have not ended within the outer limit.
    int survivors() const {
        int alive = 0;
        for (const auto& p : fds_) alive += readableWithin(p.get(), kOuterLimitMs) ? 0 : 1;
        return alive;
    }

private:
    std::vector<OwnedFd> fds_;
};

// How a launcher leaves the signals to the program it starts: some leave SIGCHLD ignored, a job
// started with nohup has SIGHUP ignored, and some block the stop signals before exec.
struct Launcher {
    std::vector<int> ignored;
    bool stopsBlocked = false;
};

// The program with `args`, in an environment of its own under `root` (settings, data, $TMPDIR),
// with the three signals at their defaults and none blocked whatever the test runner set, unless
// `launcher` says otherwise. Its stderr goes to a file (errors()).
class Program {
public:
    Program(const std::string& root, const std::vector<std::string>& args, const EnvChanges& changes = {},
            const Launcher& launcher = {})
        : errorsPath_(root + "/program-stderr") {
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
        for (const auto& [name, value] : changes) {
            if (value)
                env[name] = *value;
            else
                env.erase(name);
        }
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
        sigset_t defaults, mask;
        sigemptyset(&defaults);
        sigemptyset(&mask);
        for (int s : {SIGTERM, SIGINT, SIGHUP}) {
            if (std::find(launcher.ignored.begin(), launcher.ignored.end(), s) == launcher.ignored.end())
                sigaddset(&defaults, s);
            if (launcher.stopsBlocked) sigaddset(&mask, s);
        }
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setsigmask(&attr, &mask);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // An ignored signal stays ignored across exec, and posix_spawn has no way to ask for it.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        std::vector<struct sigaction> previous(launcher.ignored.size());
        for (size_t i = 0; i < launcher.ignored.size(); ++i) ::sigaction(launcher.ignored[i], &ignore, &previous[i]);
        if (posix_spawn(&pid_, CHESS_PROGRAM, &files, &attr, argv.data(), envp.data()) != 0) pid_ = -1;
        for (size_t i = 0; i < launcher.ignored.size(); ++i) ::sigaction(launcher.ignored[i], &previous[i], nullptr);
        posix_spawn_file_actions_destroy(&files);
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
    // The status, or none when the program is still running at the limit.
    std::optional<int> waitWithinLimit(int limitMs = kOuterLimitMs) {
        if (!readableWithin(ended_.get(), limitMs)) return std::nullopt;
        return wait();
    }
    // What the program wrote to stderr so far.
    std::string errors() const {
        std::ifstream in(errorsPath_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every process the program started that still runs, and what those started in turn.
    Processes descendants() const {
        std::multimap<pid_t, pid_t> children;  // parent -> child
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream in(e.path() / "stat");
            std::string stat((std::istreambuf_iterator<char>(in)), {});
            // "pid (name) state ppid ...": the name may hold spaces and brackets, so from the last ')'.
            const auto close = stat.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(stat.substr(close + 1));
            char state = 0;
            pid_t parent = 0;
            if (rest >> state >> parent) children.emplace(parent, std::stoi(name));
        }
        Processes found;
        std::vector<pid_t> open{pid_};
        while (!open.empty()) {
            const pid_t p = open.back();
            open.pop_back();
            for (auto [it, end] = children.equal_range(p); it != end; ++it) {
                found.add(it->second);
                open.push_back(it->second);
            }
        }
        return found;
    }

private:
    pid_t pid_ = -1;
    std::string errorsPath_;
    OwnedFd ended_;
    std::optional<int> status_;
};

// Waits, on file system events, until the watch reports an entry whose name starts with `prefix`
// (made in the watched folder, or opened there: what the watch asks for), or the program ends
// first (false), or the limit (if any) runs out first (false).
bool waitForEntry(int watch, const Program& program, const std::string& prefix, int limitMs = -1) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        int ms = -1;
        if (limitMs >= 0) {
            ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (ms <= 0) return false;
        }
        pollfd fds[2] = {{watch, POLLIN, 0}, {program.endedDescriptor(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (ready == 0) return false;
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

// Sends `sig` and waits: success when the program ends as a stopped run does, with 128 + the
// signal, within the limit.
::testing::AssertionResult endsWhenStopped(Program& program, int sig, int limitMs = kOuterLimitMs) {
    program.signal(sig);
    const auto status = program.waitWithinLimit(limitMs);
    if (!status)
        return ::testing::AssertionFailure() << "still running " << limitMs / 1000 << " s after " << sigabbrev_np(sig)
                                             << "\n" << program.errors();
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 128 + sig)
        return ::testing::AssertionFailure() << describe(*status) << "\n" << program.errors();
    return ::testing::AssertionSuccess();
}

// The name of the cookie scheme the test X servers take.
constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";

// An X server of the test's own (Xvfb), on a display number that no other is using, that accepts
// only a client holding its cookie: a fresh random MIT-MAGIC-COOKIE-1, written into `folder`, which
// the server reads with -auth and a program finds through XAUTHORITY. A display that any local
// process could reach would let another account watch and drive the window a run shows there.
// ready() is false, with the reason, when none can be started here.
class XServer {
public:
    explicit XServer(const std::string& folder) : authority_(folder + "/xauthority") {
        if (!writeAuthority()) return;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            why_ = std::string("no pipe: ") + std::strerror(errno);
            return;
        }
        OwnedFd numberIn(fds[0]), numberOut(fds[1]);
        // -displayfd: Xvfb picks a free display and writes its number once it takes connections.
        std::string program = "Xvfb";
        std::vector<std::string> args = {program, "-displayfd", "3",       "-nolisten", "tcp",
                                         "-auth", authority_,   "-screen", "0",         "640x480x24"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, numberOut.get(), 3);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, program.c_str(), &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            pid_ = -1;
            why_ = "Xvfb cannot be started (" + std::string(std::strerror(spawned)) +
                   "); the Debian package xvfb has it, and scripts/setup installs it";
            return;
        }
        numberOut.reset();
        std::string number;
        char c = 0;
        while (readableWithin(numberIn.get(), kOuterLimitMs) && ::read(numberIn.get(), &c, 1) == 1 && c != '\n')
            number += c;
        if (c != '\n' || number.empty()) {
            why_ = "Xvfb started but offered no display (it may not be allowed to make its socket here)";
            return;
        }
        name_ = ":" + number;
    }
    ~XServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    bool ready() const { return !name_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }
    // The Xauthority file that holds the cookie, and the cookie's 16 bytes.
    const std::string& authority() const { return authority_; }
    const std::string& cookie() const { return cookie_; }

private:
    // One entry that matches every display (family FamilyWild, no address, no display number), so
    // that it is written before Xvfb picks its display: each field after its big-endian 16-bit length.
    bool writeAuthority() {
        cookie_.resize(16);
        if (::getrandom(cookie_.data(), cookie_.size(), 0) != static_cast<ssize_t>(cookie_.size())) {
            why_ = std::string("no random cookie: ") + std::strerror(errno);
            return false;
        }
        std::string entry = "\xff\xff";
        for (const std::string& field : {std::string(), std::string(), std::string(kCookieName), cookie_}) {
            entry += static_cast<char>(field.size() >> 8);
            entry += static_cast<char>(field.size() & 0xff);
            entry += field;
        }
        OwnedFd file(::open(authority_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!file || ::write(file.get(), entry.data(), entry.size()) != static_cast<ssize_t>(entry.size())) {
            why_ = "the cookie cannot be written to " + authority_ + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }

    pid_t pid_ = -1;
    std::string authority_;
    std::string cookie_;
    std::string name_;
    std::string why_;
};

// A connection to the display `x` offering `cookie` (none, when it is empty, but what XAUTHORITY
// names); null when the server refuses it.
Display* connectOffering(const XServer& x, const std::string& cookie) {
    if (!cookie.empty())
        XSetAuthorization(const_cast<char*>(kCookieName), static_cast<int>(std::strlen(kCookieName)),
                          const_cast<char*>(cookie.data()), static_cast<int>(cookie.size()));
    Display* display = XOpenDisplay(x.name().c_str());
    XSetAuthorization(nullptr, 0, nullptr, 0);
    return display;
}

// The environment of a run on `x`, an X server of the test's own.
EnvChanges onDisplay(const XServer& x) {
    return {{"DISPLAY", x.name()},
            {"XAUTHORITY", x.authority()},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"SDL_VIDEODRIVER", std::nullopt}};
}

// ... of one that opens its window there. SDL's X11 video leaves allocations of the system's
// libraries behind (D-Bus's, and those of a driver unloaded by then), which the leak checker would
// blame on the program; the program's own are checked by the runs on the dummy driver.
EnvChanges windowOnDisplay(const XServer& x) {
    EnvChanges env = onDisplay(x);
    env["LSAN_OPTIONS"] = "detect_leaks=0";
    return env;
}

// Watches the display for a top-level window being shown; begin watching before the program runs.
class WindowWatch {
public:
    explicit WindowWatch(const XServer& x) : display_(connectOffering(x, x.cookie())) {
        if (!display_) return;
        // A window may be gone by the time its title is asked for (SDL maps and destroys windows of
        // its own while it starts): Xlib's own handler would end the whole test process for that.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XFlush(display_);
    }
    ~WindowWatch() {
        if (display_) XCloseDisplay(display_);
    }
    bool connected() const { return display_ != nullptr; }
    // Waits until a window titled `title` is shown; false when the program ends first.
    bool waitForWindow(const Program& program, const std::string& title) {
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MapNotify && titleOf(event.xmap.window) == title) return true;
            }
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {program.endedDescriptor(), POLLIN, 0}};
            if (::poll(fds, 2, kOuterLimitMs) <= 0 && errno != EINTR) return false;
            if (fds[1].revents) return false;
        }
    }

private:
    std::string titleOf(Window window) {
        XTextProperty name{};
        if (!XGetWMName(display_, window, &name) || !name.value) return {};
        std::string title(reinterpret_cast<const char*>(name.value), name.nitems);
        XFree(name.value);
        return title;
    }
    Display* display_;
};

// A fresh home for the program: its own settings, data and temporary folders.
class ProgramTest : public ::testing::Test {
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

class StopTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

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

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) << describe(status) << "\n" << program.errors();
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

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) << describe(status) << "\n" << program.errors();
    EXPECT_TRUE(fs::is_empty(tmp()));
    DataManager after(data());
    auto game = after.loadGameState();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->moves(), "");
}

// A second copy on a data folder that another holds shows "Chess is already open" in a box on the
// display and waits for it; a stop ends it at once, and the box with it.
TEST_P(StopTest, ASecondCopyShowingThatTheGameIsOpenEndsWithItsBox) {
    const int sig = GetParam();
    XServer x(root_.path());
    if (!x.ready()) GTEST_SKIP() << x.why();
    WindowWatch watch(x);
    ASSERT_TRUE(watch.connected()) << "the test cannot reach its own X server " << x.name();
    const auto first = platform::InstanceLock::acquire(data());
    ASSERT_NE(first, nullptr);
    Program program(root_.path(), {"--data-dir", data()}, onDisplay(x));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(watch.waitForWindow(program, "Chess")) << "the box never showed:\n" << program.errors();
    const Processes box = program.descendants();
    ASSERT_FALSE(box.empty()) << "the box is shown by no process of the program's";
    EXPECT_TRUE(endsWhenStopped(program, sig));
    EXPECT_EQ(box.survivors(), 0) << "the box outlived the program";
}

// A launcher that blocks the stop signals before it starts the game (sigprocmask, then exec) does
// not keep a stop from it: the program unblocks the signals it handles at start, before any thread
// of its own inherits the mask.
TEST_P(StopTest, AWindowRunStartedWithTheStopSignalsBlockedEndsTheOrdinaryWay) {
    const int sig = GetParam();
    OwnedFd watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    ASSERT_TRUE(watch);
    ASSERT_GE(::inotify_add_watch(watch.get(), data().c_str(), IN_CREATE), 0);
    Program program(root_.path(), {"--data-dir", data()}, {}, {.ignored = {}, .stopsBlocked = true});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitForEntry(watch.get(), program, "Checkers.sqlite")) << "the game never started";
    EXPECT_TRUE(endsWhenStopped(program, sig));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace

namespace {

// Without a display (a shell over ssh without X forwarding, or a display that is gone) a window
// run would go on unseen, holding the data folder so that no other copy may open it. It says so,
// naming the run that needs no display, and ends before it takes the folder. A driver the user
// chose (SDL_VIDEODRIVER=dummy, as the window runs above) is taken as asked.
TEST_F(ProgramTest, AWindowRunWithoutADisplaySaysSoAndEndsBeforeTakingTheDataFolder) {
    const struct {
        const char* what;
        std::optional<std::string> display;
        bool runtimeFolder = true;  // XDG_RUNTIME_DIR set, as a desktop session sets it
    } rows[] = {
        {"no DISPLAY", std::nullopt},
        {"no DISPLAY nor XDG_RUNTIME_DIR (a shell over ssh)", std::nullopt, false},
        {"a DISPLAY that no server answers", ":65000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Program program(root_.path(), {"--data-dir", data()},
                        {{"DISPLAY", row.display},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SDL_VIDEODRIVER", std::nullopt},
                         {"XDG_RUNTIME_DIR", row.runtimeFolder ? std::optional(root_.path() + "/run") : std::nullopt}});
        ASSERT_TRUE(program.started());
        const auto status = program.waitWithinLimit();

        ASSERT_TRUE(status) << "still running " << kOuterLimitMs / 1000 << " s later:\n" << program.errors();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe(*status);
        const std::string errors = program.errors();
        // One line, without what the drivers tried on the way said of themselves.
        EXPECT_EQ(errors, "chess: no display can be reached to show the window on; for pictures without one, run "
                          "with --headless\n");
        EXPECT_FALSE(fs::exists(data() + "/.instance.lock")) << "the data folder was taken";
        EXPECT_FALSE(fs::exists(data() + "/Checkers.sqlite"));
    }
}

}  // namespace

namespace {

// A launcher that leaves SIGCHLD ignored must not make the display that is there look absent: the
// window is shown, and a stop ends the run as usual.
TEST_F(ProgramTest, AWindowRunStartedWithChildEndsIgnoredShowsItsWindow) {
    XServer x(root_.path());
    if (!x.ready()) GTEST_SKIP() << x.why();
    WindowWatch watch(x);
    ASSERT_TRUE(watch.connected()) << "the test cannot reach its own X server " << x.name();
    Program program(root_.path(), {"--data-dir", data()}, windowOnDisplay(x), {.ignored = {SIGCHLD}});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(watch.waitForWindow(program, "Chess")) << "the window never showed:\n" << program.errors();
    EXPECT_TRUE(endsWhenStopped(program, SIGTERM));
}

// The display a run shows its window on takes no client but one holding the server's cookie, so
// that no other account or process can connect to it to watch or drive the window.
TEST_F(ProgramTest, TheTestXServerTakesOnlyAClientHoldingItsCookie) {
    XServer x(root_.path());
    if (!x.ready()) GTEST_SKIP() << x.why();
    // No cookie of the caller's, from a file of theirs, is offered.
    ScopedEnv noCookies("XAUTHORITY", root_.file("no-cookies"));
    const struct {
        const char* what;
        std::string cookie;
        bool taken;
    } rows[] = {
        {"no cookie", "", false},
        {"another cookie", std::string(16, '\x5a'), false},
        {"its cookie", x.cookie(), true},
    };
    for (const auto& row : rows) {
        Display* display = connectOffering(x, row.cookie);
        EXPECT_EQ(display != nullptr, row.taken) << row.what;
        if (display) XCloseDisplay(display);
    }
}

}  // namespace

namespace {

// A window run whose sound device is tried and fails, stopped at moments all through its start-up,
// the preparing of the sounds among them, ends the ordinary way every time. SDL's init and quit are
// not safe across threads: a device tried on the preparing thread while the window's end quit SDL
// left the program waiting inside SDL for good.
TEST_F(ProgramTest, AWindowRunWhoseSoundDeviceFailsEndsWhenStoppedAtAnyMomentOfItsStartUp) {
    // ALSA's whole configuration: the system's, with the default device on a card no machine has.
    const std::string alsaConfig = root_.file("alsa.conf");
    std::ofstream(alsaConfig) << "</usr/share/alsa/alsa.conf>\n"
                                 "pcm.!default { type hw card 99 }\n"
                                 "ctl.!default { type hw card 99 }\n";
    const EnvChanges sound = {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", alsaConfig}};
    const struct {
        const char* what;
        bool inDataFolder;  // a file made in the data folder, else the configuration read
        const char* entry;
    } moments[] = {
        {"the data folder taken", true, ".instance.lock"},
        {"the sound driver starting", false, "alsa.conf"},
        {"the store made", true, "Checkers.sqlite"},
        {"the store written", true, "Checkers.sqlite-journal"},
    };
    // The stop meets the sounds' preparation now and then only, so each moment is tried a few times.
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        for (const auto& moment : moments) {
            SCOPED_TRACE(std::string(moment.what) + ", round " + std::to_string(round));
            const std::string folder = data() + "/" + std::to_string(round) + "-" + moment.entry;
            fs::create_directory(folder);
            OwnedFd watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
            ASSERT_TRUE(watch);
            ASSERT_GE(::inotify_add_watch(watch.get(), moment.inDataFolder ? folder.c_str() : root_.path().c_str(),
                                          moment.inDataFolder ? IN_CREATE : IN_OPEN),
                      0);
            Program program(root_.path(), {"--data-dir", folder}, sound);
            ASSERT_TRUE(program.started());
            ASSERT_TRUE(waitForEntry(watch.get(), program, moment.entry)) << "the run ended first:\n" << program.errors();
            ASSERT_TRUE(endsWhenStopped(program, SIGTERM));
        }
    }
}

}  // namespace

namespace {

// A launcher that ignored SIGHUP (nohup) and blocked the stop signals: unblocked, SIGHUP is still
// ignored, and the SIGTERM sent after it is the one that ends the run.
TEST_F(ProgramTest, ASignalIgnoredAtStartStaysIgnoredWhenItsLauncherAlsoBlockedIt) {
    OwnedFd watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    ASSERT_TRUE(watch);
    ASSERT_GE(::inotify_add_watch(watch.get(), data().c_str(), IN_CREATE), 0);
    Program program(root_.path(), {"--data-dir", data()}, {}, {.ignored = {SIGHUP}, .stopsBlocked = true});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitForEntry(watch.get(), program, "Checkers.sqlite")) << "the game never started";
    program.signal(SIGHUP);
    EXPECT_TRUE(endsWhenStopped(program, SIGTERM));
}

}  // namespace

namespace {

// A sound server's socket that takes every connection and never answers, as a hung PulseAudio or
// PipeWire server does.
class SilentSoundServer {
public:
    explicit SilentSoundServer(const std::string& path) : socket_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (!socket_ || path.size() >= sizeof address.sun_path) return;
        path.copy(address.sun_path, path.size());
        listening_ = ::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(socket_.get(), 16) == 0;
    }
    bool listening() const { return listening_; }
    // Waits until the program connects and takes the connection (never to answer it); false when
    // the program ends first.
    bool waitForConnection(const Program& program) {
        for (;;) {
            pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {program.endedDescriptor(), POLLIN, 0}};
            if (::poll(fds, 2, kOuterLimitMs) <= 0 && errno != EINTR) return false;
            if (fds[1].revents) return false;
            if (!fds[0].revents) continue;
            OwnedFd connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection) continue;
            taken_.push_back(std::move(connection));
            return true;
        }
    }

private:
    OwnedFd socket_;
    bool listening_ = false;
    std::vector<OwnedFd> taken_;
};

// A sound server that takes the connection and never answers holds neither the start nor a stop:
// the sound is asked for where a stop is heard and a bound ends the wait. A stop while it is asked
// for ends the run; left alone, the run starts without sound, saying so once. So it goes whether
// SDL is told to use the server (SDL_AUDIODRIVER and PULSE_SERVER) or finds it where a desktop
// session keeps it.
TEST_F(ProgramTest, ASoundServerThatNeverAnswersHoldsNeitherTheStartNorAStop) {
    // SDL loads the client library of PulseAudio (which PipeWire's server speaks too) when it runs.
    if (void* library = ::dlopen("libpulse.so.0", RTLD_LAZY | RTLD_LOCAL)) {
        ::dlclose(library);
    } else {
        GTEST_SKIP() << "no libpulse.so.0 here, so SDL tries no sound server; the Debian package libpulse0 has it, "
                        "and scripts/setup installs it";
    }
    fs::create_directory(root_.file("run/pulse"));
    fs::permissions(root_.file("run/pulse"), fs::perms::owner_all);
    const struct {
        const char* what;
        bool named;  // named in PULSE_SERVER, with SDL_AUDIODRIVER=pulseaudio; else at its usual place
    } servers[] = {{"named by the environment", true}, {"found at its usual place", false}};
    const struct {
        const char* what;
        bool started;  // the game has started; else the server has just taken the connection
    } moments[] = {{"while the server is asked", false}, {"once the game has started", true}};
    int round = 0;
    for (const auto& server : servers) {
        for (const auto& moment : moments) {
            SCOPED_TRACE(std::string(server.what) + ", stopped " + moment.what);
            const std::string socket =
                server.named ? root_.file("pulse-" + std::to_string(round)) : root_.file("run/pulse/native");
            fs::remove(socket);
            SilentSoundServer silent(socket);
            ASSERT_TRUE(silent.listening()) << socket;
            // The desktop's own server (named on the display, or in the environment) stays out of it.
            EnvChanges env = {{"DISPLAY", std::nullopt},           {"WAYLAND_DISPLAY", std::nullopt},
                              {"PULSE_RUNTIME_PATH", std::nullopt}, {"PULSE_SERVER", std::nullopt},
                              {"SDL_AUDIODRIVER", std::nullopt}};
            if (server.named) {
                env["PULSE_SERVER"] = "unix:" + socket;
                env["SDL_AUDIODRIVER"] = "pulseaudio";
            }
            const std::string folder = data() + "/" + std::to_string(round++);
            fs::create_directory(folder);
            OwnedFd watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
            ASSERT_TRUE(watch);
            ASSERT_GE(::inotify_add_watch(watch.get(), folder.c_str(), IN_CREATE), 0);
            Program program(root_.path(), {"--data-dir", folder}, env);
            ASSERT_TRUE(program.started());
            ASSERT_TRUE(silent.waitForConnection(program)) << "the server was never asked:\n" << program.errors();
            if (moment.started) {
                ASSERT_TRUE(waitForEntry(watch.get(), program, "Checkers.sqlite", kSoundServerLimitMs))
                    << "the game did not start while the sound server was silent:\n"
                    << program.errors();
            }
            EXPECT_TRUE(endsWhenStopped(program, SIGTERM, kSoundServerLimitMs));
            if (moment.started) {
                const std::string errors = program.errors();
                size_t said = 0;
                for (size_t at = errors.find("Sound is off"); at != std::string::npos; at = errors.find("Sound is off", at + 1))
                    ++said;
                EXPECT_EQ(said, 1u) << errors;
            }
        }
    }
}

}  // namespace
