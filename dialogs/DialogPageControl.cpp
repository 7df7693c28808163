/*
 * A paging dot row: it lays out centred dots, turns a tap into a one-page step beside the lit dot,
 * and draws each dot as a cached disc.
 */
#include "dialogs/DialogPageControl.h"

#include <algorithm>

#include "dialogs/ControlPictures.h"

using namespace platform;

// With no pages the upper bound is 0, so the page becomes 0.
void DialogPageControl::setCurrentPage(int page) { current_ = std::clamp(page, 0, std::max(0, pages_ - 1)); }

Rect DialogPageControl::dotRect(int page) const {
    // Width of the whole row, centred in the bounds; e.g. 3 pages in 100 points start at 30.5 and
    // step 16.
    double row = pages_ * kDotSize + std::max(0, pages_ - 1) * kDotSpacing;
    double x = (bounds().width() - row) / 2 + page * (kDotSize + kDotSpacing);
    return {x, (bounds().height() - kDotSize) / 2, kDotSize, kDotSize};
}

void DialogPageControl::touchesEnded(Point p, bool inside) {
    if (!inside || pages_ <= 1) return;
    int page = p.x < dotRect(current_).midX() ? current_ - 1 : current_ + 1;
    if (page < 0 || page >= pages_) return;
    current_ = page;
    // Holds the control alive while its actions run.
    auto keep = sharedSelf();
    for (const auto& action : actions_) action();
}

void DialogPageControl::drawContent(Painter& painter) const {
    View::drawContent(painter);
    for (int i = 0; i < pages_; ++i) {
        const Color& c = i == current_ ? currentColor_ : dotColor_;
        // Edge width 0 makes a solid disc of the dot's colour.
        auto dot = control_pictures::roundedBox(kDotSize, kDotSize, kDotSize / 2, c, c, 0);
        painter.drawImage(*dot, dotRect(i));
    }
}
