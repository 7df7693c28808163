#include "platform/foundation/ChildProcess.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>

#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/StopRequest.h"

namespace platform {
namespace {

// The process that last forked, as seen by the new process: its parent, unless that one has died
// already and the new process was handed to another.
pid_t gForker = 0;

void noteForker() { gForker = ::getpid(); }

// Asks the kernel to kill this process when its parent ends. A parent that ended before the
// request took hold is not watched any more, so that case ends here at once.
void dieWithParent() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != gForker) ::raise(SIGKILL);
}

[[noreturn]] void runChild(const std::function<int()>& work) {
    // The stop handlers write into the program's pipe; here the signals end the child as they
    // would any process. None stays blocked, whatever the program's launcher or the calling thread
    // held back: the child and what it starts can be ended as any process can.
    for (int s : StopSignalHandlers::kSignals) ::signal(s, SIG_DFL);
    sigset_t none;
    ::sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    ::setpgid(0, 0);
    dieWithParent();
    // What the work forks (SDL's message box forks once more) dies with the child in turn.
    ::pthread_atfork(noteForker, nullptr, dieWithParent);
    ::_exit(work());
}

}  // namespace

ChildOutcome runInChildProcess(const std::function<int()>& work, double limitSeconds) {
    using Clock = std::chrono::steady_clock;
    ChildOutcome outcome;
    // A stop signal between fork and the child's own set-up would run the program's handler in
    // the child; held back, it reaches the parent once the child is on its way.
    sigset_t stops, mask;
    ::sigemptyset(&stops);
    for (int s : StopSignalHandlers::kSignals) ::sigaddset(&stops, s);
    ::pthread_sigmask(SIG_BLOCK, &stops, &mask);
    noteForker();
    const pid_t pid = ::fork();
    if (pid == 0) runChild(work);
    if (pid > 0) ::setpgid(pid, pid);  // the child does the same; whichever comes first
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    if (pid < 0) return outcome;

    // Readable once the child has ended. Without one (kernels before 5.3) the child is looked at
    // every tenth of a second.
    const OwnedFd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    const auto deadline = Clock::now() + std::chrono::duration<double>(std::max(0.0, limitSeconds));
    for (;;) {
        // Seen but not reaped: while the child is a zombie its process group's number cannot be
        // given to another process, so killing the group below cannot reach a stranger.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            // Reaped already (SIGCHLD set to be ignored): nothing to kill or to wait for, and its
            // status is gone with it. Its group's number may be another's by now, so it is not
            // killed either.
            outcome.end = ChildOutcome::End::Lost;
            return outcome;
        }
        if (info.si_pid == pid) {
            outcome.end = ChildOutcome::End::Finished;
            break;
        }
        if (stopRequested()) {
            outcome.end = ChildOutcome::End::Stopped;
            break;
        }
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) {
            outcome.end = ChildOutcome::End::TimedOut;
            break;
        }
        int ms = static_cast<int>(std::min(std::ceil(left * 1000), double(INT_MAX)));
        if (!ended) ms = std::min(ms, 100);
        pollfd fds[2] = {{stopDescriptor(), POLLIN, 0}, {ended.get(), POLLIN, 0}};
        ::poll(fds, 2, ms);
    }
    // Whatever the work started and left behind goes too.
    ::killpg(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (outcome.end == ChildOutcome::End::Finished) outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace platform
