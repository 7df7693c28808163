#pragma once
// A horizontally scrolling area for the skin chooser: its content lies in a content view moved by
// the content offset. A swipe (a touch that ends away from where it began) scrolls; with paging
// on it comes to rest on a whole page, one page further in the swipe's direction at most, and
// then tells its delegate. The content is drawn cut to the scroll view's bounds.
#include <functional>
#include <memory>

#include "platform/ui/View.h"

class DialogScrollView;

class DialogScrollViewDelegate {
public:
    virtual ~DialogScrollViewDelegate() = default;
    // The scrolling has come to rest after a swipe.
    virtual void scrollViewDidEndDecelerating(DialogScrollView* scrollView) = 0;
};

class DialogScrollView : public platform::View {
public:
    // Length of the settling scroll after a swipe or an animated offset change.
    static constexpr double kScrollDuration = 0.3;
    // A swipe shorter than this (points) does not turn a page.
    static constexpr double kSwipeThreshold = 30;

    explicit DialogScrollView(const platform::Rect& frame);

    // Where the pages go.
    const std::shared_ptr<platform::View>& contentView() const { return content_; }
    platform::Size contentSize() const { return contentSize_; }
    void setContentSize(platform::Size size);
    platform::Point contentOffset() const { return offset_; }
    void setContentOffset(platform::Point offset, bool animated = false);
    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool on) { paging_ = on; }
    bool showsHorizontalScrollIndicator() const { return horizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool on) { horizontalIndicator_ = on; }
    DialogScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(DialogScrollViewDelegate* d) { delegate_ = d; }

    void touchesBegan(platform::Point p) override;
    void touchesEnded(platform::Point p, bool inside) override;
    void drawContent(platform::Painter& painter) const override;
    std::string className() const override { return "DialogScrollView"; }

private:
    double maxOffset() const;
    // Moves the content; `done` runs when an animated move has come to rest (and was not replaced).
    void moveContent(platform::Point offset, bool animated, std::function<void()> done);

    std::shared_ptr<platform::View> content_;
    platform::Size contentSize_;
    platform::Point offset_;
    bool paging_ = false;
    bool horizontalIndicator_ = true;
    DialogScrollViewDelegate* delegate_ = nullptr;
    platform::Point touchStart_;
    unsigned scrollToken_ = 0;
};
