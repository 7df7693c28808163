#include "screen/TapImageView.h"

#include "platform/foundation/RunLoop.h"

using namespace platform;

TapImageView::TapImageView(const Rect& frame) : ImageView(frame) { setUserInteractionEnabled(true); }

TapImageView::TapImageView(std::shared_ptr<Image> image) : ImageView(std::move(image)) {
    setUserInteractionEnabled(true);
}

void TapImageView::touchesBegan(Point) {
    if (!delegate_) return;
    if (selector_ == TapEvent::PossibleMoveTapped) {
        std::weak_ptr<View> weak = weak_from_this();
        TapImageViewDelegate* d = delegate_;
        RunLoop::main().post([weak, d] {
            // The view may be gone by the next pass; then there is nothing to report.
            if (auto v = weak.lock()) d->possibleMoveTapped(static_cast<TapImageView*>(v.get()));
        });
    } else {
        delegate_->imageTapped(this);
    }
}
