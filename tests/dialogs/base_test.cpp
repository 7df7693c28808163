/*
 * Tests the shared dialog base, NonModalDialog, under a clock that the tests advance with runFor.
 * The base picks its animation style from a process-wide counter, scales to the device and lays
 * itself out against a parent. It can appear in two ways. presentDialogOnParent zooms it in over a
 * shadow. presentDialogFromSubstitute first turns one of the screen's views away and then turns
 * the dialog in. dismissDialog runs the matching exit and reports dialogClosing and then
 * dialogClosed to the delegate. killDialog removes the dialog at once and stops every step still
 * pending.
 */
#include <cmath>

#include "DialogFixture.h"
#include "dialogs/MessageBox.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

using BaseTest = DialogFixture;

// A bare base dialog of the given size at the origin, enough for tests that need no content of a
// subclass.
std::shared_ptr<NonModalDialog> panel(double w, double h) {
    return std::make_shared<NonModalDialog>(Rect{0, 0, w, h});
}

// Counts the paper-shift sounds recorded so far; each comparison adds 0 or 1.
int paperShifts() {
    int n = 0;
    for (const auto& s : AudioOutput::playedSounds()) n += s == "PaperShift.caf";
    return n;
}

// Six new dialogs in a row take styles 2, 3, 4, 1, 2, 3, wrapping after 4, and leave the shared
// counter at 7.
TEST_F(BaseTest, StylesComeFromTheProcessWideCounterInTurn) {
    std::vector<int> styles;
    for (int i = 0; i < 6; ++i) styles.push_back(panel(100, 100)->animation());
    EXPECT_EQ(styles, (std::vector<int>{2, 3, 4, 1, 2, 3}));
    EXPECT_EQ(NonModalDialog::transitionCounter(), 7);
}

TEST_F(BaseTest, ScaleFactorFollowsTheDevice) {
    EXPECT_FLOAT_EQ(NonModalDialog::scaleFactor(), 1.0f);
    useDevice("phone-6");
    // Phone is 1 and tablet 2; the tablet layouts in the other tests are the phone numbers
    // doubled.
    EXPECT_FLOAT_EQ(NonModalDialog::scaleFactor(), 1.171875f);
    useDevice("tablet");
    EXPECT_FLOAT_EQ(NonModalDialog::scaleFactor(), 2.0f);
}

// Parent 300x320, panel 280x340: x is (300 − 280) / 2 = 10, and the height is cut from 340 to the
// parent's 320, so y is 0. The shadow covers the whole parent, while originalSize keeps the
// requested 280x340.
TEST_F(BaseTest, LayoutCentresThePanelAndCutsItToTheParent) {
    auto parent = std::make_shared<View>(Rect{0, 0, 300, 320});
    auto d = panel(280, 340);
    d->setParentView(parent);
    d->layoutSubviewsInternal();
    EXPECT_TRUE(nearlyEqual(d->frame(), Rect(10, 0, 280, 320)));
    EXPECT_TRUE(nearlyEqual(d->backgroundImage()->frame(), Rect(0, 0, 280, 320)));
    EXPECT_TRUE(nearlyEqual(d->scrollView()->frame(), Rect(0, 16, 280, 218)));
    EXPECT_TRUE(nearlyEqual(d->shadowView()->frame(), Rect(0, 0, 300, 320)));
    EXPECT_EQ(d->originalSize(), (Size{280, 340}));
    // The content view grows to its lowest subview.
    d->contentView()->addSubview(std::make_shared<View>(Rect{0, 30, 10, 50}));
    d->layoutSubviewsInternal();
    EXPECT_EQ(d->scrollContentSize(), (Size{280, 80}));

    // In landscape a parent still reporting its portrait shape is turned first.
    Application::shared().setStatusBarOrientation(OrientationLandscapeRight);
    auto portrait = std::make_shared<View>(Rect{0, 0, 320, 480});
    d->setParentView(portrait);
    d->layoutSubviewsInternal();
    EXPECT_TRUE(nearlyEqual(d->frame(), Rect(100, 0, 280, 320)));

    // Without a parent the panel has no size.
    d->setParentView(nullptr);
    d->layoutSubviewsInternal();
    EXPECT_TRUE(nearlyEqual(d->frame(), Rect(0, 0, 0, 0)));
}

// The shadow and the box must be the top two subviews of root_, with the box last. The model
// transform is already identity while the zoom runs as an animation, which has ended by 0.51 s.
TEST_F(BaseTest, OverlayZoomsInOverAShadowAndZoomsOutWithTheCallbacksInOrder) {
    auto box = std::make_shared<MessageBox>("You won!");
    box->setDelegate(&screen_);
    box->presentDialogOnParent(root_);
    ASSERT_TRUE(inTree(*box));
    // Shadow below the dialog, both above the screen's views.
    const auto& subs = root_->subviews();
    ASSERT_GE(subs.size(), 2u);
    EXPECT_EQ(subs[subs.size() - 1].get(), box.get());
    EXPECT_EQ(subs[subs.size() - 2].get(), box->shadowView().get());
    EXPECT_DOUBLE_EQ(box->shadowView()->alpha(), 0.6);
    EXPECT_TRUE(box->transform().isIdentity());
    EXPECT_TRUE(box->hasRunningAnimations());
    runFor(0.51);
    EXPECT_FALSE(box->hasRunningAnimations());
    // The shadow swallows taps meant for the board.
    EXPECT_EQ(window_->hitTestWindow({5, 300}), box->shadowView().get());

    // OK reports dialogClosing at once and sets the model transform to scale 0.7. The box is still
    // shown after 0.3 s and has gone by 0.41 s, together with its shadow, and only then is
    // dialogClosed reported. The overlay path plays no paper-shift sound.
    ASSERT_TRUE(backend_.tap("dialog.ok"));
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing"}));
    EXPECT_TRUE(box->transform().nearlyEquals(AffineTransform::scale(0.7, 0.7)));
    runFor(0.3);
    EXPECT_TRUE(inTree(*box));
    runFor(0.11);
    EXPECT_FALSE(inTree(*box));
    EXPECT_FALSE(inTree(*box->shadowView()));
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing", "dialogClosed"}));
    EXPECT_EQ(paperShifts(), 0);
}

// A rotation of π is kept through the zoom: the presentation starts at scale 0.1 with no turn, and
// the b term is nonzero midway while the turn grows back in.
TEST_F(BaseTest, OverlayWithAHalfTurnReturnsToItsTurnButLeavesWithoutIt) {
    auto box = std::make_shared<MessageBox>("Player 2 won!");
    box->setTransform(AffineTransform::rotation(M_PI));
    box->presentDialogOnParent(root_);
    // The zoom starts from 10 % without the turn and swings round to it while it grows.
    EXPECT_TRUE(box->presentationTransform().nearlyEquals(AffineTransform::scale(0.1, 0.1)));
    runFor(0.25);
    const AffineTransform midway = box->presentationTransform();
    EXPECT_GT(std::abs(midway.b), 0.05);
    runFor(0.35);
    EXPECT_TRUE(box->transform().nearlyEquals(AffineTransform::rotation(M_PI)));
    // A half turn keeps the frame upright, so it reads 280x160 at (20, 160), with its centre at
    // (160, 240).
    EXPECT_TRUE(nearlyEqual(box->frame(), Rect(20, 160, 280, 160)));
    box->dismissDialog();
    // The exit transform is a plain 0.7 scale, so the half turn is dropped on the way out.
    EXPECT_TRUE(box->transform().nearlyEquals(AffineTransform::scale(0.7, 0.7)));
    // The screen lays the dialog out again when it turns, even while it zooms out.
    box->layoutSubviewsInternal();
    EXPECT_EQ(box->bounds().size, (Size{280, 160}));
    EXPECT_EQ(box->center(), (Point{160, 240}));
}

// Each page-flip style, with the length in seconds of each of its two phases.
struct FlipCase {
    int style;
    double phase;
};

class PageFlipTest : public DialogFixture, public ::testing::WithParamInterface<FlipCase> {};

// Presenting from the substitute plays one paper shift, makes root_ the parent, disables the
// toolbar and sets the indicator and scores alpha to 0 at once. At the end of phase 1 the dialog
// is inserted, and the substitute is hidden with its transform reset. The flip path adds no
// shadow.
TEST_P(PageFlipTest, TurnsTheSubstituteAwayAndBackWithTheScreenViewsRestored) {
    auto [style, phase] = GetParam();
    auto d = panel(320, 310);
    prepare(*d);
    d->setAnimation(style);
    d->presentDialogFromSubstitute(boardBorder_);
    EXPECT_EQ(paperShifts(), 1);
    EXPECT_EQ(d->parentView(), root_);
    EXPECT_FALSE(toolbar_->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(indicator_->alpha(), 0);
    EXPECT_DOUBLE_EQ(scores_->alpha(), 0);
    // Phase 1: only the substitute turns; the dialog is not yet on screen.
    runFor(phase - 0.01);
    EXPECT_FALSE(inTree(*d));
    EXPECT_FALSE(boardBorder_->isHidden());
    runFor(0.02);
    EXPECT_TRUE(inTree(*d));
    EXPECT_TRUE(boardBorder_->isHidden());
    EXPECT_TRUE(boardBorder_->transform().isIdentity());
    EXPECT_FALSE(inTree(*d->shadowView()));
    runFor(phase);
    EXPECT_TRUE(d->transform().isIdentity());
    EXPECT_FALSE(d->hasRunningAnimations());

    // The exit mirrors the entry. After one phase the dialog leaves and the substitute shows
    // again, but the toolbar stays disabled. Only after the second phase is dialogClosed reported
    // and the toolbar and alphas restored, so closing takes 2 × phase.
    d->dismissDialog();
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing"}));
    EXPECT_EQ(paperShifts(), 2);
    runFor(phase - 0.01);
    EXPECT_TRUE(inTree(*d));
    runFor(0.02);
    EXPECT_FALSE(inTree(*d));
    EXPECT_FALSE(boardBorder_->isHidden());
    EXPECT_FALSE(toolbar_->isUserInteractionEnabled());
    runFor(phase - 0.02);
    EXPECT_EQ(screen_.calls.size(), 1u);
    runFor(0.02);
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing", "dialogClosed"}));
    EXPECT_TRUE(toolbar_->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(indicator_->alpha(), 1);
    EXPECT_DOUBLE_EQ(scores_->alpha(), 1);
    EXPECT_TRUE(boardBorder_->transform().isIdentity());
}

// Style 3 has 0.4 s phases; styles 1, 2 and 4 have 0.5 s phases.
INSTANTIATE_TEST_SUITE_P(Styles, PageFlipTest,
                         ::testing::Values(FlipCase{1, 0.5}, FlipCase{2, 0.5}, FlipCase{3, 0.4}, FlipCase{4, 0.5}));

// A kill at 0.2 s into the turn-in restores the substitute, the toolbar and its alpha at once. The
// 2 s that follow must not bring the dialog in.
TEST_F(BaseTest, KillRemovesAtOnceAndSilencesEveryPendingStep) {
    // Killed while turning in: the dialog never comes on screen.
    auto d = panel(320, 310);
    prepare(*d);
    d->presentDialogFromSubstitute(boardBorder_);
    runFor(0.2);
    d->killDialog();
    EXPECT_FALSE(boardBorder_->isHidden());
    EXPECT_TRUE(boardBorder_->transform().isIdentity());
    EXPECT_TRUE(toolbar_->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(toolbar_->alpha(), 1);
    runFor(2);
    EXPECT_FALSE(inTree(*d));
    EXPECT_FALSE(boardBorder_->isHidden());

    // Killed while zooming out: no dialogClosed, nothing left behind.
    auto box = std::make_shared<MessageBox>("A Draw");
    box->setDelegate(&screen_);
    box->presentDialogOnParent(root_);
    runFor(0.6);
    box->dismissDialog();
    runFor(0.1);
    // Killed midway through the zoom-out, the box and its shadow go at once, and the dialogClosed
    // still pending is never reported.
    box->killDialog();
    EXPECT_FALSE(inTree(*box));
    EXPECT_FALSE(inTree(*box->shadowView()));
    runFor(1);
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing"}));
}

// The second dismissDialog, made while the first exit is running, adds no further callbacks.
TEST_F(BaseTest, ASecondRemovalReportsNothingMore) {
    auto d = panel(320, 310);
    prepare(*d);
    d->presentDialogFromSubstitute(boardBorder_);
    runFor(1.1);
    d->dismissDialog();
    d->dismissDialog();
    runFor(1.1);
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing", "dialogClosed"}));
}

// A dismiss at 0.2 s, still in phase 1 of the entry, must still end with the screen restored and
// exactly one closing and one closed.
TEST_F(BaseTest, RemovalDuringThePresentationEndsWithTheScreenRestored) {
    auto d = panel(320, 310);
    prepare(*d);
    d->presentDialogFromSubstitute(boardBorder_);
    runFor(0.2);
    d->dismissDialog();
    runFor(2);
    EXPECT_FALSE(inTree(*d));
    EXPECT_FALSE(boardBorder_->isHidden());
    EXPECT_TRUE(boardBorder_->transform().isIdentity());
    EXPECT_TRUE(toolbar_->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(scores_->alpha(), 1);
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"dialogClosing", "dialogClosed"}));
}

// Without prepare or a delegate, both the entry and the exit still run to the end and the
// substitute shows again.
TEST_F(BaseTest, WithoutADelegateOrViewListsEverythingStillCompletes) {
    auto d = panel(320, 310);
    d->presentDialogFromSubstitute(boardBorder_);
    runFor(1.1);
    d->dismissDialog();
    runFor(1.1);
    EXPECT_FALSE(inTree(*d));
    EXPECT_FALSE(boardBorder_->isHidden());
}

TEST_F(BaseTest, PageFlipTransforms) {
    // Styles outside 1 to 4 give the identity in both directions.
    for (int style : {0, 5, -1}) {
        EXPECT_TRUE(NonModalDialog::turnAwayTransform(style).isIdentity());
        EXPECT_TRUE(NonModalDialog::turnInTransform(style).isIdentity());
    }
    // The spin turns about the diagonal both ways alike.
    Transform3D a4 = NonModalDialog::turnAwayTransform(4), b4 = NonModalDialog::turnInTransform(4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(a4.m[i][j], b4.m[i][j]);
    // A quarter turn about the vertical axis shows the page edge-on: the x axis collapses.
    for (int style : {1, 2, 3})
        for (bool away : {true, false}) {
            Transform3D t = away ? NonModalDialog::turnAwayTransform(style) : NonModalDialog::turnInTransform(style);
            // For styles 1 to 3, two points 100 apart in x land on the same x.
            EXPECT_NEAR(t.apply({100, 0}).x - t.apply({0, 0}).x, 0, 1e-5) << style;
        }
    // Style 2 is style 1 shifted by 100 unscaled points up and to the left after the turn.
    for (Point p : {Point{0, 0}, Point{30, 70}, Point{-50, 20}}) {
        Point p1 = NonModalDialog::turnAwayTransform(1).apply(p), p2 = NonModalDialog::turnAwayTransform(2).apply(p);
        EXPECT_NEAR(p2.x - p1.x, -100, 1e-4);
        EXPECT_NEAR(p2.y - p1.y, -100, 1e-4);
    }
    // Styles 1 and 2 shrink to half, style 3 keeps the height's scale of the tilt, style 4 to 1 %.
    Transform3D a1 = NonModalDialog::turnAwayTransform(1), a3 = NonModalDialog::turnAwayTransform(3);
    // Style 1's y for (0, 100) is half of style 3's.
    EXPECT_NEAR(a1.apply({0, 100}).y, a3.apply({0, 100}).y / 2, 1e-4);
    EXPECT_LT(std::fabs(a4.apply({100, 100}).x), 2.0);
    // The phase length for style 3 is a float 0.4 widened to double, so it equals
    // static_cast<double>(0.4f) and not the literal 0.4.
    EXPECT_DOUBLE_EQ(NonModalDialog::pageFlipPhaseDuration(3), static_cast<double>(0.4f));
    EXPECT_DOUBLE_EQ(NonModalDialog::pageFlipPhaseDuration(1), 0.5);
}

}  // namespace
