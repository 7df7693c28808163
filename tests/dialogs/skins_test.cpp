#include "DialogFixture.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/SkinView.h"
#include "services/Design.h"
#include "services/Settings.h"

using namespace platform;

namespace {

class SkinsTest : public DialogFixture {
protected:
    // A chooser over the paper of a 320 x 340 panel, as the settings dialog would make it.
    std::shared_ptr<SkinView> chooser() {
        auto view = SkinView::create({0, 0, 320, 340});
        root_->addSubview(view);
        return view;
    }
    static double pageWidth(const SkinView& v) { return v.scrollView()->bounds().width(); }
    // A swipe across the pages by `dx` points.
    void swipe(const SkinView& v, double dx) {
        Point from = v.scrollView()->convertToRoot({150, 80});
        window_->touchDown(from);
        window_->touchUp({from.x + dx, from.y});
    }
    static void expectPage(const SkinView& v, int page) {
        EXPECT_EQ(v.currentSkin(), page);
        EXPECT_EQ(v.pageView()->currentPage(), page);
        EXPECT_DOUBLE_EQ(v.scrollView()->contentOffset().x, page * pageWidth(v));
    }
};

TEST_F(SkinsTest, OnePagePerSkinOpenOnTheStoredSkin) {
    auto v = chooser();
    int count = static_cast<int>(Design::designCount());
    ASSERT_GE(count, 3);
    EXPECT_TRUE(nearlyEqual(v->scrollView()->frame(), Rect(10, 80, 300, 175)));
    EXPECT_TRUE(nearlyEqual(v->pageView()->frame(), Rect(0, 255, 320, 15)));
    EXPECT_EQ(v->scrollView()->contentSize(), (Size{count * 300.0, 175}));
    EXPECT_TRUE(v->scrollView()->isPagingEnabled());
    EXPECT_EQ(v->pageView()->numberOfPages(), count);
    // No stored skin: the first page with the first dot lit.
    expectPage(*v, 0);
    auto* name = dynamic_cast<Label*>(v->viewWithTestId("skins.name1"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), Design::design(1).at("SkinName"));
    EXPECT_TRUE(nearlyEqual(name->frame(), Rect(300, 0, 300, 20)));
    EXPECT_EQ(name->font()->pointSize(), 15);

    Settings::setDesignMode(2);
    expectPage(*chooser(), 2);
    // An index beyond the table opens on the first page, the skin the table falls back to.
    Settings::setDesignMode(count);
    expectPage(*chooser(), 0);
}

TEST_F(SkinsTest, SwipesTurnOnePageAndComeToRest) {
    auto v = chooser();
    swipe(*v, -120);
    // The pages scroll; the choice follows when they come to rest.
    EXPECT_EQ(v->currentSkin(), 0);
    runFor(0.31);
    expectPage(*v, 1);
    // A short touch turns nothing; a swipe back returns; the first page is the end.
    swipe(*v, -10);
    runFor(0.31);
    expectPage(*v, 1);
    swipe(*v, 200);
    runFor(0.31);
    expectPage(*v, 0);
    swipe(*v, 200);
    runFor(0.31);
    expectPage(*v, 0);
    // Half a page counts as the next page.
    v->scrollView()->setContentOffset({pageWidth(*v) * 0.5, 0});
    v->scrollViewDidEndDecelerating(v->scrollView().get());
    EXPECT_EQ(v->currentSkin(), 1);
    EXPECT_EQ(v->pageView()->currentPage(), 1);
}

TEST_F(SkinsTest, PageControlTapsTurnOnePage) {
    auto v = chooser();
    auto& dots = *v->pageView();
    Point right = dots.convertToRoot({dots.dotRect(0).maxX() + 20, 7});
    backend_.tapAt(right);
    // The choice is made at once; the pages follow, animated.
    EXPECT_EQ(v->currentSkin(), 1);
    EXPECT_EQ(dots.currentPage(), 1);
    EXPECT_TRUE(v->scrollView()->contentView()->hasRunningAnimations());
    runFor(0.31);
    expectPage(*v, 1);
    backend_.tapAt(dots.convertToRoot({dots.dotRect(1).minX() - 5, 7}));
    runFor(0.31);
    expectPage(*v, 0);
    // Nothing lies before the first page.
    backend_.tapAt(dots.convertToRoot({2, 7}));
    runFor(0.31);
    expectPage(*v, 0);
}

TEST_F(SkinsTest, SettingsDialogChooserChangesNoSkin) {
    Settings::setDesignMode(1);
    auto d = flipIn(std::make_shared<SettingsDialog>(&screen_));
    d->changeSkinTapped();
    auto* v = dynamic_cast<SkinView*>(d->viewWithTestId("dialog.skins"));
    ASSERT_TRUE(v);
    // It fades in from nothing.
    EXPECT_LT(v->presentationAlpha(), 0.01);
    runFor(0.6);
    EXPECT_EQ(d->labelTitle()->text(), Bundle::localizedString("Choose Skin"));
    EXPECT_EQ(d->labelTitle()->alpha(), 1);
    EXPECT_EQ(v->alpha(), 1);
    EXPECT_TRUE(nearlyEqual(v->frame(), d->backgroundImage()->frame()));
    // OK and the title lie above the chooser.
    const auto& views = d->subviews();
    EXPECT_EQ(views.back(), d->labelTitle());
    EXPECT_EQ(views[views.size() - 2], d->okButton());
    expectPage(*v, 1);
    swipe(*v, -120);
    runFor(0.31);
    expectPage(*v, 2);
    ASSERT_TRUE(backend_.tap("dialog.ok"));
    runFor(1.0);
    EXPECT_EQ(screen_.count("dialogClosed"), 1);
    EXPECT_EQ(Settings::getDesignMode(), 1);
}

}  // namespace
