/*
 * Checks MessageBox and WithdrawDialog on the fixture's root view: frames on phone and tablet, how
 * text is looked up, and the calls the draw offer makes on screen_ and when it makes them. Each
 * test presents a dialog, advances simulated time with runFor and compares frames with
 * nearlyEqual. The draw-offer tests also check the order in which the recorded calls reach
 * screen_.
 */
#include "DialogFixture.h"
#include "dialogs/MessageBox.h"
#include "dialogs/WithdrawDialog.h"

using namespace platform;

namespace {

using MessageBoxTest = DialogFixture;

TEST_F(MessageBoxTest, TextAndButtonOnPhoneAndTablet) {
    auto box = std::make_shared<MessageBox>("Player 1 won!");
    box->presentDialogOnParent(root_);
    // The frames below are read after 0.6 s of simulated time have passed since presenting.
    runFor(0.6);
    EXPECT_TRUE(nearlyEqual(box->frame(), Rect(20, 160, 280, 160)));
    EXPECT_TRUE(nearlyEqual(box->textLabel()->frame(), Rect(25, 25, 230, 70)));
    // 92.5 centres a 95-point button in the 280-point box: (280 - 95) / 2.
    EXPECT_TRUE(nearlyEqual(box->okButton()->frame(), Rect(92.5, 100, 95, 24)));
    EXPECT_EQ(box->textLabel()->numberOfLines(), 0);
    EXPECT_EQ(box->textLabel()->font()->pointSize(), 20);
    // The box has its own picture instead of the paper.
    auto picture = Image::named("MessageBox.png");
    ASSERT_TRUE(picture && box->backgroundImage()->image());
    EXPECT_EQ(box->backgroundImage()->image()->pixelWidth(), picture->pixelWidth());
    EXPECT_EQ(box->subviews().front(), box->backgroundImage());
    box->killDialog();

    // The second box is built after the device switch, so its layout uses tablet metrics, and its
    // frames are checked right after presenting. The OK sits at (50 + 460 + 50 - 190) / 2 = 185.
    useDevice("tablet");
    auto big = std::make_shared<MessageBox>("Player 1 won!");
    big->presentDialogOnParent(root_);
    EXPECT_TRUE(nearlyEqual(big->textLabel()->frame(), Rect(50, 50, 460, 140)));
    EXPECT_TRUE(nearlyEqual(big->okButton()->frame(), Rect(185, 200, 190, 48)));
    big->killDialog();
}

TEST_F(MessageBoxTest, TextIsLookedUpOnceAndKeptWhenItHasNoEntry) {
    // "My Checkers" has an entry and becomes "My Pieces". "My Pieces" stays as it is, so the
    // lookup runs once and not again on its own result, and text without an entry passes through
    // unchanged.
    EXPECT_EQ(std::make_shared<MessageBox>("My Checkers")->text(), "My Pieces");
    EXPECT_EQ(std::make_shared<MessageBox>("My Pieces")->text(), "My Pieces");
    EXPECT_EQ(std::make_shared<MessageBox>("Opponent said: hello")->textLabel()->text(), "Opponent said: hello");
    auto custom = std::make_shared<MessageBox>("x", Size{200, 120});
    EXPECT_EQ(custom->originalSize(), (Size{200, 120}));
}

TEST_F(MessageBoxTest, DrawOfferLayoutAndAnswers) {
    auto offer = std::make_shared<WithdrawDialog>(&screen_);
    offer->setDelegate(&screen_);
    offer->presentDialogOnParent(root_);
    runFor(0.6);
    EXPECT_EQ(offer->text(), Bundle::localizedString("Computer suggests withdraw"));
    EXPECT_TRUE(nearlyEqual(offer->frame(), Rect(20, 140, 280, 200)));
    EXPECT_TRUE(nearlyEqual(offer->textLabel()->frame(), Rect(25, 25, 230, 110)));
    EXPECT_TRUE(nearlyEqual(offer->acceptButton()->frame(), Rect(40, 130, 95, 24)));
    EXPECT_TRUE(nearlyEqual(offer->cancelButton()->frame(), Rect(145, 130, 95, 24)));
    // The hidden OK takes no touch.
    EXPECT_TRUE(offer->okButton()->isHidden());
    // {47, 12} is close to the centre of the 95x24 button, so the point lies inside the hidden OK.
    Point okCentre = offer->okButton()->convertToRoot({47, 12});
    View* hit = window_->hitTestWindow(okCentre);
    EXPECT_NE(hit, offer->okButton().get());

    ASSERT_TRUE(backend_.tap("dialog.accept"));
    // Accept tells the delegate the dialog is closing before it applies the withdraw, and both
    // calls happen during the tap.
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing", "applyAcceptedWithdraw"}));
    // dialogClosed must arrive between 0.39 and 0.41 s after the tap, and the withdraw must not be
    // applied a second time.
    runFor(0.39);
    EXPECT_EQ(screen_.count("dialogClosed"), 0);
    runFor(0.02);
    EXPECT_EQ(screen_.count("dialogClosed"), 1);
    EXPECT_EQ(screen_.count("applyAcceptedWithdraw"), 1);
}

TEST_F(MessageBoxTest, DrawOfferCancelAndOpponentMessage) {
    // The second argument replaces the default message key and is looked up in the bundle like it.
    auto offer = std::make_shared<WithdrawDialog>(&screen_, "Opponent Proposes a Draw");
    offer->setDelegate(&screen_);
    offer->presentDialogOnParent(root_);
    runFor(0.6);
    EXPECT_EQ(offer->text(), Bundle::localizedString("Opponent Proposes a Draw"));
    ASSERT_TRUE(backend_.tap("dialog.cancel"));
    runFor(0.5);
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing", "applyDeclinedWithdraw", "dialogClosed"}));
}

}  // namespace
