#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OwnedFd.h"
#include "tests/support/AccessList.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SkippedRows.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

using platform::UserDefaults;

namespace {

// Runs `body` as an account that file modes bind and gives back the lines it returned.
std::vector<std::string> linesAsOrdinaryUser(const std::function<std::vector<std::string>()>& body) {
    const auto out = testsupport::outputAsOrdinaryUser([&](int fd) {
        std::string text;
        for (const auto& line : body()) text += line + "\n";
        if (!platform::writeAll(fd, text)) ::_exit(98);
    });
    return out ? testsupport::linesOf(*out) : std::vector<std::string>{"the child failed"};
}

// The folder entries' names, sorted.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::resetAll(); }
    void TearDown() override { UserDefaults::resetAll(); }
    std::string storeFile() const { return temp.path() + "/chess/standard.json"; }
    // An empty settings folder, made afresh, that is the own of the account of linesAsOrdinaryUser
    // (the settings are written only into a folder of this user's own).
    void makeSharedSettingsFolder() const {
        namespace fs = std::filesystem;
        fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::others_exec);
        // A row may have left it read-only; the removal gives this user's rights back first.
        testsupport::removeTree(temp.path() + "/chess");
        makeOrdinaryUsersFolder(temp.path() + "/chess");
    }
    // A folder of the account of linesAsOrdinaryUser, for it alone to write into.
    static void makeOrdinaryUsersFolder(const std::string& path) {
        ASSERT_TRUE(std::filesystem::create_directories(path));
        if (testsupport::ordinaryUserIsAnotherAccount()) {
            ASSERT_EQ(::chown(path.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
        }
    }

    TempFolder temp;
    ScopedEnv configHome{"XDG_CONFIG_HOME", temp.path()};
};

TEST_F(UserDefaultsTest, TypedValuesSurviveAReopenAndAbsentStaysApartFromZero) {
    auto defaults = UserDefaults::standard();
    defaults->setInteger(0, "zero");
    defaults->setInteger(-3, "board_preference");
    defaults->setBool(false, "sounds_preference");
    defaults->setDouble(12.5, "duration");
    defaults->setString("", "current_gcenter_player");
    ASSERT_TRUE(defaults->synchronize());

    UserDefaults::resetAll();
    auto again = UserDefaults::standard();
    EXPECT_NE(again.get(), defaults.get());
    EXPECT_EQ(again->integerValue("zero"), 0);
    EXPECT_EQ(again->integerValue("board_preference"), -3);
    EXPECT_EQ(again->boolValue("sounds_preference"), false);
    EXPECT_DOUBLE_EQ(again->doubleForKey("duration"), 12.5);
    EXPECT_EQ(again->stringForKey("current_gcenter_player"), "");

    EXPECT_FALSE(again->integerValue("absent").has_value());
    EXPECT_FALSE(again->boolValue("absent").has_value());
    EXPECT_FALSE(again->stringForKey("absent").has_value());
    EXPECT_EQ(again->integerForKey("absent"), 0);
    EXPECT_FALSE(again->boolForKey("absent"));

    again->removeObjectForKey("zero");
    ASSERT_TRUE(again->synchronize());
    UserDefaults::resetAll();
    EXPECT_FALSE(UserDefaults::standard()->contains("zero"));
}

TEST_F(UserDefaultsTest, NumbersAndBooleansReadAcrossTypesLikeThePlatform) {
    auto defaults = UserDefaults::standard();
    defaults->setBool(true, "flag");
    defaults->setInteger(2, "count");
    defaults->setString("7", "text");
    EXPECT_EQ(defaults->integerForKey("flag"), 1);
    EXPECT_TRUE(defaults->boolForKey("count"));
    EXPECT_EQ(defaults->integerValue("text"), std::nullopt);
    EXPECT_EQ(defaults->stringForKey("count"), std::nullopt);
    // Fractions are cut; a number no integer can hold is no integer at all.
    const struct {
        double stored;
        std::optional<int64_t> read;
    } rows[] = {{2.9, 2}, {-2.9, -2}, {1e18, 1000000000000000000}, {1e300, std::nullopt}, {-1e308, std::nullopt}};
    for (const auto& row : rows) {
        defaults->setDouble(row.stored, "level");
        EXPECT_EQ(defaults->integerValue("level"), row.read) << row.stored;
    }
}

TEST_F(UserDefaultsTest, UnsavedValuesAreNotOnDiskAndWritesLeaveNoTemporaryFile) {
    auto defaults = UserDefaults::standard();
    defaults->setInteger(5, "DesignMode");
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_TRUE(std::filesystem::exists(storeFile()));
    for (const auto& entry : std::filesystem::directory_iterator(temp.path() + "/chess")) {
        EXPECT_EQ(entry.path().filename(), "standard.json");
    }
}

// Without a settings folder (no home folder) the values live for this run only; no file is
// read or written anywhere.
TEST_F(UserDefaultsTest, AStoreWithoutAFileKeepsItsValuesInMemory) {
    UserDefaults defaults("");
    EXPECT_FALSE(defaults.contains("DesignMode"));
    defaults.setInteger(4, "DesignMode");
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(defaults.integerValue("DesignMode"), 4);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST_F(UserDefaultsTest, StandardAndNamedStoresAreSeparateFiles) {
    UserDefaults::standard()->setInteger(1, "key");
    UserDefaults::suite("group.chess")->setInteger(2, "key");
    UserDefaults::suite("../escape")->setInteger(3, "key");
    ASSERT_TRUE(UserDefaults::standard()->synchronize());
    ASSERT_TRUE(UserDefaults::suite("group.chess")->synchronize());
    ASSERT_TRUE(UserDefaults::suite("../escape")->synchronize());
    UserDefaults::resetAll();
    EXPECT_EQ(UserDefaults::standard()->integerForKey("key"), 1);
    EXPECT_EQ(UserDefaults::suite("group.chess")->integerForKey("key"), 2);
    EXPECT_EQ(UserDefaults::suite("../escape")->integerForKey("key"), 3);
    // A suite name never leads out of the settings folder.
    for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
        EXPECT_EQ(entry.path().filename(), "chess");
    }
}

TEST_F(UserDefaultsTest, ADamagedFileIsKeptAsideAndReadAsEmpty) {
    const std::string damaged[] = {"{\"DesignMode\": 1", "[1, 2, 3]", std::string("\0\1garbage", 9), ""};
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes);
        testsupport::removeTree(temp.path() + "/chess");
        ASSERT_TRUE(platform::Folders::ensureDirectory(temp.path() + "/chess"));
        temp.write("chess/standard.json", bytes);
        UserDefaults::resetAll();

        platform::LogCapture log;
        auto defaults = UserDefaults::standard();
        EXPECT_FALSE(defaults->contains("DesignMode"));
        EXPECT_TRUE(log.contains("is damaged"));

        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path() + "/chess")) {
            if (entry.path().filename().string().starts_with("standard.json.damaged-")) {
                ++aside;
                EXPECT_EQ(temp.read("chess/" + entry.path().filename().string()), bytes);
            }
        }
        EXPECT_EQ(aside, 1);

        defaults->setInteger(2, "DesignMode");
        ASSERT_TRUE(defaults->synchronize());
        UserDefaults::resetAll();
        EXPECT_EQ(UserDefaults::standard()->integerForKey("DesignMode"), 2);
    }
}

// One value beyond what the readers hold is one absent value: the file is neither set aside nor
// read as empty, and a number bigger than a 64-bit integer never wraps round.
TEST_F(UserDefaultsTest, ValuesBeyondTheirTypeReadAsAbsentAndTheRestIsKept) {
    ASSERT_TRUE(platform::Folders::ensureDirectory(temp.path() + "/chess"));
    temp.write("chess/standard.json",
               R"({"DesignMode": 1e400, "low": -1E+400, "board_preference": 4294967295, "wide": 18446744073709551615,)"
               R"( "list": [1e400, 2], "text": "1e400", "keep": 3})");
    platform::LogCapture log;
    auto defaults = UserDefaults::standard();
    EXPECT_FALSE(log.contains("damaged"));
    EXPECT_EQ(defaults->integerValue("keep"), 3);
    EXPECT_EQ(defaults->stringForKey("text"), "1e400");
    const struct {
        const char* key;
        std::optional<int64_t> integer;
        std::optional<int> narrow;
    } rows[] = {
        {"DesignMode", std::nullopt, std::nullopt},
        {"low", std::nullopt, std::nullopt},
        {"board_preference", 4294967295, std::nullopt},
        {"wide", std::nullopt, std::nullopt},
        {"keep", 3, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(defaults->integerValue(row.key), row.integer);
        EXPECT_EQ(defaults->intValue(row.key), row.narrow);
    }
    EXPECT_FALSE(defaults->contains("DesignMode"));
    EXPECT_FALSE(defaults->doubleValue("low").has_value());
    for (const auto& entry : std::filesystem::directory_iterator(temp.path() + "/chess")) {
        EXPECT_EQ(entry.path().filename(), "standard.json");
    }
}

// A FIFO would hold the start until someone writes into it; a folder cannot be read. Whatever is
// at the settings path that is not a regular file reads as empty at once, with one line, and is
// still there after the store is written; a link to a regular file is read as usual.
TEST_F(UserDefaultsTest, APathThatIsNoRegularFileReadsAsEmptyAndIsLeftAlone) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        std::function<void(const std::string& path)> make;
        fs::file_type left;
        bool read;
    } rows[] = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo, false},
        {"folder", [](const std::string& p) { ASSERT_TRUE(fs::create_directory(p)); }, fs::file_type::directory, false},
        {"link to a FIFO",
         [](const std::string& p) {
             ASSERT_EQ(::mkfifo((p + ".fifo").c_str(), 0600), 0);
             fs::create_symlink(p + ".fifo", p);
         },
         fs::file_type::fifo, false},
        {"link to a file",
         [this](const std::string& p) {
             temp.write("elsewhere.json", R"({"DesignMode": 1})");
             fs::create_symlink(temp.path() + "/elsewhere.json", p);
         },
         fs::file_type::regular, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::removeTree(temp.path() + "/chess");
        fs::remove(temp.path() + "/elsewhere.json");
        ASSERT_TRUE(platform::Folders::ensureDirectory(temp.path() + "/chess"));
        row.make(storeFile());
        UserDefaults::resetAll();

        platform::LogCapture log;
        auto defaults = UserDefaults::standard();
        EXPECT_EQ(defaults->integerValue("DesignMode"), row.read ? std::optional<int64_t>(1) : std::nullopt);
        defaults->setInteger(2, "DesignMode");
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(fs::status(storeFile()).type(), row.left);
        EXPECT_EQ(log.lines().size(), row.read ? 0u : 1u);
        EXPECT_FALSE(log.contains("damaged"));
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.path() + "/chess")) ++entries;
        EXPECT_EQ(entries, row.name == std::string("link to a FIFO") ? 2u : 1u);
        EXPECT_EQ(defaults->integerValue("DesignMode"), 2);
    }
}

TEST(UserDefaultsParse, TakesObjectsNestedAtMostOneLevelBelowTheTop) {
    const struct {
        std::string text;
        bool accepted;
    } rows[] = {
        {R"({"DesignMode": 1, "name": "x"})", true},
        {R"({"list": [1, 2, "three"], "table": {"k": true}})", true},
        {R"({"list": [[1]]})", false},
        {R"({"table": {"inner": {}}})", false},
        {R"({"table": {"inner": []}})", false},
        {"{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}", false},
        {"[]", false},
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 40));
        EXPECT_EQ(UserDefaults::parse(row.text).has_value(), row.accepted);
    }
}

TEST_F(UserDefaultsTest, TemporaryFilesOfGoneWritersAreRemovedAndRunningOnesKept) {
    pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);  // its pid now belongs to no process

    ASSERT_TRUE(platform::Folders::ensureDirectory(temp.path() + "/chess"));
    const std::string gone = "chess/standard.json.tmp-" + std::to_string(child) + "-0";
    const std::string running = "chess/standard.json.tmp-" + std::to_string(getpid()) + "-7";
    const std::string other = "chess/other.json.tmp-" + std::to_string(child) + "-0";
    const std::string shared = "chess/standard.json.tmp";  // where a crashed earlier version wrote
    temp.write(gone, "");
    temp.write(running, "{}");
    temp.write(other, "");
    temp.write(shared, "");
    // A run that writes nothing (a headless screenshot) leaves them.
    platform::Folders::setSettingsWritable(false);
    UserDefaults::standard();
    platform::Folders::setSettingsWritable(true);
    EXPECT_TRUE(std::filesystem::exists(temp.file(gone)));
    EXPECT_TRUE(std::filesystem::exists(temp.file(shared)));

    UserDefaults::resetAll();
    UserDefaults::standard();
    EXPECT_FALSE(std::filesystem::exists(temp.file(gone)));
    EXPECT_FALSE(std::filesystem::exists(temp.file(shared)));
    EXPECT_TRUE(std::filesystem::exists(temp.file(running)));
    EXPECT_TRUE(std::filesystem::exists(temp.file(other)));
}

TEST_F(UserDefaultsTest, AFailedWriteKeepsTheValuesForTheNextTry) {
    // A file where the settings folder should be: nothing can be written until it goes.
    temp.write("chess", "not a folder");
    auto defaults = UserDefaults::standard();
    defaults->setInteger(4, "RatingsController_RatingsStatus");
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(defaults->integerForKey("RatingsController_RatingsStatus"), 4);

    std::filesystem::remove(temp.file("chess"));
    EXPECT_TRUE(defaults->synchronize());
    UserDefaults::resetAll();
    EXPECT_EQ(UserDefaults::standard()->integerForKey("RatingsController_RatingsStatus"), 4);
}

// A file that is there but cannot be read may hold the user's settings: it is never replaced.
// The run keeps its settings in memory and says so once, naming the file.
TEST_F(UserDefaultsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    namespace fs = std::filesystem;
    const std::string folder = temp.path() + "/chess";
    const std::string original = R"({"DesignMode": 1})";
    const struct {
        const char* name;
        std::function<void()> make;
    } rows[] = {
        {"no permission to read",
         [&] {
             temp.write("chess/standard.json", original);
             fs::permissions(storeFile(), fs::perms::none);
         }},
        {"a loop of links",
         [&] {
             fs::create_symlink("loop.json", storeFile());
             fs::create_symlink("standard.json", folder + "/loop.json");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        makeSharedSettingsFolder();
        row.make();
        const auto before = entriesOf(folder);

        const auto lines = linesAsOrdinaryUser([&] {
            platform::LogCapture log;
            UserDefaults defaults(storeFile());
            std::vector<std::string> out {defaults.contains("DesignMode") ? "read" : "not read"};
            for (int value : {2, 3}) {
                defaults.setInteger(value, "DesignMode");
                out.push_back(defaults.synchronize() && defaults.integerValue("DesignMode") == value ? "kept" : "lost");
            }
            for (const auto& line : log.lines()) out.push_back(line);
            return out;
        });
        ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0], "not read");
        EXPECT_EQ(lines[1], "kept");
        EXPECT_EQ(lines[2], "kept");
        EXPECT_NE(lines[3].find("Settings file " + storeFile() + " cannot be read ("), std::string::npos) << lines[3];
        EXPECT_NE(lines[3].find("left as it is"), std::string::npos) << lines[3];
        EXPECT_NE(lines[3].find("changes to the settings are not saved this run"), std::string::npos) << lines[3];

        EXPECT_EQ(entriesOf(folder), before);
        if (fs::is_symlink(storeFile())) {
            EXPECT_EQ(fs::read_symlink(storeFile()), "loop.json");
        } else {
            fs::permissions(storeFile(), fs::perms::owner_read);
            EXPECT_EQ(temp.read("chess/standard.json"), original);
        }
    }
}

// Settings kept in a repository of dotfiles are links into it: a save writes the file the link
// names, in that file's own folder, and the link stays a link. A link to no file yet is the
// place where the file is made. A damaged file behind the link is copied aside beside the link,
// and the next save, whether or not anything changed, writes the defaults through the link.
// What else is in the folder the link names is the user's, whatever its name.
TEST_F(UserDefaultsTest, ALinkStaysALinkAndTheFileItNamesIsWritten) {
    namespace fs = std::filesystem;
    const std::string dotfiles = temp.path() + "/dotfiles";
    const char* good = R"({"DesignMode": 1})";
    const struct {
        const char* name;
        const char* link;    // the text of the link at the settings path
        const char* middle;  // when set, the link names temp/middle.json, a link with this text
        const char* target;  // the file finally written, below temp
        const char* text;    // what that file holds at the start; none when it is not there
        const char* users = nullptr;  // when set, a file of the user's own beside that one, below temp
    } rows[] = {
        {"relative link to a file", "../dotfiles/chess.json", nullptr, "dotfiles/chess.json", good},
        {"link to a file beside the user's own .tmp", "../dotfiles/standard.json", nullptr, "dotfiles/standard.json",
         good, "dotfiles/standard.json.tmp"},
        {"link to a link to a file", "../middle.json", "dotfiles/chess.json", "dotfiles/chess.json", good},
        {"dangling link", "../dotfiles/chess.json", nullptr, "dotfiles/chess.json", nullptr},
        {"dangling link into a folder not made yet", "../dotfiles/new/chess.json", nullptr, "dotfiles/new/chess.json",
         nullptr},
        {"relative link to a damaged file", "../dotfiles/chess.json", nullptr, "dotfiles/chess.json",
         "{\"DesignMode\": "},
        {"link to a link to a damaged file", "../middle.json", "dotfiles/chess.json", "dotfiles/chess.json", "[1, 2, 3]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const bool damaged = row.text && !UserDefaults::parse(row.text);
        testsupport::removeTree(temp.path() + "/chess");
        testsupport::removeTree(dotfiles);
        fs::remove(temp.path() + "/middle.json");
        ASSERT_TRUE(fs::create_directories(temp.path() + "/chess"));
        ASSERT_TRUE(fs::create_directories(dotfiles));
        if (row.text) temp.write(row.target, row.text);
        if (row.users) temp.write(row.users, "the user's own");
        fs::create_symlink(row.link, storeFile());
        if (row.middle) fs::create_symlink(row.middle, temp.path() + "/middle.json");
        UserDefaults::resetAll();

        platform::LogCapture log;
        auto defaults = UserDefaults::standard();
        EXPECT_EQ(defaults->integerValue("DesignMode"),
                  row.text && !damaged ? std::optional<int64_t>(1) : std::nullopt);
        if (row.users) {
            EXPECT_TRUE(fs::exists(temp.file(row.users))) << "after the load";
        }
        std::vector<std::string> aside;
        for (const auto& name : entriesOf(temp.path() + "/chess")) {
            if (name.starts_with("standard.json.damaged-")) aside.push_back(name);
        }
        if (damaged) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(temp.read("chess/" + aside[0]), row.text);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0], "Settings file " + storeFile() + " (a link to " + fs::weakly_canonical(temp.file(row.target)).string() +
                                          ") is damaged; a copy is kept as " + temp.path() + "/chess/" + aside[0] +
                                          " and the settings start from their defaults");
            // The first save mends the file the link names, before any setting changes.
            ASSERT_TRUE(fs::is_symlink(storeFile()));
            EXPECT_TRUE(defaults->synchronize());
            EXPECT_EQ(UserDefaults::parse(temp.read(row.target)), nlohmann::json::object());
        } else {
            EXPECT_TRUE(aside.empty());
            EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
        }
        defaults->setInteger(2, "DesignMode");
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(log.lines().size(), damaged ? 1u : 0u) << ::testing::PrintToString(log.lines());

        ASSERT_TRUE(fs::is_symlink(storeFile()));
        EXPECT_EQ(fs::read_symlink(storeFile()), row.link);
        if (row.middle) {
            EXPECT_EQ(fs::read_symlink(temp.path() + "/middle.json"), row.middle);
        }
        const auto written = UserDefaults::parse(temp.read(row.target));
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(written->value("DesignMode", 0), 2);
        // The temporary file went where the file is: nothing else is left in either folder.
        aside.insert(aside.begin(), "standard.json");
        EXPECT_EQ(entriesOf(temp.path() + "/chess"), aside);
        std::vector<std::string> besideTarget {fs::path(row.target).filename()};
        if (row.users) {
            besideTarget.push_back(fs::path(row.users).filename());
            EXPECT_EQ(temp.read(row.users), "the user's own");
        }
        EXPECT_EQ(entriesOf(fs::path(temp.file(row.target)).parent_path()), besideTarget);

        UserDefaults::resetAll();
        EXPECT_EQ(UserDefaults::standard()->integerValue("DesignMode"), 2);
    }
}

// Settings are a few hundred bytes. A file over the bound is neither read nor copied aside: it
// stays as it is, with one line naming it, its size and the bound, the settings start from their
// defaults and no save of this run writes it, whether it is at the path or behind a link. The
// bound holds for what is read too, not only for the size the file gives (a file of the kernel's
// says 0 bytes and holds megabytes). The files over the bound are holes, so the test writes next
// to nothing.
TEST_F(UserDefaultsTest, AFileOverTheBoundIsNeitherReadNorCopiedNorWritten) {
    namespace fs = std::filesystem;
    constexpr uintmax_t bound = UserDefaults::kMaxFileBytes;
    const std::string start = R"({"DesignMode": 1})";
    const struct {
        const char* name;
        const char* target;  // the file behind the settings path, below temp unless absolute
        bool linked;
        uintmax_t size;  // the file's size: holes, or padded JSON where it is read; 0 for the system's
        bool read;
    } rows[] = {
        {"a file over the bound", "chess/standard.json", false, bound + 1, false},
        {"a link to a file over the bound", "dotfiles/chess.json", true, 300'000'000, false},
        {"a file exactly at the bound", "chess/standard.json", false, bound, true},
        // Last, as the test ends here on a system that does not show the file.
        {"a link to a file longer than its size says", "/proc/kallsyms", true, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::removeTree(temp.path() + "/chess");
        testsupport::removeTree(temp.path() + "/dotfiles");
        ASSERT_TRUE(fs::create_directories(temp.path() + "/chess"));
        ASSERT_TRUE(fs::create_directories(temp.path() + "/dotfiles"));
        const std::string target = row.target[0] == '/' ? row.target : temp.file(row.target);
        if (row.size == 0) {
            std::error_code error;
            if (fs::file_size(target, error) != 0 || error) GTEST_SKIP() << target << " is not there";
        } else if (row.read) {
            temp.write(row.target, start + std::string(row.size - start.size(), ' '));
        } else {
            temp.write(row.target, "");
            fs::resize_file(target, row.size);
        }
        if (row.linked) fs::create_symlink(target, storeFile());
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        UserDefaults::resetAll();

        platform::LogCapture log;
        auto defaults = UserDefaults::standard();
        EXPECT_EQ(defaults->integerValue("DesignMode"), row.read ? std::optional<int64_t>(1) : std::nullopt);
        EXPECT_EQ(entriesOf(temp.path() + "/chess"), std::vector<std::string>{"standard.json"});
        defaults->setInteger(2, "DesignMode");
        EXPECT_TRUE(defaults->synchronize());
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        if (row.read) {
            EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
            EXPECT_EQ(UserDefaults::parse(temp.read(row.target)), nlohmann::json({{"DesignMode", 2}}));
            continue;
        }
        auto lines = log.lines();
        // The folder a link leads into is held to the settings folder's rule: /proc is root's, so
        // for anyone else it is said first that changes are not saved there.
        const std::string holder = fs::path(target).parent_path();
        struct stat held {};
        ASSERT_EQ(::stat(holder.c_str(), &held), 0);
        if (held.st_uid != ::geteuid() && !lines.empty()) {
            EXPECT_TRUE(lines[0].starts_with("Settings folder " + holder + " is not this user's own (it belongs to "))
                << lines[0];
            lines.erase(lines.begin());
        }
        EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(log.lines());
        const std::string line = lines.empty() ? "" : lines[0];
        EXPECT_TRUE(line.starts_with("Settings file " + storeFile() + " ")) << line;
        for (const auto& part :
             {std::to_string(bound) + " bytes", std::string("settings start from their defaults"),
              std::string("left as it is"), std::string("not saved this run")})
            EXPECT_NE(line.find(part), std::string::npos) << line;
        if (row.size > 0) {
            EXPECT_NE(line.find(std::to_string(row.size)), std::string::npos) << line;
        }
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(fs::is_symlink(storeFile()), row.linked);
        EXPECT_EQ(entriesOf(temp.path() + "/chess"), std::vector<std::string>{"standard.json"});
        EXPECT_EQ(entriesOf(temp.path() + "/dotfiles"),
                  row.target == std::string("dotfiles/chess.json") ? std::vector<std::string>{"chess.json"}
                                                                  : std::vector<std::string>{});
    }
}

// Each line about the settings names the file or folder, says what went wrong and what happens
// next, and is said once however often the settings are saved.
TEST_F(UserDefaultsTest, SettingsLinesNameTheFileAndSayWhatHappensNextOnce) {
    namespace fs = std::filesystem;
    const std::string folder = temp.path() + "/chess";
    const struct {
        const char* name;
        std::function<void()> make;
        std::vector<std::string> said;
    } rows[] = {
        {"damaged",
         [&] { temp.write("chess/standard.json", "{\"DesignMode\": "); },
         {"Settings file " + storeFile() + " is damaged; it is kept as " + storeFile() + ".damaged-",
          "the settings start from their defaults"}},
        {"damaged behind a link, with no room for a copy beside the link",
         [&] {
             makeOrdinaryUsersFolder(temp.path() + "/dotfiles");
             temp.write("dotfiles/chess.json", "{\"DesignMode\": ");
             fs::create_symlink("../dotfiles/chess.json", storeFile());
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
         },
         {"Settings file " + storeFile() + " (a link to " + temp.path() + "/dotfiles/chess.json) is damaged; no copy "
          "of it can be made (Permission denied), so it is left as it is",
          "changes to the settings are not saved this run"}},
        {"not a regular file",
         [&] { ASSERT_EQ(::mkfifo(storeFile().c_str(), 0666), 0); },
         {"Settings file " + storeFile() + " is not a regular file (a FIFO); it is left as it is",
          "changes to the settings are not saved this run"}},
        {"folder cannot be made",
         [&] {
             fs::remove(folder);
             temp.write("chess", "a file where the settings folder belongs");
         },
         {"Settings folder " + folder + " cannot be created (", "the settings stay in memory",
          "the next save tries again"}},
        {"file cannot be written",
         [&] {
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
         },
         {"Settings file " + storeFile() + " cannot be written (Permission denied)", "the settings stay in memory",
          "the next save tries again"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        makeSharedSettingsFolder();
        row.make();

        const auto lines = linesAsOrdinaryUser([&] {
            platform::LogCapture log;
            UserDefaults defaults(storeFile());
            for (int value : {2, 3, 4}) {
                defaults.setInteger(value, "DesignMode");
                defaults.synchronize();
            }
            return log.lines();
        });
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        for (const auto& part : row.said) EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
    }
}

// Another user who can write into the settings folder, or into a folder on its path, can plant a
// link there to a private file of this user's, or put a folder of theirs in its place while the
// game runs. The settings are read from such a folder but never written, and one line names the
// folder and why; nothing is copied or moved aside in it. The folder a settings link leads into is
// where a save writes, so it is held to the same rule.
TEST_F(UserDefaultsTest, ASettingsFolderThatIsNotThisUsersOwnIsReadButNotWritten) {
    namespace fs = std::filesystem;
    const bool root = ::geteuid() == 0;
    const std::string secret = temp.path() + "/private/secret.json";
    // Another user's link at the settings path, to the private file.
    const auto plant = [&](const std::string& chess) {
        const std::string link = chess + "/standard.json";
        fs::create_symlink(secret, link);
        if (root) {
            EXPECT_EQ(::lchown(link.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0) << link;
        }
        return true;
    };
    const struct {
        const char* name;
        std::function<bool(const std::string& home)> make;  // fills XDG_CONFIG_HOME; false: no access lists here
        const char* refused;  // the folder the line names, below home; none where settings are written
        std::string why;
        const char* target = nullptr;  // the file behind the settings path, below home; else the private one
        std::string text = R"({"DesignMode": 1})";  // what it holds
        bool another = false;                         // gives the settings folder to another account
    } rows[] = {
        {"in a folder others can write, with another user's link",
         [&](const std::string& home) { return testsupport::setMode(home, 0777) && plant(home + "/chess"); },
         "chess", "other users can write into the folder "},
        {"in a folder others can write, with another user's link to what is no settings file",
         [&](const std::string& home) { return testsupport::setMode(home, 0777) && plant(home + "/chess"); },
         "chess", "other users can write into the folder ", nullptr, "the user's own private text"},
        {"another user's",
         [&](const std::string& home) {
             const std::string chess = home + "/chess";
             EXPECT_EQ(::chown(chess.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
             return plant(chess);
         },
         "chess", "it belongs to " + testsupport::otherUserName(), nullptr, R"({"DesignMode": 1})", true},
        {"with an access list letting another user write",
         [&](const std::string& home) {
             const std::string chess = home + "/chess";
             return testsupport::grantWriteTo(chess, testsupport::otherUid()) && plant(chess);
         },
         "chess", testsupport::otherUserName() + " can write into it"},
        {"with a link into a folder others can write",
         [&](const std::string& home) {
             fs::create_directory(home + "/shared");
             fs::create_symlink("../shared/chess.json", home + "/chess/standard.json");
             return testsupport::setMode(home + "/shared", 0777);
         },
         "shared", "other users can write into it", "shared/chess.json"},
        {"private", [](const std::string& home) { return testsupport::setMode(home + "/chess", 0700); },
         nullptr, "", "chess/standard.json"},
        {"in a sticky folder anyone may write",
         [](const std::string& home) { return testsupport::setMode(home, 01777); }, nullptr, "",
         "chess/standard.json"},
        {"with a link into a private folder",
         [](const std::string& home) {
             fs::create_directory(home + "/dotfiles");
             fs::create_symlink("../dotfiles/chess.json", home + "/chess/standard.json");
             return testsupport::setMode(home + "/dotfiles", 0700);
         },
         nullptr, "", "dotfiles/chess.json"},
    };
    int n = 0;
    testsupport::SkippedRows skipped;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.another && skipped.lacksAnotherAccount(row.name)) continue;
        const std::string home = temp.path() + "/home" + std::to_string(++n);
        const ScopedEnv configHome("XDG_CONFIG_HOME", home);
        testsupport::removeTree(temp.path() + "/private");
        ASSERT_TRUE(fs::create_directories(home + "/chess"));
        ASSERT_TRUE(fs::create_directories(temp.path() + "/private"));
        if (!row.make(home) && skipped.skip(row.name, testsupport::kNoAccessLists)) continue;
        const std::string target = row.target ? home + "/" + row.target : secret;
        Folder(fs::path(target).parent_path()).write(fs::path(target).filename(), row.text);
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        const auto entries = entriesOf(home + "/chess");
        UserDefaults::resetAll();

        platform::LogCapture log;
        auto defaults = UserDefaults::standard();
        const bool settings = UserDefaults::parse(row.text).has_value();
        EXPECT_EQ(defaults->integerValue("DesignMode"), settings ? std::optional<int64_t>(1) : std::nullopt);
        defaults->setInteger(2, "DesignMode");
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(defaults->integerValue("DesignMode"), 2);
        const std::string now = Folder(fs::path(target).parent_path()).read(fs::path(target).filename());
        if (!row.refused) {
            EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
            EXPECT_EQ(UserDefaults::parse(now), nlohmann::json({{"DesignMode", 2}}));
            continue;
        }
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(now, row.text);
        EXPECT_EQ(after.st_mode & 07777, 0600u);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(entriesOf(home + "/chess"), entries);  // nothing copied or moved aside there
        const auto lines = log.lines();
        EXPECT_EQ(lines.size(), settings ? 1u : 2u) << ::testing::PrintToString(lines);
        if (lines.size() != (settings ? 1u : 2u)) continue;
        const std::string folder = home + "/" + row.refused;
        const std::string& line = lines[0];
        EXPECT_TRUE(line.starts_with("Settings folder " + folder + " is not this user's own (")) << line;
        EXPECT_NE(line.find(row.why), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with("); the settings are read from it but changes are not saved")) << line;
        if (!settings) {
            EXPECT_EQ(lines[1], "Settings file " + home + "/chess/standard.json is damaged; it is left as it "
                                "is and the settings start from their defaults");
        }
    }
    skipped.report();
}

// What is written goes into the settings folder that was checked, through the descriptor opened
// then: a folder put at its path later (another folder, or a link to one) is not written.
TEST_F(UserDefaultsTest, TheSettingsAreWrittenIntoTheFolderThatWasChecked) {
    namespace fs = std::filesystem;
    const std::string folder = temp.file("chess"), moved = temp.file("moved"), other = temp.file("other");
    const struct {
        const char* name;
        std::function<void()> put;
    } rows[] = {
        {"another folder", [&] { fs::create_directory(folder); }},
        {"a link to another folder", [&] { fs::create_directory_symlink(other, folder); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& f : {folder, moved, other}) testsupport::removeTree(f);
        ASSERT_TRUE(fs::create_directories(folder));
        ASSERT_TRUE(fs::create_directories(other));
        temp.write("chess/standard.json", R"({"DesignMode": 1})");
        UserDefaults::resetAll();
        auto defaults = UserDefaults::standard();
        EXPECT_EQ(defaults->integerValue("DesignMode"), 1);

        fs::rename(folder, moved);
        row.put();
        defaults->setInteger(2, "DesignMode");
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(UserDefaults::parse(temp.read("moved/standard.json")), nlohmann::json({{"DesignMode", 2}}));
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{});
        EXPECT_EQ(entriesOf(other), std::vector<std::string>{});
    }
}

// A settings folder that is not there yet is made at the first save, for this user alone, and
// checked as one that was there: in a folder others can write, nothing is made or written.
TEST_F(UserDefaultsTest, ASettingsFolderMadeAtTheFirstSaveIsPrivateAndChecked) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        mode_t home;  // the mode of XDG_CONFIG_HOME
        bool written;
    } rows[] = {{"in a folder of this user's", 0755, true}, {"in a folder others can write", 0777, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::removeTree(temp.file("chess"));
        ASSERT_EQ(::chmod(temp.path().c_str(), row.home), 0);
        UserDefaults::resetAll();
        platform::LogCapture log;
        auto defaults = UserDefaults::standard();
        EXPECT_FALSE(fs::exists(temp.file("chess")));
        defaults->setInteger(2, "DesignMode");
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(fs::exists(storeFile()), row.written);
        if (row.written) {
            struct stat st {};
            ASSERT_EQ(::stat(temp.file("chess").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
            continue;
        }
        EXPECT_FALSE(fs::exists(temp.file("chess")));
        ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(log.lines()[0], "Settings folder " + temp.file("chess") + " is not this user's own (other users "
                                  "can write into the folder " + temp.path() + " above it); the settings are read "
                                  "from it but changes are not saved");
    }
}
