#pragma once
// Work that may wait without end inside a library (a message box waits for the person, and SDL's
// own wait for its box restarts after every signal) is run in a child process, so that the
// program can give it up: the program's wait has a bound and hears a stop (StopRequest.h), and
// then the child goes with everything it started.
//
// The child is the leader of a process group of its own, which holds whatever it starts, and is
// killed with it. The kernel kills the child when the thread that called runInChildProcess ends
// (the parent-death signal follows the forking thread, not its process), so the child does not
// outlive the program even when the program is killed. What the work starts with fork() is tied
// to the child the same way; what it starts with posix_spawn, vfork or clone is not (no fork
// handler runs for those), so when the program and the child are killed outright such a process
// may stay behind; an ordinary end, a stop or the bound still kills it with the group.
#include <functional>

namespace platform {

struct ChildOutcome {
    enum class End {
        Finished,    // the work returned; `status` is what it returned
        Stopped,     // a stop was asked for first; the child was killed
        TimedOut,    // the bound ran out first; the child was killed
        NotStarted,  // no child process could be made
        Lost,        // the child ended but could not be waited for (SIGCHLD ignored, so the
                     // kernel reaped it): how it ended is not known
    };
    End end = End::NotStarted;
    int status = 0;
};

// Runs `work` in a child process and waits at most `limitSeconds` (real time) for it. The child
// starts with the stop signals at their defaults and no signal blocked, and leaves with _exit,
// running no destructor of the program's. Call it while the program has no
// other thread: the child goes on with a copy of the calling thread only.
ChildOutcome runInChildProcess(const std::function<int()>& work, double limitSeconds);

}  // namespace platform
