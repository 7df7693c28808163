#pragma once
// The framing on a match's connection: a 4-byte big-endian length, then one type byte
// ('H' hello while the two copies meet, 'D' data afterwards) and the payload.
#include <poll.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

class MatchWire {
public:
    static constexpr char kHello = 'H';
    static constexpr char kData = 'D';
    // The game's longest message (a history of 20,000 records and a control string) and some room.
    static constexpr size_t kMaxDataBytes = 192 * 1024;
    static constexpr size_t kMaxHelloBytes = 2048;

    struct Frame {
        char type = 0;
        std::string payload;
    };

    static constexpr size_t kHeaderBytes = 4;

    // The length a frame's header gives (the type byte and the payload): the first kHeaderBytes
    // of `header`, big-endian.
    static uint32_t frameLength(const char* header);
    // The bytes of one frame.
    static std::string frame(char type, const std::string& payload);
    // Writes one whole frame (never raising SIGPIPE); false when the connection failed.
    static bool writeFrame(int fd, char type, const std::string& payload);
    // Reads exactly `size` bytes, waiting at most `timeoutMs` of real time in total, however the
    // bytes trickle in (-1: without limit, but still returning when `stop` becomes true). False on
    // end of stream, error or time-out.
    static bool readExact(int fd, char* buffer, size_t size, int timeoutMs, const std::atomic<bool>* stop = nullptr);

    // How one step of a wait on a connection ended.
    enum class Wait {
        Ready,    // the descriptor has what was waited for (or its end, or an error)
        Idle,     // nothing yet: look again
        Late,     // the deadline has passed (or the wait itself failed)
        Stopped,  // a stop was asked for (StopRequest), or the wait was cancelled
    };
    // One step of a wait that has a bound and hears a stop: waits at most a short step, never past
    // `deadline` (platform::Clock's time), for `fd` to have one of poll's `events` (fd -1: for
    // nothing but the end of the step). `cancel`, when not -1, is a descriptor that turns readable
    // when the wait is cancelled; like stopDescriptor(), it is polled, so either ends the step at once.
    static Wait waitStep(int fd, short events, double deadline, int cancel);
    // The same for several descriptors at once: Ready when any of `fds` has what it waits for, each
    // one's revents then saying which.
    static Wait waitStep(std::span<pollfd> fds, double deadline, int cancel);
    // One whole hello frame by `deadline` (platform::Clock's time), read never past its end, or
    // nothing: the bound is on the whole frame, so a peer that trickles it holds nobody longer.
    // A stop or `cancel` (as for waitStep) ends the wait at once.
    static std::optional<Frame> readHello(int fd, double deadline, int cancel);
    // One read of a hello that comes piece by piece: appends to `bytes` what has come on `fd`, never
    // past the frame's end (what follows belongs to the match), without waiting. The whole hello when
    // it is there; `failed` when the connection ended or sent no hello.
    static std::optional<Frame> readHelloPart(int fd, std::string& bytes, bool& failed);
    // For a hello read piece by piece: how many more bytes the frame begun in `bytes` needs (0 when
    // it is whole), or nothing when its header already shows it is no hello.
    static std::optional<size_t> helloBytesMissing(const std::string& bytes);
    // The hello in `bytes`, one whole frame, or nothing.
    static std::optional<Frame> parseHello(const std::string& bytes);
    // True when `fd` is a Unix-domain socket whose peer, as the system reports it, runs as this user.
    static bool peerIsThisUser(int fd);
};

}  // namespace platform
