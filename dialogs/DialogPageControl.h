#pragma once
// A row of dots, one per page, the current one lit. A tap to the left of the lit dot goes one page
// back, to the right one page on; a change sends the control's actions.
#include <functional>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

class DialogPageControl : public platform::View {
public:
    static constexpr double kDotSize = 7;
    static constexpr double kDotSpacing = 9;

    explicit DialogPageControl(const platform::Rect& frame) : View(frame) {}

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n) { pages_ = n; }
    int currentPage() const { return current_; }
    // Clamped to the pages; sends no action.
    void setCurrentPage(int page);
    const platform::Color& pageIndicatorTintColor() const { return dotColor_; }
    void setPageIndicatorTintColor(const platform::Color& c) { dotColor_ = c; }
    const platform::Color& currentPageIndicatorTintColor() const { return currentColor_; }
    void setCurrentPageIndicatorTintColor(const platform::Color& c) { currentColor_ = c; }
    // Runs on a change of value made by a tap.
    void addTarget(std::function<void()> action) { actions_.push_back(std::move(action)); }

    // The dot of a page, in the control's points.
    platform::Rect dotRect(int page) const;

    void touchesBegan(platform::Point) override {}
    void touchesEnded(platform::Point p, bool inside) override;
    void drawContent(platform::Painter& painter) const override;
    std::string className() const override { return "DialogPageControl"; }

private:
    int pages_ = 0;
    int current_ = 0;
    platform::Color dotColor_ = platform::Color::rgba(102 / 255.0, 54 / 255.0, 8 / 255.0, 0.3);
    platform::Color currentColor_ = platform::Color::rgba(102 / 255.0, 54 / 255.0, 8 / 255.0, 1.0);
    std::vector<std::function<void()>> actions_;
};
