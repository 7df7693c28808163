// Root's clean-ups of a folder handed to another uid: the removal of a test's folders
// (testsupport::removeTree, TempFolder's) and scripts/test-leaving-nothing's of its temporary folder.
// The other uid may still be at work in the folder while it goes, swapping an entry of its own for a
// link to a file of root's: a clean-up that looks at an entry and then acts on it by its name acts on
// root's file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/OwnedFd.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::OwnedFd;

// In `folder`, as the other uid: a file of mode 06777 or a folder of its own at "planted", and a
// link to `target` at "link", which then trade places with renameat2(RENAME_EXCHANGE) until either
// name has gone or `swaps` trades were made. Says 'r' once both are there.
std::function<void(testsupport::ForkedChild&)> swapper(const std::string& folder, bool plantedFolder,
                                                        const std::string& target, long swaps) {
    return [=](testsupport::ForkedChild& self) {
        const OwnedFd at(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const bool planted = plantedFolder ? ::mkdirat(at.get(), "planted", 0755) == 0
                                           : OwnedFd(::openat(at.get(), "planted", O_CREAT | O_WRONLY | O_CLOEXEC, 0600)) &&
                                                 ::fchmodat(at.get(), "planted", 06777, 0) == 0;
        if (!planted || ::symlinkat(target.c_str(), at.get(), "link") != 0) return;
        self.say('r');
        for (long i = 0; i < swaps && ::renameat2(at.get(), "planted", at.get(), "link", RENAME_EXCHANGE) == 0; ++i) {
        }
    };
}

// Runs scripts/test-leaving-nothing as root with `tmpdir` as its $TMPDIR, over a command that hands
// a folder in the script's temporary folder to the other uid; `handedOver` gets that folder's path,
// and the command ends once it has returned, so that the script's clean-up follows at once.
void runTheScript(const std::string& tmpdir, const std::function<void(const std::string&)>& handedOver) {
    const char* source = std::getenv("CHESS_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string id = std::to_string(testsupport::otherUid());
    const std::string command = "d=$TMPDIR/given && mkdir -m 755 \"$d\" && chown " + id + ":" + id +
                                " \"$d\" && echo \"$d\" && read -r _";
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const pid_t script = ::fork();
    if (script == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        const std::string path = std::string(source) + "/scripts/test-leaving-nothing";
        ::execlp("bash", "bash", path.c_str(), "bash", "-c", command.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    const OwnedFd toScript(in[1]), fromScript(out[0]);
    std::string given;
    char c;
    while (::read(fromScript.get(), &c, 1) == 1 && c != '\n') given += c;
    if (!given.empty()) handedOver(given);
    (void)!::write(toScript.get(), "\n", 1);
    while (::read(fromScript.get(), &c, 1) == 1) {
    }
    ::waitpid(script, nullptr, 0);
    ASSERT_FALSE(given.empty()) << "the command did not hand a folder over";
}

}  // namespace

// Each row is tried many times over, as a race is won only now and then; a count of tries bounds
// it. Root's file keeps its mode and owner, and nothing of the folder stays.
TEST(RootsCleanUp, AnotherUidSwappingALinkInCannotTurnItOnRootsFiles) {
    if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another uid needs the superuser";
    constexpr long kSwaps = 20'000'000;  // far more than a clean-up lasts; the clean-up ends the swapping
    TempFolder temp;
    ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);
    const std::string rootsFile = temp.file("roots-file");
    temp.write("roots-file", "root's");
    ASSERT_EQ(::chmod(rootsFile.c_str(), 0644), 0);
    const struct {
        const char* name;
        bool plantedFolder;  // else a file of mode 06777
        bool script;         // scripts/test-leaving-nothing's clean-up; else removeTree
        int tries;
    } rows[] = {
        {"removeTree, a folder swapped", true, false, 100},
        {"removeTree, a file of mode 06777 swapped", false, false, 100},
        {"test-leaving-nothing, a folder swapped", true, true, 30},
        {"test-leaving-nothing, a file of mode 06777 swapped", false, true, 30},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int attempt = 1; attempt <= row.tries; ++attempt) {
            const std::string at = temp.file("try-" + std::to_string(++n));
            ASSERT_EQ(::mkdir(at.c_str(), 0755), 0);
            std::optional<testsupport::ForkedChild> swapping;
            const auto startSwapping = [&](const std::string& given) {
                swapping.emplace(swapper(given, row.plantedFolder, rootsFile, kSwaps), testsupport::otherUid());
                if (swapping->started()) {
                    EXPECT_EQ(swapping->hear(), 'r');
                }
            };
            if (row.script) {
                runTheScript(at, startSwapping);
            } else {
                ASSERT_EQ(::chown(at.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
                startSwapping(at);
                EXPECT_TRUE(testsupport::removeTree(at));
            }
            ASSERT_TRUE(swapping && swapping->started());
            swapping->wait();
            struct stat st {};
            ASSERT_EQ(::stat(rootsFile.c_str(), &st), 0);
            ASSERT_EQ(st.st_mode & 07777, 0644u) << "at try " << attempt;
            ASSERT_EQ(st.st_uid, 0u) << "at try " << attempt;
            // Gone: the folder removeTree was given, or the script's own folder in the one it was given.
            namespace fs = std::filesystem;
            ASSERT_TRUE(row.script ? fs::is_empty(at) : !fs::exists(fs::symlink_status(at))) << "at try " << attempt;
        }
    }
}
