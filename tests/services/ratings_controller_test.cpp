#include "services/RatingsController.h"

#include <limits>

#include "services/AppVersion.h"
#include "services/DefaultsKeys.h"
#include "tests/services/ServicesFixture.h"

class RatingsControllerTest : public ServicesFixture {
protected:
    // What the game screen does after a win against the computer: count it and decide whether
    // to ask for a rating.
    bool winAgainstComputer() {
        int64_t status = RatingsController::getRatingsStatus();
        const int64_t wins = RatingsController::countEvent("Win");
        return (status == RatingsStatusNotAsked && wins >= 2) || (status == RatingsStatusRemindLater && wins >= 7);
    }
};

TEST_F(RatingsControllerTest, AFreshInstallationHasNotBeenAskedAndCountsNothing) {
    EXPECT_EQ(RatingsController::getRatingsStatus(), RatingsStatusNotAsked);
    EXPECT_EQ(RatingsController::getCountForEvent("Win"), 0);
    auto defaults = AppVersion::userDefaults();
    defaults->setInteger(0, defaults_keys::kRatingsStatus);
    EXPECT_EQ(RatingsController::getRatingsStatus(), RatingsStatusNotAsked);
}

// A count at the largest it can hold stays there instead of overflowing.
TEST_F(RatingsControllerTest, TheWinCountSaturates) {
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    RatingsController::setCount(kMost - 1, "Win");
    EXPECT_EQ(RatingsController::countEvent("Win"), kMost - 1);
    EXPECT_EQ(RatingsController::countEvent("Win"), kMost);
    EXPECT_EQ(RatingsController::getCountForEvent("Win"), kMost);
}

TEST_F(RatingsControllerTest, ThePromptComesAtTheThirdWinAndAtTheEighthAfterRemindLater) {
    EXPECT_FALSE(winAgainstComputer());
    EXPECT_FALSE(winAgainstComputer());
    EXPECT_TRUE(winAgainstComputer());
    EXPECT_EQ(RatingsController::getCountForEvent("Win"), 3);

    // "Remind me later": status 2, count back to 0.
    RatingsController::setRatingsStatus(RatingsStatusRemindLater);
    RatingsController::setCount(0, "Win");
    for (int win = 1; win <= 7; ++win) EXPECT_FALSE(winAgainstComputer()) << win;
    EXPECT_TRUE(winAgainstComputer());

    // Rated or never: counting goes on, asking stops, across launches.
    RatingsController::setRatingsStatus(RatingsStatusNever);
    platform::UserDefaults::resetAll();
    for (int win = 0; win < 10; ++win) EXPECT_FALSE(winAgainstComputer());
    EXPECT_EQ(RatingsController::getRatingsStatus(), RatingsStatusNever);
    EXPECT_EQ(RatingsController::getCountForEvent("Win"), 18);
    EXPECT_EQ(RatingsController::getCountForEvent("Lost"), 0);
}
