#pragma once
// A stop asked of the program from outside. SIGTERM, SIGINT and SIGHUP end it the ordinary way
// rather than killing it where it stands: the handler only records the request (an atomic value and
// one byte written into a pipe), and ordinary code does the rest.
//
// How the program reacts, and how a new piece of it joins in:
//  - The run loop, windowed or headless, stops at its next pass (RunLoop::runFor returns early, the
//    window's loop ends); the application then terminates as usual (the game is saved with the
//    patience of a closed window), the destructors and clean-ups run, and main returns 128 + the
//    signal's number, as a shell reports a signal. A stop before the loop (at the "already open"
//    box, while the display is tried) returns the same status at once.
//  - A long step checks stopRequested() between pieces of its work and, once it holds, gives up as
//    it would on a failure, removing what it made (the store's snapshot copy removes its folder; a
//    busy store's wait gives up, except in the save that ends the run). It logs nothing about the
//    stop: the run is ending anyway.
//  - A wait on descriptors that may block puts stopDescriptor() into its poll() set beside a bound
//    of its own: it turns readable when a stop is asked for and stays readable, so every waiter
//    wakes. So do runInChildProcess (ChildProcess.h), and the link's connect, hello and wait for a
//    peer (MatchWire::waitStep). The match's reader and writer do not: the application's end
//    disconnects the match, which ends them.
//  - Work in a library that cannot hear a stop (a message box) runs in a child process
//    (ChildProcess.h), which a stop kills with all it started.
//  - A clean-up that must happen however the program ends belongs in a destructor or in the
//    application's termination; both run on a stop.
// Only the program's main installs the handlers (StopSignalHandlers); everything else reads the
// request. Every function here may be called from any thread. A child forked without exec shares
// the pipe: it puts the signals back to their defaults (runInChildProcess does) before anything can
// ask it to stop.
#include <signal.h>

#include <iterator>

namespace platform {

// Whether a stop was asked for since the handlers were installed (or the request was cleared).
bool stopRequested();
// The signal that asked for the stop; 0 while none did.
int stopSignal();
// Asks for a stop as the signal `signal` does; safe inside a signal handler.
void requestStop(int signal);
// Forgets a request (tests that ask for stops, one after another, in one process).
void clearStopRequest();
// A descriptor that is readable once a stop was asked for (never read from it).
int stopDescriptor();

// SIGTERM, SIGINT and SIGHUP ask for a stop while it lives; an earlier request is forgotten first,
// and the handlers found are put back at the end. A signal that was ignored when the program
// started (a job started with nohup, or in the background of a script) stays ignored. The three
// are unblocked on the calling thread, for good: a launcher may have blocked them before exec,
// and a blocked signal stays pending and never reaches its handler. A thread inherits the mask of
// the one that starts it, so the program makes this on its main thread before any other starts.
class StopSignalHandlers {
public:
    StopSignalHandlers();
    ~StopSignalHandlers();
    StopSignalHandlers(const StopSignalHandlers&) = delete;
    StopSignalHandlers& operator=(const StopSignalHandlers&) = delete;

    // The signals that ask for a stop.
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    struct sigaction previous_[std::size(kSignals)] {};
};

}  // namespace platform
