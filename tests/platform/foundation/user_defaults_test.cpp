#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using platform::UserDefaults;

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::resetAll(); }
    void TearDown() override { UserDefaults::resetAll(); }
    std::string storeFile() const { return temp.path() + "/chess/standard.json"; }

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
        std::filesystem::remove_all(temp.path() + "/chess");
        ASSERT_TRUE(platform::Folders::ensureDirectory(temp.path() + "/chess"));
        temp.write("chess/standard.json", bytes);
        UserDefaults::resetAll();

        platform::LogCapture log;
        auto defaults = UserDefaults::standard();
        EXPECT_FALSE(defaults->contains("DesignMode"));
        EXPECT_TRUE(log.contains("User defaults file damaged"));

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
    EXPECT_FALSE(log.contains("User defaults file damaged"));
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
        fs::remove_all(temp.path() + "/chess");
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
