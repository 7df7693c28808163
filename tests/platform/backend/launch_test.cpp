// What a run makes of its path options, and what a window run does with the data folder's lock
// before it opens anything.
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/ApplicationMain.h"
#include "platform/backend/LaunchOptions.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OwnedFd.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SkippedRows.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// A shell makes a leading "~" the home only where it starts a word, so "--data-dir=~/games/x"
// reaches the program as it was typed, and was kept in a folder named "~" below wherever the
// command ran. A path option's leading "~" or "~/" is this user's home, as the shell would have
// made it; another user's home ("~bob"), or a name no account has, is refused in one line.
TEST(LaunchOptionsTest, ALeadingTildeInAPathOptionIsThisUsersHome) {
    const ScopedEnv home("HOME", "/home/me");
    const struct {
        std::vector<const char*> args;
        std::string dataDir, screenshot;
        const char* error = nullptr;
    } rows[] = {
        {{"--data-dir=~/games/x"}, "/home/me/games/x", ""},
        {{"--data-dir", "~/games/x"}, "/home/me/games/x", ""},
        {{"--data-dir=~"}, "/home/me", ""},
        {{"--headless", "--screenshot=~/shot.png"}, "", "/home/me/shot.png"},
        {{"--data-dir=games/~/x"}, "games/~/x", ""},
        {{"--data-dir=./~"}, "./~", ""},
        {{"--data-dir=~nosuchuser/x"}, "", "", "--data-dir ~nosuchuser/x: there is no user nosuchuser for ~nosuchuser to stand for"},
        {{"--headless", "--screenshot=~nosuchuser"}, "", "", "--screenshot ~nosuchuser: there is no user nosuchuser for ~nosuchuser to stand for"},
    };
    ASSERT_EQ(::getpwnam("nosuchuser"), nullptr) << "an account has the name the rows take for none";
    for (const auto& row : rows) {
        std::vector<const char*> argv{"chess"};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        SCOPED_TRACE(row.args.back());
        LaunchOptions options;
        std::string error;
        EXPECT_EQ(LaunchOptions::parse(static_cast<int>(argv.size()), argv.data(), options, error), row.error == nullptr);
        EXPECT_EQ(error, row.error ? row.error : "");
        if (row.error) continue;
        EXPECT_EQ(options.dataDir, row.dataDir);
        EXPECT_EQ(options.screenshot, row.screenshot);
    }
}

// The same made from the home given: "~name" is the home too when the name is this user's, and
// where there is no home, "~" stands for nothing; another account's name is refused.
TEST(LaunchOptionsTest, ATildeIsTheHomeGivenOrRefusedInOneLine) {
    const std::string me = Folders::userName(::getuid());
    std::string other;  // an account besides this user's, which every system has (root, nobody)
    ::setpwent();
    for (const passwd* e; other.empty() && (e = ::getpwent());) other = e->pw_uid != ::getuid() ? e->pw_name : "";
    ::endpwent();
    ASSERT_FALSE(other.empty());
    using Home = std::optional<std::string>;
    const struct {
        std::string path;
        Home home;
        const char* made;  // nullptr: refused
        std::string why = "";
    } rows[] = {
        {"~/x", "/home/me", "/home/me/x"},
        {"~" + me + "/x", "/home/me", "/home/me/x"},
        {"~/x", std::nullopt, nullptr, "there is no home folder for ~ to stand for"},
        {"~", std::nullopt, nullptr, "there is no home folder for ~ to stand for"},
        {"x/~", std::nullopt, "x/~"},
        {"~" + other + "/x", "/home/me", nullptr, "~" + other + " is another user's home; give the folder's whole path"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string path = row.path, why;
        EXPECT_EQ(LaunchOptions::expandHome(path, row.home, why), row.made != nullptr);
        EXPECT_EQ(path, row.made ? row.made : row.path);
        EXPECT_EQ(why, row.why);
    }
}

class ClaimDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setApplicationAlertForTests([this](const char* title, const char* text) {
            alerts_.push_back(std::string(title) + ": " + text);
        });
    }
    void TearDown() override {
        setApplicationAlertForTests(nullptr);
        Folders::setDataWritable(true);
    }
    TempFolder temp_;
    std::vector<std::string> alerts_;
};

TEST_F(ClaimDataFolderTest, ASecondCopySaysSoInAMessageBoxAndStops) {
    auto first = InstanceLock::acquire(temp_.path());
    ASSERT_NE(first, nullptr);
    LogCapture log;
    std::unique_ptr<InstanceLock> lock;
    EXPECT_FALSE(claimDataFolder(temp_.path(), lock));
    EXPECT_EQ(lock, nullptr);
    EXPECT_EQ(alerts_, std::vector<std::string>{"Chess: Chess is already open."});
    EXPECT_TRUE(log.contains("the game is already open"));
    EXPECT_TRUE(Folders::dataWritable());
}

TEST_F(ClaimDataFolderTest, AFolderThatCannotBeLockedStartsTheGameUnsavedWithOneLine) {
    temp_.write("file", "a file where the data folder should be");
    LogCapture log;
    std::unique_ptr<InstanceLock> lock;
    EXPECT_TRUE(claimDataFolder(temp_.path() + "/file/data", lock));
    EXPECT_EQ(lock, nullptr);
    EXPECT_TRUE(alerts_.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot be created (Not a directory); the game runs without saving"), std::string::npos);
    EXPECT_EQ(log.lines()[0].find("another copy"), std::string::npos);
    EXPECT_FALSE(Folders::dataWritable());
}

TEST_F(ClaimDataFolderTest, WithoutADataFolderTheGameRunsUnsavedWithOneLine) {
    LogCapture log;
    std::unique_ptr<InstanceLock> lock;
    EXPECT_TRUE(claimDataFolder("", lock));
    EXPECT_EQ(lock, nullptr);
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"chess: no home folder can be found; the game runs without saving"});
    EXPECT_FALSE(Folders::dataWritable());
}

TEST_F(ClaimDataFolderTest, AFreeFolderIsLockedAndWritten) {
    LogCapture log;
    std::unique_ptr<InstanceLock> lock;
    EXPECT_TRUE(claimDataFolder(temp_.path() + "/data", lock));
    EXPECT_NE(lock, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(Folders::dataWritable());
    EXPECT_EQ(InstanceLock::tryAcquire(temp_.path() + "/data").outcome, InstanceLock::Outcome::HeldElsewhere);
}

// A data folder of any length is locked and used, its levels made one at a time; one that can
// never be made, as a name in its path is longer than a folder's name may be, is refused before
// anything is made, in one line, and the game runs without saving.
TEST_F(ClaimDataFolderTest, ALongFolderIsUsedAndOneThatCanNeverBeMadeIsRefusedBeforeAnythingIsMade) {
    namespace fs = std::filesystem;
    std::string longest = temp_.file("long");
    while (longest.size() < 5000) longest += "/" + std::string(200, 'd');
    const std::string tooLong = temp_.file("made/one/by/one/") + std::string(300, 'n') + "/data";
    for (const std::string& folder : {longest, tooLong}) {
        const bool usable = folder == longest;
        SCOPED_TRACE(usable ? "5,000 characters long" : "a name of 300 bytes in it");
        Folders::setDataWritable(true);
        LogCapture log;
        std::unique_ptr<InstanceLock> lock;
        EXPECT_TRUE(claimDataFolder(folder, lock));
        EXPECT_EQ(lock != nullptr, usable);
        EXPECT_EQ(Folders::dataWritable(), usable);
        if (usable) {
            EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
            continue;
        }
        EXPECT_EQ(log.lines(), std::vector<std::string>{"chess: the data folder " + folder + " cannot be made (the "
                                                        "name \"nnnnnnnnnnnnnnnn...\" in its path is longer than a "
                                                        "folder's name may be, 255 bytes); the game runs without "
                                                        "saving"});
        EXPECT_FALSE(fs::exists(temp_.file("made")));
    }
}

// A data folder that another user can write into, or that is another user's, is not where this
// user's game is kept: that user could lock it first, put the store there or a link where the lock
// file goes. The run says why in one line and goes on without saving, taking no lock and making
// nothing there. The user's own folder keeps its mode, whatever that lets others read.
TEST_F(ClaimDataFolderTest, AFolderOthersCanWriteOrThatIsAnothersIsNotUsed) {
    namespace fs = std::filesystem;
    const std::string elsewhere = temp_.file("elsewhere");
    fs::create_directories(elsewhere);
    // A group of this user's alone bears the user's name and has no one else in it.
    const struct group* primary = ::getgrgid(::getgid());
    const struct passwd* me = ::getpwuid(::getuid());
    const bool ownGroup = primary && primary->gr_name && (!primary->gr_mem || !primary->gr_mem[0]) && me &&
                          me->pw_name && std::string(me->pw_name) == primary->gr_name;
    enum Group { Unchanged, Shared, Own };
    const struct {
        const char* name;
        mode_t mode;
        bool another;  // owned by another account (only the superuser can give it one)
        Group group;   // the folder's group: another account's group (the superuser's to give) or this user's own
        bool link;     // a link named .instance.lock points elsewhere
        const char* why;  // the line's cause; none when the folder is used
    } rows[] = {
        {"anyone may write", 0777, false, Unchanged, false, "other users can write into it"},
        {"anyone may write, sticky", 01777, false, Unchanged, false, "other users can write into it"},
        {"another user's", 0755, true, Unchanged, false, "it belongs to "},
        {"a shared group may write", 0775, false, Shared, false, "other users of the group "},
        {"anyone may write, with a link for a lock file", 0777, false, Unchanged, true, "other users can write into it"},
        {"another user's, with a link for a lock file", 0755, true, Unchanged, true, "it belongs to "},
        {"this user's own, readable by all", 0755, false, Unchanged, false, nullptr},
        {"this user's own, its own group may write", 0775, false, Own, false, nullptr},
    };
    testsupport::SkippedRows skipped;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if ((row.another || row.group == Shared) && skipped.lacksAnotherAccount(row.name)) continue;
        if (row.group == Own && !ownGroup && skipped.skip(row.name, "this user has no group of their own alone")) continue;
        const std::string folder = temp_.file(row.name);
        fs::create_directories(folder);
        if (row.group != Unchanged) {
            ASSERT_EQ(::chown(folder.c_str(), -1, row.group == Own ? ::getgid() : testsupport::otherUid()), 0);
        }
        ASSERT_EQ(::chmod(folder.c_str(), row.mode), 0);
        if (row.link) fs::create_symlink(elsewhere + "/planted", folder + "/.instance.lock");
        if (row.another) {
            ASSERT_EQ(::lchown(folder.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
            if (row.link) ::lchown((folder + "/.instance.lock").c_str(), testsupport::otherUid(), testsupport::otherUid());
        }
        Folders::setDataWritable(true);
        LogCapture log;
        std::unique_ptr<InstanceLock> lock;
        EXPECT_TRUE(claimDataFolder(folder, lock));
        EXPECT_TRUE(alerts_.empty());
        EXPECT_FALSE(fs::exists(elsewhere + "/planted"));
        if (!row.why) {
            EXPECT_NE(lock, nullptr);
            EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
            EXPECT_TRUE(Folders::dataWritable());
            continue;
        }
        EXPECT_EQ(lock, nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
        const std::string line = log.lines().empty() ? "" : log.lines()[0];
        EXPECT_TRUE(line.starts_with("chess: the data folder " + folder + " is not this user's own (" + row.why)) << line;
        EXPECT_TRUE(line.ends_with("); the game runs without saving")) << line;
        if (row.another) {
            EXPECT_NE(line.find("it belongs to " + testsupport::otherUserName() + ")"), std::string::npos) << line;
        }
        EXPECT_FALSE(Folders::dataWritable());
        EXPECT_EQ(fs::is_symlink(folder + "/.instance.lock"), row.link);
        EXPECT_EQ(fs::exists(fs::symlink_status(folder + "/.instance.lock")), row.link) << "a lock file was made";
    }
    skipped.report();
}

namespace {

// The lines `body` logged in a forked child that file modes bind, as they bind any user: a child of
// the superuser gives up the capabilities that let it pass them (it stays the same account, so its
// folders are still its own); nothing when that cannot be done here.
std::optional<std::vector<std::string>> linesBoundByModes(const std::function<void()>& body) {
    const auto out = testsupport::outputOfChild([&](int fd) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] {};
        if (::syscall(SYS_capget, &header, caps) != 0) ::_exit(99);
        for (auto& set : caps) set.effective = 0;
        if (::syscall(SYS_capset, &header, caps) != 0) ::_exit(99);
        LogCapture log;
        body();
        for (const auto& line : log.lines()) writeAll(fd, line + "\n");
    });
    if (!out) return std::nullopt;
    return testsupport::linesOf(*out);
}

}  // namespace

// A folder this user cannot enter hides the stored game in it as well: the stored game's reader
// says so, in the one line for that cause (DataManager), and the folder's lock says nothing more. A
// folder this user can enter but not write is named as the cause, whether or not a lock file from
// an earlier run lies in it, rather than the lock file it keeps from being made.
TEST_F(ClaimDataFolderTest, AFolderThatCannotBeEnteredOrWrittenIsSaidOnceAsThat) {
    const struct {
        const char* folder;
        mode_t mode;
        bool lockFileLeft;
        const char* cause;  // the line's; none: no line
    } rows[] = {
        {"closed", 0, false, nullptr},
        {"read-only", 0500, false, "cannot be written (Permission denied)"},
        {"read-only, a lock file left in it", 0500, true, "cannot be written (Permission denied)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        const std::string folder = temp_.file(row.folder);
        ASSERT_TRUE(Folders::ensurePrivateDirectory(folder));
        if (row.lockFileLeft) temp_.write(std::string(row.folder) + "/.instance.lock", "");
        ASSERT_EQ(::chmod(folder.c_str(), row.mode), 0);
        const auto lines = linesBoundByModes([&] {
            std::unique_ptr<InstanceLock> lock;
            if (!claimDataFolder(folder, lock) || lock || Folders::dataWritable()) Log("the folder was taken");
        });
        ::chmod(folder.c_str(), 0700);
        if (!lines) GTEST_SKIP() << "a process here cannot give up the capabilities that pass file modes";
        EXPECT_EQ(*lines, row.cause ? std::vector<std::string>{"chess: the data folder " + folder + " " + row.cause +
                                                               "; the game runs without saving"}
                                    : std::vector<std::string>{});
    }
}

// The shared temporary folder is everyone's, however it is marked.
TEST_F(ClaimDataFolderTest, TheSharedTemporaryFolderIsNotUsed) {
    const bool hadLockFile = Folders::fileExists("/tmp/.instance.lock");
    LogCapture log;
    std::unique_ptr<InstanceLock> lock;
    EXPECT_TRUE(claimDataFolder("/tmp", lock));
    EXPECT_EQ(lock, nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    const std::string line = log.lines().empty() ? "" : log.lines()[0];
    EXPECT_TRUE(line.starts_with("chess: the data folder /tmp is not this user's own (")) << line;
    EXPECT_FALSE(Folders::dataWritable());
    if (!hadLockFile) {
        EXPECT_FALSE(Folders::fileExists("/tmp/.instance.lock"));
    }
}

}  // namespace
