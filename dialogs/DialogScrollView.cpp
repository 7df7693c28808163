/*
 * Scrolls one content view horizontally by setting its frame to the negative offset, optionally
 * animated. A swipe picks a target offset, paged or not, and clamped. When that move has settled
 * the delegate is told, unless a later move has replaced it. Drawing does not go through the
 * content view's own pass; its pages are rendered through a ClippingPainter cut to the scroll
 * view.
 */
#include "dialogs/DialogScrollView.h"

#include <algorithm>
#include <cmath>

#include "dialogs/ClippingPainter.h"
#include "platform/ui/Animation.h"

using namespace platform;

DialogScrollView::DialogScrollView(const Rect& frame) : View(frame) {
    content_ = std::make_shared<View>(Rect{0, 0, frame.width(), frame.height()});
    // Left out of the ordinary drawing pass: drawContent draws it cut to the scroll view.
    content_->setHidden(true);
    addSubview(content_);
}

void DialogScrollView::setContentSize(Size size) {
    contentSize_ = size;
    // Reapplies the offset so the content frame takes the new size.
    setContentOffset(offset_);
}

// Only horizontal scrolling is bounded; content narrower than the view gives 0.
double DialogScrollView::maxOffset() const { return std::max(0.0, contentSize_.width - bounds().width()); }

void DialogScrollView::setContentOffset(Point offset, bool animated) { moveContent(offset, animated, {}); }

void DialogScrollView::moveContent(Point offset, bool animated, std::function<void()> done) {
    offset_ = offset;
    // Every move takes a new token, so a move started later keeps an earlier animation's
    // completion from running `done`.
    unsigned token = ++scrollToken_;
    // The content box is never smaller than the view.
    Rect box{-offset.x, -offset.y, std::max(contentSize_.width, bounds().width()),
             std::max(contentSize_.height, bounds().height())};
    if (!animated) {
        content_->setFrame(box);
        // A move without animation runs no `done`.
        return;
    }
    auto self = std::static_pointer_cast<DialogScrollView>(sharedSelf());
    Animation::animate(
        kScrollDuration, 0, AnimationOptionCurveEaseInOut, [&] { content_->setFrame(box); },
        [self, token, done](bool) {
            if (token == self->scrollToken_ && done) done();
        });
}

void DialogScrollView::touchesBegan(Point p) { touchStart_ = p; }

void DialogScrollView::touchesEnded(Point p, bool) {
    double dx = p.x - touchStart_.x;
    double width = bounds().width();
    // Short touches, or a view with no width, do nothing.
    if (std::abs(dx) < kSwipeThreshold || width <= 0) return;
    // Without paging the content follows the finger's travel.
    double target = offset_.x - dx;
    if (paging_) {
        // A swipe turns at most one page, in its own direction.
        double page = std::round(offset_.x / width) + (dx < 0 ? 1 : -1);
        target = page * width;
    }
    target = std::clamp(target, 0.0, maxOffset());
    auto self = std::static_pointer_cast<DialogScrollView>(sharedSelf());
    // The captured pointer keeps the view alive until the move settles.
    moveContent({target, offset_.y}, true, [self] {
        if (self->delegate_) self->delegate_->scrollViewDidEndDecelerating(self.get());
    });
}

void DialogScrollView::drawContent(Painter& painter) const {
    View::drawContent(painter);
    Size size = presentationSize();
    ClippingPainter clipped(painter, painter.transform, {0, 0, size.width, size.height});
    Size s = content_->presentationSize();
    Point c = content_->presentationCenter();
    // Rebuilds the content view's drawing transform: around its centre, its own presentation
    // transform, placed at its presentation centre, then the scroll view's transform.
    clipped.transform = AffineTransform::translation(-s.width / 2, -s.height / 2)
                            .concat(content_->presentationTransform())
                            .concat(AffineTransform::translation(c.x, c.y))
                            .concat(painter.transform);
    clipped.alpha = painter.alpha * content_->presentationAlpha();
    for (const auto& page : content_->subviews()) page->render(clipped);
}
