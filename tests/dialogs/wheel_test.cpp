#include "DialogFixture.h"
#include "dialogs/HelpDialog.h"

using namespace platform;

// The credits are longer than the help page: on the desktop the mouse wheel scrolls them as a
// drag does, within the page's range; the link page does not scroll.
TEST_F(DialogFixture, MouseWheelScrollsTheHelpPageWithinItsRange) {
    auto d = std::make_shared<HelpDialog>(Rect{});
    d->setAnimation(DialogAnimationTurnShrink);
    prepare(*d);
    d->presentDialogFromSubstitute(boardBorder_);
    runFor(1.01);
    HtmlView& page = *d->text();
    Point middle = page.convertToRoot({135, 120});

    window_->scrollWheel(middle, -30);
    EXPECT_DOUBLE_EQ(page.contentOffset(), 0);  // the link list fits and does not scroll

    d->handleDialogString(std::string("/Credits"));
    runFor(1.01);
    ASSERT_TRUE(page.scrollEnabled());
    ASSERT_GT(page.contentHeight(), page.bounds().height());
    window_->scrollWheel(middle, -30);  // wheel towards the user: the text moves up
    EXPECT_DOUBLE_EQ(page.contentOffset(), 30);
    window_->scrollWheel(middle, 60);
    EXPECT_DOUBLE_EQ(page.contentOffset(), 0);
    for (int i = 0; i < 200; ++i) window_->scrollWheel(middle, -30);
    EXPECT_DOUBLE_EQ(page.contentOffset(), page.contentHeight() - page.bounds().height());
}
