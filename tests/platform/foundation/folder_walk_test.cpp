// The walk that opens a trusted folder, raced by another user: a link that comes and goes in a
// sticky folder everyone writes, at a name the walk is about to make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// What another account does, in a process of its own (testsupport::ForkedChild): puts a link to
// `target` at `name` and takes it away again, over and over, until the process is killed.
std::function<void(testsupport::ForkedChild&)> flippingLink(const std::string& name, const std::string& target) {
    return [&name, &target](testsupport::ForkedChild&) {
        for (;;) {
            ::symlink(target.c_str(), name.c_str());
            ::unlink(name.c_str());
        }
    };
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

// `--data-dir` (or the settings folder) names a folder still to be made in a sticky folder everyone
// writes, as /tmp is. Another user flips a link at that name, to a private folder of this user's:
// the walk sees no entry and decides to make one, the link is there by the time it does, and the
// entry then found must be checked as any other, or the link chooses the folder written into.
TEST(FolderWalk, ALinkThatAppearsWhileALevelIsMadeIsCheckedBeforeItIsPassed) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs the superuser to act as another account";
    namespace fs = std::filesystem;
    TempFolder temp;
    ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);  // for the other user to reach the sticky folder
    const std::string sticky = temp.path() + "/sticky", mine = temp.path() + "/mine";
    ASSERT_EQ(::mkdir(sticky.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
    struct stat linked {};
    ASSERT_EQ(::stat(mine.c_str(), &linked), 0);
    // What a row's walk made of the name: whether it used the folder the link leads to.
    enum class Used { LinksFolder, OwnFolder, Refused };
    const struct {
        const char* name;
        const char* flipped;  // the entry in the sticky folder that the link comes and goes at
        std::function<Used()> walk;
    } rows[] = {
        {"the data folder", "data",
         [&] {
             std::string why;
             std::optional<OwnedFd> untrusted;
             const OwnedFd folder = Folders::openTrustedFolder(sticky + "/data", true, why, &untrusted);
             struct stat st {};
             if (!folder || ::fstat(folder.get(), &st) != 0) return Used::Refused;
             return sameFile(st, linked) ? Used::LinksFolder : Used::OwnFolder;
         }},
        // The level made on the way to the settings folder, at a save.
        {"a middle level of the settings folder", "config",
         [&] {
             UserDefaults settings(sticky + "/config/chess/standard.json");
             settings.setBool(true, "flag");
             settings.synchronize();
             if (fs::exists(mine + "/chess")) return Used::LinksFolder;
             return fs::exists(sticky + "/config/chess/standard.json") ? Used::OwnFolder : Used::Refused;
         }},
    };
    // A line for each settings store refused, one a walk: not what the test shows.
    const LogSink previous = setLogSink([](const std::string&) {});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string flipped = sticky + "/" + row.flipped;
        const testsupport::ForkedChild flipper(flippingLink(flipped, mine), testsupport::otherUid());
        ASSERT_TRUE(flipper.started());
        // Walks until the link has been met often enough to show the race either way; a count,
        // never a time, bounds it.
        int links = 0, own = 0, refused = 0, walks = 0;
        for (; walks < 20000 && links + refused < 200; ++walks) {
            switch (row.walk()) {
                case Used::LinksFolder: ++links; break;
                case Used::OwnFolder: ++own; break;
                case Used::Refused: ++refused; break;
            }
            // What a walk made, at the name or through the link, goes, for the next walk to make
            // it again.
            testsupport::removeTree(flipped);
            testsupport::removeTree(mine + "/chess");
        }
        EXPECT_EQ(links, 0) << "walks that used the link's folder, of " << walks << " (" << own
                            << " made their own folder, " << refused << " refused)";
        EXPECT_GT(refused, 0) << "the link was never met in " << walks << " walks";
    }
    setLogSink(previous);
}
