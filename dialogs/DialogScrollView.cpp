#include "dialogs/DialogScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animation.h"

using namespace platform;

DialogScrollView::DialogScrollView(const Rect& frame) : View(frame) {
    content_ = std::make_shared<View>(Rect{0, 0, frame.width(), frame.height()});
    addSubview(content_);
}

void DialogScrollView::setContentSize(Size size) {
    contentSize_ = size;
    setContentOffset(offset_);
}

double DialogScrollView::maxOffset() const { return std::max(0.0, contentSize_.width - bounds().width()); }

void DialogScrollView::setContentOffset(Point offset, bool animated) { moveContent(offset, animated, {}); }

void DialogScrollView::moveContent(Point offset, bool animated, std::function<void()> done) {
    Point from = offset_;
    offset_ = offset;
    unsigned token = ++scrollToken_;
    Rect box{-offset.x, -offset.y, std::max(contentSize_.width, bounds().width()),
             std::max(contentSize_.height, bounds().height())};
    double width = bounds().width();
    if (!animated) {
        content_->setFrame(box);
        showRange(offset.x, offset.x + width);
        return;
    }
    // Both ends of the way are visible while it scrolls.
    showRange(std::min(from.x, offset.x), std::max(from.x, offset.x) + width);
    auto self = std::static_pointer_cast<DialogScrollView>(sharedSelf());
    Animation::animate(
        kScrollDuration, 0, AnimationOptionCurveEaseInOut, [&] { content_->setFrame(box); },
        [self, token, width, done](bool) {
            if (token != self->scrollToken_) return;
            self->showRange(self->offset_.x, self->offset_.x + width);
            if (done) done();
        });
}

void DialogScrollView::showRange(double left, double right) {
    for (const auto& page : content_->subviews()) {
        Rect f = page->frame();
        page->setHidden(f.maxX() <= left + 0.5 || f.minX() >= right - 0.5);
    }
}

void DialogScrollView::touchesBegan(Point p) { touchStart_ = p; }

void DialogScrollView::touchesEnded(Point p, bool) {
    double dx = p.x - touchStart_.x;
    double width = bounds().width();
    if (std::abs(dx) < kSwipeThreshold || width <= 0) return;
    double target = offset_.x - dx;
    if (paging_) {
        // A swipe turns at most one page, in its own direction.
        double page = std::round(offset_.x / width) + (dx < 0 ? 1 : -1);
        target = page * width;
    }
    target = std::clamp(target, 0.0, maxOffset());
    auto self = std::static_pointer_cast<DialogScrollView>(sharedSelf());
    moveContent({target, offset_.y}, true, [self] {
        if (self->delegate_) self->delegate_->scrollViewDidEndDecelerating(self.get());
    });
}
