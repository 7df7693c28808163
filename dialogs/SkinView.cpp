/*
 * Builds the skin chooser's pages in build(). create() runs it after make_shared, so sharedSelf()
 * can hand the page control a weak reference. The scroll view and the page control are kept in
 * step both ways: pageChanged scrolls to the control's page, and scrollViewDidEndDecelerating sets
 * the control from the scroll offset. Both also update currentSkin_.
 */
#include "dialogs/SkinView.h"

#include <cmath>

#include "dialogs/NonModalDialog.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Animation.h"
#include "services/Design.h"
#include "services/Settings.h"

using namespace platform;

SkinView::SkinView(const Rect& frame) : View(frame) {}

SkinView::~SkinView() {
    // The scroll view holds this view as its delegate. Clearing it stops the scroll view, which is
    // shared and may be kept by others, from calling a destroyed chooser.
    if (scrollView_) scrollView_->setDelegate(nullptr);
}

std::shared_ptr<SkinView> SkinView::create(const Rect& frame) {
    auto view = std::make_shared<SkinView>(frame);
    view->build();
    return view;
}

void SkinView::build() {
    float s = NonModalDialog::scaleFactor();
    double w = bounds().width(), h = bounds().height();
    int count = static_cast<int>(Design::designCount());
    // A stored index outside the table opens on the first page, the skin the table falls back to.
    int64_t stored = Settings::getDesignMode();
    currentSkin_ = stored >= 0 && stored < count ? static_cast<int>(stored) : 0;

    backgroundView_ = std::make_shared<ImageView>(Rect{0, 0, w, h});
    backgroundView_->setImage(Design::designImage("OldPaper"));
    addSubview(backgroundView_);

    // Every page is p wide, the scroll view's width, so page i starts at x = i * p and paging
    // stops on page edges.
    double p = w - 20 * s;
    scrollView_ = std::make_shared<DialogScrollView>(Rect{10 * s, 80 * s, p, 175 * s});
    scrollView_->setTestId("skins.pages");
    scrollView_->setPagingEnabled(true);
    scrollView_->setDelegate(this);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    addSubview(scrollView_);

    pageView_ = std::make_shared<DialogPageControl>(Rect{0, 255 * s, w, 15 * s});
    pageView_->setTestId("skins.dots");
    pageView_->setNumberOfPages(count);
    pageView_->setCurrentPage(currentSkin_);
    // The action holds only a weak pointer, so it does not keep the chooser alive; once the
    // chooser is gone, it does nothing.
    std::weak_ptr<View> weak = sharedSelf();
    pageView_->addTarget([weak] {
        if (auto self = weak.lock()) static_cast<SkinView*>(self.get())->pageChanged();
    });
    addSubview(pageView_);

    for (int i = 0; i < count; ++i) {
        const Design::Skin& skin = Design::design(i);
        auto demo = skin.find("DesignDemoImage");
        auto picture = std::make_shared<ImageView>(Rect{i * p, 20 * s, p, 155 * s});
        // A missing picture leaves an empty page under the name.
        if (demo != skin.end()) picture->setImage(Image::named(demo->second));
        picture->setContentMode(ContentMode::AspectFit);
        scrollView_->contentView()->addSubview(picture);
        auto name = skin.find("SkinName");
        auto label = std::make_shared<Label>(Rect{i * p, 0, p, 20 * s});
        // A skin without a name gets an empty label.
        label->setText(name != skin.end() ? name->second : std::string());
        label->setTextAlignment(TextAlignment::Center);
        label->setBackgroundColor(Color::clear());
        label->setFont(NonModalDialog::getDefaultFontForID(DialogFontBody));
        // Names are black when no dialog text colour is defined.
        label->setTextColor(NonModalDialog::getDefaultColorForID(DialogColorText).value_or(Color::black()));
        label->setTestId("skins.name" + std::to_string(i));
        scrollView_->contentView()->addSubview(label);
    }
    // The content is count pages wide; with no skins it is empty, and the control shows no pages.
    scrollView_->setContentSize({count * p, 175 * s});
    // Opens on the stored skin without animating.
    scrollView_->setContentOffset({currentSkin_ * p, 0});
}

void SkinView::pageChanged() {
    int page = pageView_->currentPage();
    // The scroll animates, but currentSkin_ changes at once, before the scroll ends.
    scrollView_->setContentOffset({page * scrollView_->bounds().width(), 0}, true);
    currentSkin_ = page;
}

void SkinView::scrollViewDidEndDecelerating(DialogScrollView* scrollView) {
    double width = scrollView->bounds().width();
    // A zero width would divide by zero; the page is left as it was.
    if (width <= 0) return;
    // Example: width 300 and offset 610 give 2.03, which rounds to page 2.
    int page = static_cast<int>(std::round(scrollView->contentOffset().x / width));
    pageView_->setCurrentPage(page);
    currentSkin_ = page;
}

std::shared_ptr<SkinView> SkinView::presentInDialog(NonModalDialog& dialog, const std::shared_ptr<Label>& title) {
    if (title) {
        // The title fades out over 0.25 s, changes its text only once hidden, and then fades back
        // in over 0.25 s.
        Animation::animate(0.25, [title] { title->setAlpha(0); },
                           [title](bool) {
                               title->setText(Bundle::localizedString("Choose Skin"));
                               Animation::animate(0.25, [title] { title->setAlpha(1); });
                           });
    }
    // The chooser matches the size of the dialog's paper image and sits at the dialog's origin.
    Rect paper = dialog.backgroundImage()->frame();
    auto chooser = create({0, 0, paper.width(), paper.height()});
    chooser->setTestId("dialog.skins");
    chooser->setAlpha(0);
    dialog.addSubview(chooser);
    // OK and the title are raised above the new chooser so they stay visible and take touches.
    if (dialog.okButton()) dialog.bringSubviewToFront(dialog.okButton().get());
    if (title) dialog.bringSubviewToFront(title.get());
    Animation::animate(0.5, [chooser] { chooser->setAlpha(1); });
    return chooser;
}
