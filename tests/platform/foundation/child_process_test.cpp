// Work run in a child process: its answer comes back, and however the wait ends (the work's own
// end, a stop, the bound, the program killed) nothing the work started is left running.
#include "platform/foundation/ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/StopRequest.h"

using namespace platform;

namespace {

// Only keeps a broken test from hanging: a killed process is gone in milliseconds.
constexpr int kOuterLimitMs = 30000;

// Starts a process that waits for good and tells its number through `fd`.
void startSleeper(int fd) {
    const pid_t sleeper = ::fork();
    if (sleeper == 0) {
        for (;;) ::pause();
    }
    (void)writeAll(fd, std::string_view(reinterpret_cast<const char*>(&sleeper), sizeof sleeper));
}

// The processes whose numbers arrive on `fd`, as pidfds taken at once (none for one that has
// already been reaped).
std::vector<OwnedFd> readProcesses(int fd, int count) {
    std::vector<OwnedFd> found;
    for (int i = 0; i < count; ++i) {
        pid_t pid = 0;
        if (::read(fd, &pid, sizeof pid) != sizeof pid) break;
        found.emplace_back(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    }
    return found;
}

// Whether `process` ends; one still running at the outer limit is killed, so that a failing test
// leaves nothing behind.
bool ends(const OwnedFd& process) {
    if (!process) return true;  // reaped already
    pollfd p{process.get(), POLLIN, 0};
    if (::poll(&p, 1, kOuterLimitMs) == 1) return true;
    ::syscall(SYS_pidfd_send_signal, process.get(), SIGKILL, nullptr, 0);
    return false;
}

TEST(ChildProcessTest, EveryEndOfTheWaitTakesWhatTheWorkStarted) {
    using End = ChildOutcome::End;
    const struct {
        const char* what;
        double limit;
        bool stop;    // the work asks the program to stop
        bool finish;  // the work returns 3 (else it waits for good)
        End end;
        int status;
    } rows[] = {
        {"the work returns, leaving a process behind", 600, false, true, End::Finished, 3},
        {"a stop", 600, true, false, End::Stopped, 0},
        {"the bound", 0.2, false, false, End::TimedOut, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        StopSignalHandlers handlers;
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        OwnedFd numbersIn(fds[0]), numbersOut(fds[1]);
        const ChildOutcome outcome = runInChildProcess(
            [&] {
                startSleeper(numbersOut.get());
                if (row.stop) ::kill(::getppid(), SIGTERM);
                if (row.finish) return 3;
                for (;;) ::pause();
            },
            row.limit);
        numbersOut.reset();

        EXPECT_EQ(outcome.end, row.end);
        EXPECT_EQ(outcome.status, row.status);
        const auto left = readProcesses(numbersIn.get(), 1);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(ends(left[0])) << "a process the work started outlived it";
    }
}

// The program killed outright, with no chance to end its child: the child and what it started
// die with it all the same.
TEST(ChildProcessTest, TheChildAndWhatItStartedDieWithTheProgram) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    OwnedFd numbersIn(fds[0]), numbersOut(fds[1]);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        runInChildProcess(
            [&] {
                const pid_t self = ::getpid();
                (void)writeAll(numbersOut.get(), std::string_view(reinterpret_cast<const char*>(&self), sizeof self));
                startSleeper(numbersOut.get());
                for (;;) ::pause();
                return 0;
            },
            600);
        ::_exit(0);
    }
    numbersOut.reset();
    const auto started = readProcesses(numbersIn.get(), 2);
    ASSERT_EQ(started.size(), 2u);
    ::kill(program, SIGKILL);
    ASSERT_EQ(::waitpid(program, nullptr, 0), program);

    EXPECT_TRUE(ends(started[0])) << "the child outlived the program";
    EXPECT_TRUE(ends(started[1])) << "what the child started outlived the program";
}

}  // namespace

namespace {

// A launcher may leave SIGCHLD ignored, and then the kernel reaps the child itself: its end is
// seen, but not how it ended, and that is not passed off as an answer of the work's.
TEST(ChildProcessTest, AChildThatCannotBeWaitedForIsNotReportedAsFinished) {
    struct sigaction ignore {}, previous{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
    const ChildOutcome outcome = runInChildProcess([] { return 0; }, 600);
    ::sigaction(SIGCHLD, &previous, nullptr);

    EXPECT_EQ(outcome.end, ChildOutcome::End::Lost) << "status " << outcome.status;
}

}  // namespace

namespace {

// A launcher may leave signals blocked, and a caller may hold some back for a while: the child
// starts with none blocked whatever its parent's mask, so that what it runs can be ended as any
// process can.
TEST(ChildProcessTest, TheChildStartsWithNoSignalBlocked) {
    sigset_t held, previous;
    ::sigemptyset(&held);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGUSR1}) ::sigaddset(&held, s);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &held, &previous), 0);
    const ChildOutcome outcome = runInChildProcess(
        [] {
            sigset_t mask;
            ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
            int blocked = 0;
            for (int s = 1; s < NSIG; ++s) blocked += ::sigismember(&mask, s) == 1 ? 1 : 0;
            return blocked;
        },
        600);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    EXPECT_EQ(outcome.end, ChildOutcome::End::Finished);
    EXPECT_EQ(outcome.status, 0) << "signals blocked in the child";
}

}  // namespace
