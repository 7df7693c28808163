#include "platform/data/Database.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/data/Statement.h"
#include "platform/data/Transaction.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/OwnedFd.h"
#include "tests/support/TempFolder.h"

using namespace platform;

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::open(temp.file("test.sqlite"), true);
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->execute("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, d REAL, s TEXT)"));
    }
    int64_t count() {
        auto s = db->prepare("SELECT count(*) FROM t");
        return s && s->step() == Statement::Step::Row ? s->int64At(0) : -1;
    }

    TempFolder temp;
    std::unique_ptr<Database> db;
};

TEST_F(DatabaseTest, BoundValuesRoundTripAndNeverBecomeSql) {
    auto insert = db->prepare("INSERT INTO t (n, d, s) VALUES (?1, ?2, ?3)");
    ASSERT_NE(insert, nullptr);
    const std::string hostile = "x'); DROP TABLE t; --";
    ASSERT_TRUE(insert->bind(1, int64_t{-7}) && insert->bind(2, 0.25) && insert->bind(3, hostile));
    ASSERT_TRUE(insert->run());
    insert->reset();
    ASSERT_TRUE(insert->bind(1, std::optional<int64_t>{}) && insert->bind(2, std::optional<double>{}) &&
                insert->bind(3, std::optional<std::string>{}));
    ASSERT_TRUE(insert->run());
    EXPECT_EQ(db->lastInsertRowId(), 2);

    auto select = db->prepare("SELECT n, d, s FROM t ORDER BY id");
    ASSERT_EQ(select->step(), Statement::Step::Row);
    EXPECT_EQ(select->int64At(0), -7);
    EXPECT_DOUBLE_EQ(select->doubleAt(1), 0.25);
    EXPECT_EQ(select->textAt(2), hostile);
    ASSERT_EQ(select->step(), Statement::Step::Row);
    EXPECT_EQ(select->optionalInt64At(0), std::nullopt);
    EXPECT_EQ(select->optionalDoubleAt(1), std::nullopt);
    EXPECT_EQ(select->optionalTextAt(2), std::nullopt);
    EXPECT_EQ(select->step(), Statement::Step::Done);
}

TEST_F(DatabaseTest, TransactionsCommitOrRollBackAsAWhole) {
    {
        Transaction tx(*db);
        ASSERT_TRUE(tx.active());
        ASSERT_TRUE(db->execute("INSERT INTO t (n) VALUES (1)"));
        ASSERT_TRUE(db->execute("INSERT INTO t (n) VALUES (2)"));
        // Leaving the scope without commit rolls both back.
    }
    EXPECT_EQ(count(), 0);
    {
        Transaction tx(*db);
        ASSERT_TRUE(db->execute("INSERT INTO t (n) VALUES (3)"));
        EXPECT_TRUE(tx.commit());
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(DatabaseTest, SchemaQueriesAndErrors) {
    EXPECT_EQ(db->userVersion(), 0);
    EXPECT_TRUE(db->setUserVersion(3));
    EXPECT_EQ(db->userVersion(), 3);
    EXPECT_TRUE(db->hasColumn("t", "s"));
    EXPECT_FALSE(db->hasColumn("t", "missing"));
    EXPECT_TRUE(db->isIntact());
    EXPECT_EQ(db->prepare("SELEKT nonsense"), nullptr);
    EXPECT_FALSE(db->lastError().empty());
}

TEST(DatabaseOpen, FailsCleanlyWhereNoFileCanBe) {
    TempFolder temp;
    std::string error;
    EXPECT_EQ(Database::open(temp.file("missing.sqlite"), false, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Database::open(temp.file("no/folder/x.sqlite"), true), nullptr);

    temp.write("garbage.sqlite", std::string(4096, 'g'));
    auto db = Database::open(temp.file("garbage.sqlite"), true);
    // SQLite opens lazily; the damage shows at the first read.
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->isIntact());
}

// A store opened through its folder's descriptor stays in that folder with its journal, whatever
// the folder's path leads to later: SQLite must not turn the name into the path it reads then.
TEST(DatabaseOpen, AStoreOpenedThroughItsFoldersDescriptorStaysInThatFolder) {
    namespace fs = std::filesystem;
    TempFolder temp;
    const std::string folder = temp.file("data"), moved = temp.file("moved");
    fs::create_directories(folder);
    const OwnedFd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dir);
    auto db = Database::open(Folders::throughDescriptor(dir.get(), "store.sqlite"), true);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->execute("CREATE TABLE t (n INTEGER)"));
    fs::rename(folder, moved);
    fs::create_directories(folder);
    ASSERT_TRUE(db->begin());
    ASSERT_TRUE(db->execute("INSERT INTO t VALUES (1)"));
    EXPECT_TRUE(fs::exists(moved + "/store.sqlite-journal"));
    EXPECT_TRUE(fs::is_empty(folder));
    ASSERT_TRUE(db->commit());
    EXPECT_TRUE(fs::is_empty(folder));
    db.reset();
    auto reopened = Database::open(moved + "/store.sqlite", false);
    ASSERT_NE(reopened, nullptr);
    auto count = reopened->prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(count && count->step() == Statement::Step::Row);
    EXPECT_EQ(count->int64At(0), 1);
}

// A store whose name in its folder is a link is the file the link leads to, as any name SQLite
// opens is, with its journal beside that file: a link within the folder, or to a path elsewhere.
TEST(DatabaseOpen, AStoreThatIsALinkOpenedThroughItsFoldersDescriptorIsTheFileItLeadsTo) {
    namespace fs = std::filesystem;
    for (bool absolute : {false, true}) {
        SCOPED_TRACE(absolute ? "a link to an absolute path" : "a link within the folder");
        TempFolder temp;
        const std::string folder = temp.file("data"), target = folder + "/kept/real.sqlite";
        fs::create_directories(folder + "/kept");
        fs::create_symlink(absolute ? target : "kept/real.sqlite", folder + "/store.sqlite");
        const OwnedFd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(dir);
        std::string error;
        auto db = Database::open(Folders::throughDescriptor(dir.get(), "store.sqlite"), true, &error);
        ASSERT_NE(db, nullptr) << error;
        ASSERT_TRUE(db->execute("CREATE TABLE t (n INTEGER)"));
        ASSERT_TRUE(db->begin());
        ASSERT_TRUE(db->execute("INSERT INTO t VALUES (1)"));
        EXPECT_TRUE(fs::exists(target + "-journal"));
        ASSERT_TRUE(db->commit());
        db.reset();
        EXPECT_TRUE(fs::is_symlink(folder + "/store.sqlite"));
        auto reopened = Database::open(target, false);
        ASSERT_NE(reopened, nullptr);
        auto count = reopened->prepare("SELECT count(*) FROM t");
        ASSERT_TRUE(count && count->step() == Statement::Step::Row);
        EXPECT_EQ(count->int64At(0), 1);
    }
}
