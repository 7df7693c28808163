#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/OwnedFd.h"
#include "tests/support/AccessList.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SkippedRows.h"
#include "tests/support/TempFolder.h"

using namespace platform;

TEST(Folders, FollowTheXdgVariablesAndTheDataFolderOverride) {
    TempFolder temp;
    const ScopedEnv configHome("XDG_CONFIG_HOME", temp.path() + "/config");
    const ScopedEnv dataHome("XDG_DATA_HOME", temp.path() + "/data");
    EXPECT_EQ(Folders::configDirectory(), temp.path() + "/config/chess");
    EXPECT_EQ(Folders::dataDirectory(), temp.path() + "/data/chess");
    Folders::setDataDirectoryOverride(temp.path() + "/mine");
    EXPECT_EQ(Folders::dataDirectory(), temp.path() + "/mine");
    Folders::setDataDirectoryOverride("");
    EXPECT_EQ(Folders::dataDirectory(), temp.path() + "/data/chess");

    EXPECT_TRUE(Folders::ensureDirectory(temp.path() + "/a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() + "/a/b/c"));
    temp.write("file", "x");
    EXPECT_FALSE(Folders::ensureDirectory(temp.path() + "/file/sub"));
}

// Without a usable $HOME the home folder comes from the password database, and never from a folder
// another user could write: there another user could plant the store as a link to a file of ours.
TEST(Folders, WithoutHomeTheRecordedHomeIsUsedOnlyWhenPrivate) {
    TempFolder temp;
    const std::string mine = temp.path() + "/mine", shared = temp.path() + "/shared", group = temp.path() + "/group";
    for (const auto& [folder, mode] : {std::pair{mine, 0755}, std::pair{shared, 01777}, std::pair{group, 0775}}) {
        ASSERT_TRUE(Folders::ensureDirectory(folder));
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    }
    using Home = std::optional<std::string>;
    const struct {
        const char* name;
        const char* home;
        Home recorded;
        Home chosen;
    } rows[] = {
        {"$HOME wins", "/home/me", mine, "/home/me"},
        {"unset", nullptr, mine, mine},
        {"empty", "", mine, mine},
        {"relative", "me", mine, mine},
        {"recorded folder anyone may write", nullptr, shared, std::nullopt},
        {"recorded folder the group may write", nullptr, group, std::nullopt},
        {"recorded folder missing", nullptr, temp.path() + "/missing", std::nullopt},
        {"recorded folder relative", nullptr, "mine", std::nullopt},
        {"no entry", nullptr, std::nullopt, std::nullopt},
        {"/tmp", nullptr, "/tmp", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Folders::chooseHome(row.home, row.recorded), row.chosen);
    }

    // The real lookup: with $HOME empty, the folders lie under the recorded home where it is this
    // user's alone (which may well be below /tmp), and there are none without one.
    const ScopedEnv home("HOME", "");
    const ScopedEnv configHome("XDG_CONFIG_HOME", "");
    const ScopedEnv dataHome("XDG_DATA_HOME", "relative");
    struct passwd* entry = ::getpwuid(::getuid());
    ASSERT_TRUE(entry && entry->pw_dir);
    const Home recorded = Folders::chooseHome(nullptr, std::string(entry->pw_dir));
    EXPECT_EQ(Folders::homeDirectory(), recorded);
    EXPECT_EQ(Folders::configDirectory(), recorded ? *recorded + "/.config/chess" : "");
    EXPECT_EQ(Folders::dataDirectory(), recorded ? *recorded + "/.local/share/chess" : "");
}

TEST(Folders, AsideNamesAreTimeStampedAndNeverTaken) {
    ScopedVirtualClock clock;
    TempFolder temp;
    std::string first = Folders::asideName(temp.file("Checkers.sqlite"), "damaged");
    EXPECT_TRUE(first.starts_with(temp.file("Checkers.sqlite.damaged-")));
    temp.write(std::filesystem::path(first).filename(), "old");
    std::string second = Folders::asideName(temp.file("Checkers.sqlite"), "damaged");
    EXPECT_NE(first, second);
    EXPECT_FALSE(std::filesystem::exists(second));
}

// Shells end a completed folder name with a slash: the data folder it names is still made for this
// user alone, and its lock taken, however many slashes follow it.
TEST(Folders, ADataFolderNamedWithTrailingSlashesIsMadePrivate) {
    TempFolder temp;
    const struct {
        const char* given;  // below temp
        const char* made;   // the folder that must be 0700
    } rows[] = {
        {"/plain", "/plain"},
        {"/slash/", "/slash"},
        {"/slashes//", "/slashes"},
        {"/missing/parents/data/", "/missing/parents/data"},
        // "..", "." and doubled slashes are what the user means by them: no level made is left for
        // others to read, and the folder named before ".." is not made.
        {"/d/a//b/../c/./", "/d/a/c"},
        {"/d/a//b/../c/./", "/d/a"},
        {"/d/a//b/../c/./", "/d"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.given);
        const auto attempt = InstanceLock::tryAcquire(temp.path() + row.given);
        EXPECT_EQ(attempt.outcome, InstanceLock::Outcome::Acquired) << attempt.reason;
        struct stat st {};
        ASSERT_EQ(::stat((temp.path() + row.made).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
    EXPECT_FALSE(std::filesystem::exists(temp.path() + "/d/a/b"));
}

TEST(Folders, NormalPathsTakeDotsAsTheUserMeansThem) {
    const std::pair<const char*, const char*> rows[] = {
        {"d/a//b/../c/./", "d/a/c"}, {"/x/../../y", "/y"}, {"../up/./here/", "../up/here"},
        {"a/..", "."},               {"/", "/"},          {"a/../../b", "../b"},
    };
    for (const auto& [given, normal] : rows) EXPECT_EQ(Folders::normalPath(given), normal) << given;
}

// Another user who can rename a folder on the way to the data folder can put a folder of theirs,
// or a link to one of ours, in its place while the game runs: the whole path is checked, by owner,
// mode bits and access list, and a sticky folder is fine where the entry in it is ours.
TEST(Folders, AFolderIsTrustedOnlyAlongItsWholePath) {
    namespace fs = std::filesystem;
    TempFolder temp;
    const auto giveAway = [](const std::string& path) {
        EXPECT_EQ(::lchown(path.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0) << path;
        return true;
    };
    const std::string other = testsupport::otherUserName();
    const struct {
        const char* name;
        std::function<bool(const std::string& above)> make;  // makes what holds `above`/data; false: no access lists here
        std::string why;                                      // empty when trusted
        bool another = false;                                 // gives an entry to another account
    } rows[] = {
        {"own folders", [](const std::string&) { return true; }, ""},
        {"in another user's folder", [&](const std::string& above) { return giveAway(above); },
         "above it belongs to " + other, true},
        {"in a folder anyone may write", [](const std::string& above) { return testsupport::setMode(above, 0777); },
         "other users can write into the folder "},
        {"in a sticky folder anyone may write", [](const std::string& above) { return testsupport::setMode(above, 01777); },
         ""},
        {"in a folder whose access list lets another user write",
         [](const std::string& above) { return testsupport::grantWriteTo(above, testsupport::otherUid()); },
         "(" + other + " can write into the folder "},
        {"with an access list that lets another user write",
         [](const std::string& above) { return testsupport::grantWriteTo(above + "/data", testsupport::otherUid()); },
         "(" + other + " can write into it)"},
        {"through a link in another user's folder",
         [&](const std::string& above) {
             fs::create_directories(above + "/theirs/real");
             fs::rename(above + "/data", above + "/theirs/real/data");
             fs::create_symlink("theirs/real/data", above + "/data");
             return giveAway(above + "/theirs");
         },
         "/theirs on the way to it belongs to " + other, true},
        {"through a link of this user's own",
         [](const std::string& above) {
             fs::rename(above + "/data", above + "/real");
             fs::create_symlink("real", above + "/data");
             return true;
         },
         ""},
        // Another user's link in a sticky folder chooses which of this user's folders the path
        // leads to, though the folder it leads to is trusted in itself.
        {"through another user's link in a sticky folder",
         [&](const std::string& above) {
             fs::create_directories(above + "/sticky");
             testsupport::setMode(above + "/sticky", 01777);
             fs::rename(above + "/data", above + "/real");
             fs::create_symlink("../real", above + "/sticky/planted");
             fs::create_symlink("sticky/planted", above + "/data");
             return giveAway(above + "/sticky/planted");
         },
         "/sticky/planted on the way to it belongs to " + other, true},
    };
    testsupport::SkippedRows skipped;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.another && skipped.lacksAnotherAccount(row.name)) continue;
        const std::string above = temp.path() + "/" + row.name;
        ASSERT_TRUE(Folders::ensurePrivateDirectory(above + "/data"));
        ASSERT_EQ(::chmod(above.c_str(), 0755), 0);
        if (!row.make(above) && skipped.skip(row.name, testsupport::kNoAccessLists)) continue;
        const auto attempt = InstanceLock::tryAcquire(above + "/data");
        EXPECT_EQ(attempt.outcome == InstanceLock::Outcome::Acquired, row.why.empty()) << attempt.reason;
        if (!row.why.empty()) {
            EXPECT_NE(attempt.reason.find(row.why), std::string::npos) << attempt.reason;
        }
    }
    skipped.report();
}

// A group of this user's name with no one else listed in it is still shared when another account
// has it as its primary group: that account can write wherever the group may.
TEST(Folders, AGroupThatIsAnotherAccountsPrimaryGroupIsShared) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to stand another account database in";
    TempFolder temp;
    ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);
    const std::string folder = temp.path() + "/data";
    ASSERT_TRUE(Folders::ensurePrivateDirectory(folder));
    // In the child's account database, "owner" (otherUid(), which no real account has) has a group
    // of its own name that lists no one; "intruder" joins it by its primary group.
    const std::string id = std::to_string(testsupport::otherUid());
    ASSERT_EQ(::chown(folder.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
    temp.write("group", "owner:x:" + id + ":\n");
    temp.write("passwd", "owner:x:" + id + ":" + id + "::/:/bin/sh\n");
    temp.write("passwd-shared", temp.read("passwd") + "intruder:x:4242:" + id + "::/:/bin/sh\n");
    for (const char* file : {"passwd", "passwd-shared"}) {
        SCOPED_TRACE(file);
        const auto out = testsupport::outputOfChild([&](int fd) {
            // A mount namespace of the child's own stands the account database in.
            const bool ready = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                               ::mount(temp.file(file).c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) == 0 &&
                               ::mount(temp.file("group").c_str(), "/etc/group", nullptr, MS_BIND, nullptr) == 0 &&
                               testsupport::becomeUser(testsupport::otherUid());
            if (!ready) {
                writeAll(fd, "unready");
                return;
            }
            const auto attempt = InstanceLock::tryAcquire(folder);
            writeAll(fd, attempt.outcome == InstanceLock::Outcome::Acquired ? "acquired" : attempt.reason);
        });
        if (out == "unready") GTEST_SKIP() << "no mount namespace here";
        EXPECT_EQ(out.value_or("the child failed"), file == std::string("passwd")
                           ? "acquired"
                           : "the data folder " + folder + " is not this user's own (other users of the group owner can write into it)");
    }
}

TEST(InstanceLock, OnlyOneHolderAtATime) {
    TempFolder temp;
    auto first = InstanceLock::acquire(temp.path() + "/data");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(InstanceLock::acquire(temp.path() + "/data"), nullptr);
    first.reset();
    EXPECT_NE(InstanceLock::acquire(temp.path() + "/data"), nullptr);
}

// The folder that was checked is the one locked: a folder put at its path later (by a rename, or
// a link to another folder of this user's) is not, while a folder that was removed is made and
// checked again from its path.
TEST(InstanceLock, TheFolderCheckedIsTheOneLockedWhateverItsPathLeadsToLater) {
    namespace fs = std::filesystem;
    TempFolder temp;
    const std::string folder = temp.path() + "/data", other = temp.path() + "/other";
    auto lock = InstanceLock::acquire(folder);
    ASSERT_NE(lock, nullptr);
    fs::create_directories(other);
    fs::rename(folder, temp.path() + "/moved");
    fs::create_directory_symlink(other, folder);
    auto confirmation = InstanceLock::confirm(folder);
    EXPECT_EQ(confirmation.hold, InstanceLock::Hold::Held);
    EXPECT_FALSE(fs::exists(other + "/.instance.lock"));
    struct stat held {};
    ASSERT_EQ(::fstatat(confirmation.folder.get(), ".instance.lock", &held, AT_SYMLINK_NOFOLLOW), 0);

    testsupport::removeTree(temp.path() + "/moved");
    fs::remove(folder);
    confirmation = InstanceLock::confirm(folder);
    EXPECT_EQ(confirmation.hold, InstanceLock::Hold::Retaken) << confirmation.reason;
    EXPECT_TRUE(fs::is_regular_file(folder + "/.instance.lock"));
    EXPECT_FALSE(fs::exists(other + "/.instance.lock"));
}

// A copy whose lock file was removed, and another copy made and locked a new one, is kept out of
// the folder however often it asks, and takes it back once that copy has ended: it then holds the
// file that copy made, so a third copy is kept out, and lets it go as it ends. The other copies
// name the folder "<folder>/.", so that this process's register of locks tells them from the first
// copy, as separate processes would be; flock binds between two openings in one process.
TEST(InstanceLock, AReplacedLockFileIsTakenBackOnceTheCopyHoldingItHasEnded) {
    namespace fs = std::filesystem;
    TempFolder temp;
    const std::string folder = temp.path() + "/data", lockFile = folder + "/.instance.lock";
    const std::string sameFolder = folder + "/.";
    auto first = InstanceLock::acquire(folder);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(fs::remove(lockFile));
    auto second = InstanceLock::acquire(sameFolder);
    ASSERT_NE(second, nullptr);
    struct stat made {};
    ASSERT_EQ(::lstat(lockFile.c_str(), &made), 0);

    for (int ask = 0; ask < 3; ++ask) {
        const auto confirmation = InstanceLock::confirm(folder);
        EXPECT_EQ(confirmation.hold, InstanceLock::Hold::HeldElsewhere) << confirmation.reason;
        EXPECT_FALSE(confirmation.folder);
    }
    EXPECT_EQ(InstanceLock::tryAcquire(sameFolder + "/.").outcome, InstanceLock::Outcome::HeldElsewhere);

    second.reset();
    auto confirmation = InstanceLock::confirm(folder);
    EXPECT_EQ(confirmation.hold, InstanceLock::Hold::Retaken) << confirmation.reason;
    struct stat held {};
    ASSERT_TRUE(confirmation.folder);
    ASSERT_EQ(::fstatat(confirmation.folder.get(), ".instance.lock", &held, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(held.st_ino, made.st_ino);
    EXPECT_EQ(InstanceLock::confirm(folder).hold, InstanceLock::Hold::Held);
    EXPECT_EQ(InstanceLock::tryAcquire(sameFolder).outcome, InstanceLock::Outcome::HeldElsewhere);

    first.reset();
    EXPECT_EQ(InstanceLock::confirm(folder).hold, InstanceLock::Hold::NotHeld);
    EXPECT_NE(InstanceLock::acquire(sameFolder), nullptr);
    struct stat left {};
    ASSERT_EQ(::lstat(lockFile.c_str(), &left), 0);
    EXPECT_EQ(left.st_ino, made.st_ino);
}

// Only a lock someone holds means another copy; a folder or lock file that cannot be had is a
// different failure, with its reason.
TEST(InstanceLock, TellsAHeldLockFromAFolderThatCannotBeLocked) {
    TempFolder temp;
    auto held = InstanceLock::acquire(temp.path() + "/held");
    ASSERT_NE(held, nullptr);
    temp.write("file", "a file where a folder should be");
    std::filesystem::create_directories(temp.path() + "/dir-lock/.instance.lock");  // not a file
    // A lock file that is no file says what it is: opening a pipe for reading would wait for a writer.
    std::filesystem::create_directories(temp.path() + "/pipe-lock");
    ASSERT_EQ(::mkfifo((temp.path() + "/pipe-lock/.instance.lock").c_str(), 0644), 0);
    // Only the superuser makes a device node; anyone else finds one through a link, which the lock
    // refuses for being a link before it would look further.
    std::filesystem::create_directories(temp.path() + "/device-lock");
    const bool device = ::mknod((temp.path() + "/device-lock/.instance.lock").c_str(), S_IFCHR | 0644, ::makedev(1, 3)) == 0;
    if (!device) std::filesystem::create_symlink("/dev/null", temp.path() + "/device-lock/.instance.lock");
    struct Case {
        std::string folder;
        InstanceLock::Outcome outcome;
        std::string reason;
    };
    const Case cases[] = {
        {temp.path() + "/free", InstanceLock::Outcome::Acquired, ""},
        {temp.path() + "/held", InstanceLock::Outcome::HeldElsewhere, ""},
        {temp.path() + "/file/data", InstanceLock::Outcome::Unavailable, "cannot be created"},
        {temp.path() + "/dir-lock", InstanceLock::Outcome::Unavailable, "cannot be opened"},
        {temp.path() + "/dir-lock", InstanceLock::Outcome::Unavailable, "it is a folder, not a regular file"},
        {temp.path() + "/pipe-lock", InstanceLock::Outcome::Unavailable,
         "the lock file " + temp.path() + "/pipe-lock/.instance.lock cannot be opened as a lock: it is a pipe, not a "
         "regular file"},
        {temp.path() + "/device-lock", InstanceLock::Outcome::Unavailable,
         device ? "it is a device, not a regular file" : "it is a link, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        auto attempt = InstanceLock::tryAcquire(c.folder);
        EXPECT_EQ(attempt.outcome, c.outcome);
        EXPECT_EQ(attempt.lock != nullptr, c.outcome == InstanceLock::Outcome::Acquired);
        EXPECT_NE(attempt.reason.find(c.reason), std::string::npos) << attempt.reason;
    }
}

// The lock file is this user's alone and never a link: a link there (another user's, made while the
// folder was open to them) would have the program make or lock a file where its maker chose, and a
// file others may open is a lock they can hold.
TEST(InstanceLock, TheLockFileIsThisUsersOwnAndNeverALink) {
    namespace fs = std::filesystem;
    TempFolder temp;
    const std::string elsewhere = temp.path() + "/elsewhere";
    fs::create_directories(elsewhere);
    temp.write("elsewhere/existing", "");
    ::chmod((elsewhere + "/existing").c_str(), 0644);
    const struct {
        const char* name;
        std::function<void(const std::string& lockFile)> plant;
        bool acquired;
        const char* reason;
        bool another = false;  // gives the lock file to another account
    } rows[] = {
        {"made afresh", [](const std::string&) {}, true, ""},
        {"left readable by an earlier run",
         [](const std::string& lockFile) {
             ::close(::open(lockFile.c_str(), O_CREAT | O_WRONLY, 0644));
             ::chmod(lockFile.c_str(), 0644);
         },
         true, ""},
        {"a link to no file", [&](const std::string& lockFile) { fs::create_symlink(elsewhere + "/planted", lockFile); },
         false, "it is a link, not a regular file"},
        {"a link to a file", [&](const std::string& lockFile) { fs::create_symlink(elsewhere + "/existing", lockFile); },
         false, "it is a link, not a regular file"},
        {"another user's file",
         [&](const std::string& lockFile) {
             ::close(::open(lockFile.c_str(), O_CREAT | O_WRONLY, 0600));
             EXPECT_EQ(::chown(lockFile.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
         },
         false, "belongs to", true},
    };
    testsupport::SkippedRows skipped;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.another && skipped.lacksAnotherAccount(row.name)) continue;
        const std::string folder = temp.path() + "/" + row.name;
        ASSERT_TRUE(Folders::ensurePrivateDirectory(folder));
        const std::string lockFile = folder + "/.instance.lock";
        row.plant(lockFile);
        const bool wasLink = fs::is_symlink(lockFile);
        const auto attempt = InstanceLock::tryAcquire(folder);
        EXPECT_EQ(attempt.outcome, row.acquired ? InstanceLock::Outcome::Acquired : InstanceLock::Outcome::Unavailable);
        EXPECT_NE(attempt.reason.find(row.reason), std::string::npos) << attempt.reason;
        if (row.acquired) {
            struct stat st {};
            ASSERT_EQ(::lstat(lockFile.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
        }
        EXPECT_EQ(fs::is_symlink(lockFile), wasLink);
        // Nothing was made, or changed, where a link points.
        EXPECT_FALSE(fs::exists(elsewhere + "/planted"));
        struct stat target {};
        ASSERT_EQ(::stat((elsewhere + "/existing").c_str(), &target), 0);
        EXPECT_EQ(target.st_mode & 07777, 0644u);
        EXPECT_EQ(target.st_size, 0);
    }
    skipped.report();
}

namespace {

// Why taking the lock failed ("acquired" when it did not) for an account that the folder's mode
// binds: this one, or for the superuser (who writes into any folder) another account, in a child
// process, which is then given the folder and what is in it, as a user's own folder is theirs.
std::string reasonAsOrdinaryUser(const std::string& folder) {
    if (testsupport::ordinaryUserIsAnotherAccount()) {
        ::lchown(folder.c_str(), testsupport::otherUid(), testsupport::otherUid());
        for (const auto& e : std::filesystem::directory_iterator(folder))
            ::lchown(e.path().c_str(), testsupport::otherUid(), testsupport::otherUid());
    }
    const auto out = testsupport::outputAsOrdinaryUser([&](int fd) {
        const auto attempt = InstanceLock::tryAcquire(folder);
        writeAll(fd, attempt.outcome == InstanceLock::Outcome::Acquired ? "acquired" : attempt.reason);
    });
    return out.value_or("the child failed");
}

}  // namespace

// A read-only data folder is no place to save, and the folder is what is said, whether or not a
// lock file from an earlier run is still in it.
TEST(InstanceLock, AReadOnlyFolderIsUnavailableWithOrWithoutALockFileInIt) {
    namespace fs = std::filesystem;
    TempFolder temp;
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    for (bool lockFileLeft : {false, true}) {
        SCOPED_TRACE(lockFileLeft ? "lock file left" : "no lock file");
        const std::string folder = temp.path() + (lockFileLeft ? "/with-lock" : "/without-lock");
        fs::create_directories(folder);
        if (lockFileLeft) {
            ASSERT_NE(InstanceLock::acquire(folder), nullptr);  // leaves .instance.lock behind
        }
        EXPECT_EQ(fs::exists(folder + "/.instance.lock"), lockFileLeft);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        EXPECT_EQ(reasonAsOrdinaryUser(folder), "the data folder " + folder + " cannot be written (Permission denied)");
        fs::permissions(folder, fs::perms::owner_all);
    }
}

// A folder of this user's that this user cannot enter is told as that, not as one whose
// surroundings are not to be trusted.
TEST(InstanceLock, AFolderThatCannotBeEnteredIsToldAsUnreadable) {
    TempFolder temp;
    ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);
    const std::string folder = temp.path() + "/closed";
    ASSERT_TRUE(Folders::ensurePrivateDirectory(folder));
    ASSERT_EQ(::chmod(folder.c_str(), 0), 0);
    EXPECT_EQ(reasonAsOrdinaryUser(folder), "the data folder " + folder + " cannot be read (Permission denied)");
}

TEST(Device, ProfilesSetTheEmulatedScreen) {
    struct Case {
        const char* name;
        double width, height;
        UserInterfaceIdiom idiom;
    };
    const Case cases[] = {
        {"phone", 320, 480, UserInterfaceIdiom::Phone},     {"phone-tall", 320, 568, UserInterfaceIdiom::Phone},
        {"phone-6", 375, 667, UserInterfaceIdiom::Phone},   {"phone-plus", 414, 736, UserInterfaceIdiom::Phone},
        {"tablet", 768, 1024, UserInterfaceIdiom::Pad},
    };
    Device::reset();
    EXPECT_EQ(Device::screenWidth(), 320);
    EXPECT_EQ(Device::screenHeight(), 480);
    EXPECT_EQ(Device::scale(), 2);
    EXPECT_FALSE(Device::modelIdentifier().empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Device::applyProfile(c.name));
        EXPECT_EQ(Device::screenWidth(), c.width);
        EXPECT_EQ(Device::screenHeight(), c.height);
        EXPECT_EQ(Device::idiom(), c.idiom);
    }
    EXPECT_FALSE(Device::applyProfile("watch"));
    Device::setScreenSize(568, 320);  // given in landscape: still kept as portrait
    EXPECT_EQ(Device::screenWidth(), 320);
    EXPECT_EQ(Device::screenHeight(), 568);
    Device::reset();
}

