#pragma once
// A process forked from the test, running `body`, with a byte channel each way: say() sends one
// byte to the other side, hear() waits for one (nothing once the other side has ended). Given a
// user, the child runs as that user; started() is false when it could not switch (not root). It is
// killed, if still running, when the object goes.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/StopRequest.h"
#include "tests/support/OrdinaryUser.h"

namespace testsupport {

class ForkedChild {
public:
    explicit ForkedChild(const std::function<void(ForkedChild&)>& body, std::optional<uid_t> user = std::nullopt) {
        int toChild[2], toParent[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(toParent, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            in_.reset(toChild[0]);
            out_.reset(toParent[1]);
            const bool switched = !user || becomeUser(*user);
            say(switched ? '+' : '!');
            if (switched) body(*this);
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        out_.reset(toChild[1]);
        in_.reset(toParent[0]);
        started_ = pid_ > 0 && hear() == '+';
    }
    ~ForkedChild() {
        if (pid_ > 0) kill(SIGKILL);
    }
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    bool started() const { return started_; }
    void say(char c) { (void)!::write(out_.get(), &c, 1); }
    std::optional<char> hear() {
        char c;
        return ::read(in_.get(), &c, 1) == 1 ? std::optional<char>(c) : std::nullopt;
    }
    // Waits for the child's end; its wait status.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // A child forked after the stop pipe was made shares it, so a stop asked of the child
        // would look like one asked of this process to every wait here that polls the pipe.
        platform::clearStopRequest();
        return status;
    }
    int kill(int signal) {
        ::kill(pid_, signal);
        return wait();
    }

private:
    pid_t pid_ = -1;
    bool started_ = false;
    platform::OwnedFd in_, out_;
};

}  // namespace testsupport
