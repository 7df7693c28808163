// Two writers of one settings file (two copies of the game sharing a config folder) and a reader
// that looks at the file all the while.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempFolder.h"

using platform::UserDefaults;

// Two threads each open their own UserDefaults on one file and save 150 integers under separate
// keys, while a third thread rereads the raw file and checks each copy with UserDefaults::parse.
// The test then expects no failed synchronize, no unparsable copy, at least one read, and one
// writer's last value in the file.
TEST(UserDefaultsWriters, TwoWritersOfOneFileNeverPublishAnEmptyOrInvalidFile) {
    TempFolder temp;
    const std::string path = temp.file("standard.json");
    constexpr int kWrites = 150;
    // Each writer counts this down when done, which tells the reader when to stop.
    std::atomic<int> writersLeft {2};
    std::atomic<int> failedWrites {0};

    auto writer = [&](const std::string& key) {
        UserDefaults store(path);
        for (int i = 0; i < kWrites; ++i) {
            store.setInteger(i, key);
            if (!store.synchronize()) ++failedWrites;
        }
        --writersLeft;
    };
    std::vector<std::string> bad;
    int reads = 0;
    std::thread reader([&] {
        // The reads == 0 check makes the reader read at least once, even if both writers finish
        // first.
        while (writersLeft > 0 || reads == 0) {
            std::ifstream in(path, std::ios::binary);
            if (!in) continue;  // before the first write
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            ++reads;
            // Only the first five bad texts are kept, for the failure message.
            if (!UserDefaults::parse(text) && bad.size() < 5) bad.push_back(text);
        }
    });
    std::thread first(writer, "first");
    std::thread second(writer, "second");
    first.join();
    second.join();
    reader.join();

    EXPECT_EQ(failedWrites, 0);
    EXPECT_TRUE(bad.empty()) << "read " << bad.size() << " bad files, first: '" << bad.front() << "'";
    EXPECT_GT(reads, 0);
    UserDefaults last(path);
    // Either key may hold 149 (kWrites - 1), since the test does not fix which writer saves last.
    EXPECT_TRUE(last.integerValue("first") == kWrites - 1 || last.integerValue("second") == kWrites - 1);
}
