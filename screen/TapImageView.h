#pragma once
// An image view of one square that reports a touch to its delegate: at once with imageTapped, or,
// with the possible-move report, on the next pass of the main run loop.
#include <memory>

#include "platform/ui/ImageView.h"

class CheckersBoardCell;
class TapImageView;

class TapImageViewDelegate {
public:
    virtual ~TapImageViewDelegate() = default;
    virtual void imageTapped(TapImageView* view) = 0;
    virtual void possibleMoveTapped(TapImageView* view) = 0;
};

class TapImageView : public platform::ImageView {
public:
    enum class TapEvent { ImageTapped, PossibleMoveTapped };

    explicit TapImageView(const platform::Rect& frame);
    explicit TapImageView(std::shared_ptr<platform::Image> image);

    TapImageViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TapImageViewDelegate* d) { delegate_ = d; }
    // Empty (ImageTapped) unless set; PossibleMoveTapped is posted with delay 0.
    TapEvent tapEventSelector() const { return selector_; }
    void setTapEventSelector(TapEvent e) { selector_ = e; }
    const std::shared_ptr<CheckersBoardCell>& associatedData() const { return cell_; }
    void setAssociatedData(std::shared_ptr<CheckersBoardCell> cell) { cell_ = std::move(cell); }

    void touchesBegan(platform::Point p) override;
    std::string className() const override { return "TapImageView"; }

private:
    TapImageViewDelegate* delegate_ = nullptr;
    TapEvent selector_ = TapEvent::ImageTapped;
    std::shared_ptr<CheckersBoardCell> cell_;
};
