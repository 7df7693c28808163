#include "platform/foundation/StopRequest.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace platform {
namespace {

// Read by the signal handler, so lock-free; the first signal is the one reported.
std::atomic<int> gSignal{0};
std::atomic<int> gPipeRead{-1};
std::atomic<int> gPipeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void markPipe() {
    const int fd = gPipeWrite.load();
    if (fd < 0) return;
    const char byte = 1;
    // A full pipe is readable already; nothing else can go wrong that anyone could mend here.
    [[maybe_unused]] ssize_t ignored = ::write(fd, &byte, 1);
}

// The pipe lives as long as the process: a waiter may hold its descriptor at any time.
void ensurePipe() {
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        gPipeRead = fds[0];
        gPipeWrite = fds[1];
        // A request made before the pipe existed still wakes its readers.
        if (gSignal.load() != 0) markPipe();
    });
}

extern "C" void onStopSignal(int signal) {
    const int savedErrno = errno;
    requestStop(signal);
    errno = savedErrno;
}

}  // namespace

bool stopRequested() { return gSignal.load() != 0; }

int stopSignal() { return gSignal.load(); }

void requestStop(int signal) {
    int none = 0;
    gSignal.compare_exchange_strong(none, signal);
    markPipe();
}

void clearStopRequest() {
    ensurePipe();
    gSignal = 0;
    char buffer[64];
    if (const int fd = gPipeRead.load(); fd >= 0) {
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    }
}

int stopDescriptor() {
    ensurePipe();
    return gPipeRead.load();
}

StopSignalHandlers::StopSignalHandlers() {
    clearStopRequest();
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // Interrupted reads and writes go on: a stop is noticed between steps, never in the middle of
    // a write.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (::sigaction(kSignals[i], nullptr, &previous_[i]) != 0) continue;
        if (previous_[i].sa_handler == SIG_IGN && !(previous_[i].sa_flags & SA_SIGINFO)) continue;
        ::sigaction(kSignals[i], &action, nullptr);
    }
    // All three are unblocked, the ignored ones too: a blocked signal stays pending even while it
    // is ignored (the kernel drops an ignored one as it arrives only where it is not blocked), and
    // once unblocked such a one is discarded; and none of the three stays blocked in the threads
    // and children the program starts.
    ::pthread_sigmask(SIG_UNBLOCK, &action.sa_mask, nullptr);
}

StopSignalHandlers::~StopSignalHandlers() {
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
    clearStopRequest();
}

}  // namespace platform
