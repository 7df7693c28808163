// The rating prompt and the surrender dialog: layout and what each answer does.
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "dialogs/RatingsDialog.h"
#include "dialogs/SurrenderDialog.h"
#include "platform/foundation/URLOpener.h"
#include "services/AppVersion.h"
#include "services/RatingsController.h"

using namespace platform;

namespace {

// The screen of a two-device game, which hears the surrender dialog's choices.
class RemoteGameScreen : public FakeScreen {
public:
    void surrenderTapped() override { calls.push_back("surrenderTapped"); }
    void proposeDrawTapped() override { calls.push_back("proposeDrawTapped"); }
};

class AnswersTest : public UrlRecordingFixture {
protected:
    RemoteGameScreen remote_;
};

TEST_F(AnswersTest, RatingPromptLayout) {
    auto d = flipIn(std::make_shared<RatingsDialog>(&screen_));
    EXPECT_EQ(d->gameViewController(), &screen_);
    EXPECT_TRUE(nearlyEqual(d->frame(), Rect(0, 85, 320, 310)));
    EXPECT_TRUE(nearlyEqual(d->textLabel()->frame(), Rect(25, 25, 270, 165)));
    EXPECT_TRUE(nearlyEqual(d->yesButton()->frame(), Rect(70, 190, 180, 24)));
    EXPECT_TRUE(nearlyEqual(d->neverButton()->frame(), Rect(70, 220, 180, 24)));
    EXPECT_TRUE(nearlyEqual(d->noButton()->frame(), Rect(70, 250, 180, 24)));
    EXPECT_EQ(d->textLabel()->text(), Bundle::localizedString("Rate text"));
    EXPECT_EQ(d->textLabel()->numberOfLines(), 0);
    EXPECT_EQ(d->textLabel()->font()->pointSize(), 20);
    EXPECT_EQ(d->yesButton()->label()->text(), "Yes, rate it!");
    EXPECT_EQ(d->yesButton()->label()->font()->pointSize(), 18);
    d->killDialog();

    useDevice("tablet");
    auto big = flipIn(std::make_shared<RatingsDialog>(&screen_));
    EXPECT_TRUE(nearlyEqual(big->textLabel()->frame(), Rect(50, 50, 540, 330)));
    EXPECT_TRUE(nearlyEqual(big->noButton()->frame(), Rect(140, 500, 360, 48)));
}

TEST_F(AnswersTest, RatingPromptAnswersStoreTheStatusAtOnce) {
    struct Case {
        const char* button;
        int64_t status;
        int64_t winsAfter;
        bool opensStore;
    };
    const Case cases[] = {
        {"dialog.yes", RatingsStatusRated, 5, true},
        {"dialog.no", RatingsStatusRemindLater, 0, false},
        {"dialog.never", RatingsStatusNever, 5, false},
    };
    for (const auto& c : cases) {
        RatingsController::setRatingsStatus(RatingsStatusNotAsked);
        RatingsController::setCount(5, "Win");
        opened.clear();
        screen_.calls.clear();
        auto d = flipIn(std::make_shared<RatingsDialog>(&screen_));
        ASSERT_TRUE(backend_.tap(c.button)) << c.button;
        // Written before the dialog has begun to turn away, and kept in the store.
        EXPECT_EQ(RatingsController::getRatingsStatus(), c.status) << c.button;
        EXPECT_EQ(RatingsController::getCountForEvent("Win"), c.winsAfter) << c.button;
        EXPECT_EQ(AppVersion::userDefaults()->integerForKey("RatingsController_RatingsStatus"), c.status);
        EXPECT_EQ(opened, c.opensStore ? std::vector<std::string>{AppVersion::appStoreURL(AppVersion::appID())}
                                       : std::vector<std::string>{})
            << c.button;
        runFor(0.81);
        EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing", "dialogClosed"})) << c.button;
        EXPECT_FALSE(inTree(*d));
    }
}

TEST_F(AnswersTest, RatingStoredEvenWhenTheStoreCannotBeOpened) {
    handlerAnswer = false;
    auto d = flipIn(std::make_shared<RatingsDialog>(&screen_));
    ASSERT_TRUE(backend_.tap("dialog.yes"));
    EXPECT_EQ(RatingsController::getRatingsStatus(), RatingsStatusRated);
    runFor(0.81);
    EXPECT_EQ(screen_.count("dialogClosed"), 1);
}

TEST_F(AnswersTest, SurrenderDialogLayout) {
    auto d = std::make_shared<SurrenderDialog>(&remote_);
    d->setDelegate(&remote_);
    d->presentDialogOnParent(root_);
    runFor(0.6);
    EXPECT_TRUE(nearlyEqual(d->frame(), Rect(40, 130, 240, 220)));
    EXPECT_TRUE(nearlyEqual(d->textLabel()->frame(), Rect(25, 25, 190, 55)));
    EXPECT_TRUE(nearlyEqual(d->button1()->frame(), Rect(30, 80, 180, 24)));
    EXPECT_TRUE(nearlyEqual(d->button2()->frame(), Rect(30, 120, 180, 24)));
    EXPECT_TRUE(nearlyEqual(d->button3()->frame(), Rect(30, 160, 180, 24)));
    EXPECT_EQ(d->textLabel()->text(), Bundle::localizedString("End Game?"));
    EXPECT_EQ(d->button1()->label()->text(), Bundle::localizedString("Surrender"));
}

TEST_F(AnswersTest, SurrenderDialogChoices) {
    struct Case {
        const char* button;
        std::vector<std::string> atOnce;
        bool paperShift;
    };
    const Case cases[] = {
        {"dialog.giveup", {"dialogClosing", "surrenderTapped"}, false},
        {"dialog.draw", {"dialogClosing", "proposeDrawTapped"}, false},
        {"dialog.cancel", {"dialogClosing"}, true},
    };
    for (const auto& c : cases) {
        remote_.calls.clear();
        AudioOutput::clearPlayedSounds();
        auto d = std::make_shared<SurrenderDialog>(&remote_);
        d->setDelegate(&remote_);
        d->presentDialogOnParent(root_);
        runFor(0.6);
        ASSERT_TRUE(backend_.tap(c.button)) << c.button;
        // The choice is told without waiting for the zoom-out.
        EXPECT_EQ(remote_.calls, c.atOnce) << c.button;
        std::vector<std::string> sounds = AudioOutput::playedSounds();
        EXPECT_EQ(sounds, c.paperShift ? std::vector<std::string>{"PaperShift.caf"} : std::vector<std::string>{})
            << c.button;
        runFor(0.41);
        auto all = c.atOnce;
        all.push_back("dialogClosed");
        EXPECT_EQ(remote_.calls, all) << c.button;
        EXPECT_FALSE(inTree(*d));
    }
}

}  // namespace
