/*
 * Implements the framing of match connections and the bounded waits used on them. A frame's
 * big-endian length counts the type byte plus the payload. readExact polls in short steps so that
 * a stop flag or deadline is seen between them. waitStep adds the process's stop descriptor and a
 * cancel descriptor to every poll, and readHello builds on it and readHelloPart. A hello is read
 * without blocking and never past its end, because the bytes after it belong to the match.
 */
#include "platform/gamekit/MatchWire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/StopRequest.h"

namespace platform {

namespace {
// The longest one step of a wait lasts: how often a wait looks at the clock.
constexpr int kStepMs = 50;
}  // namespace

uint32_t MatchWire::frameLength(const char* header) {
    uint32_t length = 0;
    // For example, the header bytes 00 00 01 02 give 258.
    for (size_t i = 0; i < kHeaderBytes; ++i) length = (length << 8) | static_cast<unsigned char>(header[i]);
    return length;
}

std::string MatchWire::frame(char type, const std::string& payload) {
    // The length counts the type byte: the payload "ab" gives 3 and the frame 00 00 00 03, type,
    // 'a', 'b'.
    const uint32_t length = static_cast<uint32_t>(payload.size() + 1);
    std::string bytes;
    bytes.reserve(payload.size() + 5);
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((length >> shift) & 0xff);
    bytes += type;
    bytes += payload;
    return bytes;
}

bool MatchWire::writeFrame(int fd, char type, const std::string& payload) {
    const std::string frame = MatchWire::frame(type, payload);
    size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A send that returns 0 also counts as a failure, so the loop cannot spin without
        // progress.
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool MatchWire::readExact(int fd, char* buffer, size_t size, int timeoutMs, const std::atomic<bool>* stop) {
    using namespace std::chrono;
    // The match reads every frame without a limit: the clock is read only when there is one.
    std::optional<steady_clock::time_point> end;
    if (timeoutMs >= 0) end = steady_clock::now() + milliseconds(timeoutMs);
    size_t got = 0;
    while (got < size) {
        if (stop && stop->load()) return false;
        int step = kStepMs;
        if (end) {
            const auto left = duration_cast<milliseconds>(*end - steady_clock::now()).count();
            if (left <= 0) return false;
            // The step is clamped to the time left: with 20 ms left, the poll waits 20 ms, not 50.
            step = static_cast<int>(std::min<long long>(step, left));
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, step);
        if (ready < 0 && errno != EINTR) return false;
        // A step that timed out, or a signal, loops back to check the stop flag and the deadline.
        if (ready <= 0) continue;
        const ssize_t n = recv(fd, buffer + got, size - got, 0);
        // A readiness report from poll can be followed by a receive with nothing to read, so
        // EAGAIN just retries.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

MatchWire::Wait MatchWire::waitStep(int fd, short events, double deadline, int cancel) {
    pollfd polled{fd, events, 0};
    return waitStep(std::span(&polled, 1), deadline, cancel);
}

MatchWire::Wait MatchWire::waitStep(std::span<pollfd> fds, double deadline, int cancel) {
    if (stopRequested()) return Wait::Stopped;
    const double left = deadline - Clock::current()->now();
    if (left <= 0) return Wait::Late;
    // Index 0 is the stop descriptor and 1 the cancel descriptor; the caller's descriptors start
    // at 2. poll ignores negative descriptors, so a cancel of -1 never fires.
    std::vector<pollfd> polled{{stopDescriptor(), POLLIN, 0}, {cancel, POLLIN, 0}};
    polled.insert(polled.end(), fds.begin(), fds.end());
    // ceil keeps a final fraction from becoming a zero-timeout poll: 0.4 ms left waits 1 ms.
    const int step = static_cast<int>(std::ceil(std::min(left * 1000.0, double{kStepMs})));
    const int ready = poll(polled.data(), polled.size(), step);
    if (ready < 0) return errno == EINTR ? Wait::Idle : Wait::Late;
    // A stop or cancel takes precedence over any readiness in the same step.
    if (polled[0].revents != 0 || polled[1].revents != 0) return Wait::Stopped;
    bool any = false;
    for (size_t i = 0; i < fds.size(); ++i) {
        fds[i].revents = polled[i + 2].revents;
        any = any || fds[i].revents != 0;
    }
    return any ? Wait::Ready : Wait::Idle;
}

std::optional<MatchWire::Frame> MatchWire::readHello(int fd, double deadline, int cancel) {
    std::string bytes;
    for (;;) {
        const Wait wait = waitStep(fd, POLLIN, deadline, cancel);
        if (wait == Wait::Idle) continue;
        if (wait != Wait::Ready) return std::nullopt;
        bool failed = false;
        auto frame = readHelloPart(fd, bytes, failed);
        if (frame || failed) return frame;
    }
}

std::optional<MatchWire::Frame> MatchWire::readHelloPart(int fd, std::string& bytes, bool& failed) {
    // A header that already shows no hello ends the read as failed.
    const auto missing = helloBytesMissing(bytes);
    if (!missing) {
        failed = true;
        return std::nullopt;
    }
    char buffer[kHeaderBytes + kMaxHelloBytes + 1];
    // At most the missing count is read, so bytes after the hello stay in the socket.
    const ssize_t n = recv(fd, buffer, std::min(*missing, sizeof buffer), MSG_DONTWAIT);
    // End of stream or a real error fails; EAGAIN or EINTR leaves it to the next readiness.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) failed = true;
    if (n <= 0) return std::nullopt;
    bytes.append(buffer, static_cast<size_t>(n));
    const auto left = helloBytesMissing(bytes);
    if (!left) failed = true;
    if (!left || *left != 0) return std::nullopt;
    auto frame = parseHello(bytes);
    if (!frame) failed = true;
    return frame;
}

namespace {

// The whole size of the hello frame whose header (and, when there, type byte) `bytes` begins
// with, or nothing when it is no hello.
std::optional<size_t> helloFrameSize(const std::string& bytes) {
    const uint32_t length = MatchWire::frameLength(bytes.data());
    // A hello's length ranges from 1 (the type byte alone) to kMaxHelloBytes + 1.
    if (length < 1 || length > MatchWire::kMaxHelloBytes + 1) return std::nullopt;
    constexpr size_t kHeader = MatchWire::kHeaderBytes;
    // The type byte is checked as soon as it has arrived, before the rest of the frame.
    if (bytes.size() > kHeader && bytes[kHeader] != MatchWire::kHello) return std::nullopt;
    // For example, a length of 10 gives a frame of 14 bytes.
    return kHeader + size_t{length};
}

}  // namespace

std::optional<size_t> MatchWire::helloBytesMissing(const std::string& bytes) {
    // With 1 byte so far, 3 more complete the header.
    if (bytes.size() < kHeaderBytes) return kHeaderBytes - bytes.size();
    const auto whole = helloFrameSize(bytes);
    if (!whole || bytes.size() > *whole) return std::nullopt;
    return *whole - bytes.size();
}

std::optional<MatchWire::Frame> MatchWire::parseHello(const std::string& bytes) {
    // At least 5 bytes means a header and a type byte; substr(5) skips both.
    if (bytes.size() < 5 || helloFrameSize(bytes) != bytes.size()) return std::nullopt;
    return Frame{kHello, bytes.substr(5)};
}

bool MatchWire::peerIsThisUser(int fd) {
    // Only a Unix-domain socket carries its peer's credentials; another kind reports an unknown user
    // that could pass for some account.
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.ss_family != AF_UNIX)
        return false;
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    // The size check rejects a partial credentials answer before the uid is compared.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0 && peerSize == sizeof peer &&
           peer.uid == getuid();
}

}  // namespace platform
