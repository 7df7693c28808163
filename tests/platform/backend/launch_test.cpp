// What a window run does with the data folder's lock before it opens anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/ApplicationMain.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Log.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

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
    EXPECT_NE(log.lines()[0].find("cannot be created; the game runs without saving"), std::string::npos);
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

}  // namespace
