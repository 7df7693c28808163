/*
 * Checks that an OwnedFd closes the descriptor it holds on each way its owner lets go of it, and
 * that release() hands the number on unclosed. Each row gets the read end of a fresh pipe, lets an
 * owner go in its own way, and the loop then probes with fcntl whether that number is still open.
 */
#include "platform/foundation/OwnedFd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

using namespace platform;

namespace {

// Only EBADF means the number is closed; a failure for any other reason still counts as open.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// One end of a fresh pipe, the other end closed at once.
int openDescriptor() {
    int ends[2];
    // A failed pipe gives -1, which each caller's ASSERT_GE(fd, 0) stops on.
    if (::pipe(ends) != 0) return -1;
    ::close(ends[1]);
    return ends[0];
}

TEST(OwnedFdTest, ClosesOnceOnEveryWayOut) {
    struct Row {
        const char* name;
        std::function<void(int)> leave;
    };
    const Row rows[] = {
        {"end of scope", [](int fd) { OwnedFd owned(fd); }},
        {"reset", [](int fd) {
             OwnedFd owned(fd);
             owned.reset();
             EXPECT_FALSE(owned);
         }},
        {"moved, then the new owner's end", [](int fd) {
             std::optional<OwnedFd> taken;
             {
                 OwnedFd owned(fd);
                 taken.emplace(std::move(owned));
                 EXPECT_FALSE(owned);
             }
             // The descriptor is closed only when `taken` goes at the lambda's end, which the
             // loop's isOpen check then sees.
             EXPECT_TRUE(isOpen(fd)) << "the moved-from owner closes nothing";
         }},
        {"assigned over", [](int fd) {
             OwnedFd owned(fd);
             owned = OwnedFd();
         }},
        {"close()", [](int fd) {
             OwnedFd owned(fd);
             EXPECT_TRUE(owned.close());
             EXPECT_FALSE(owned);
             // The owner is empty after the first close, so a second one returns false.
             EXPECT_FALSE(owned.close()) << "nothing is left to close";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int fd = openDescriptor();
        ASSERT_GE(fd, 0);
        row.leave(fd);
        EXPECT_FALSE(isOpen(fd));
    }
}

TEST(OwnedFdTest, ReleaseHandsTheDescriptorOnAndEmptyClosesNothing) {
    const int fd = openDescriptor();
    ASSERT_GE(fd, 0);
    {
        OwnedFd owned(fd);
        // release() empties the owner, so its end of scope closes nothing and the test closes the
        // number itself below.
        EXPECT_EQ(owned.release(), fd);
    }
    EXPECT_TRUE(isOpen(fd));
    EXPECT_EQ(::close(fd), 0);
    EXPECT_FALSE(OwnedFd().close());
}

}  // namespace
