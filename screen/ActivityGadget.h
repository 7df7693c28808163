#pragma once
// The strip shown while the other side thinks: six dots run across it one after another, each
// rushing in from the left, drifting through the middle and rushing out to the right.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/ImageView.h"

class ActivityGadget : public platform::View {
public:
    // Hidden, idle, six dots at the origin.
    static std::shared_ptr<ActivityGadget> create(const platform::Rect& frame);
    explicit ActivityGadget(const platform::Rect& frame);

    void startAnimating();
    void stopAnimating() { stopAnimatingAnimated(true); }
    void stopAnimatingAnimated(bool animated);
    // Accepted and ignored: the dots run across the gadget's own width.
    void setWidth(double) {}
    void startAnimatingInternal();
    // One step of a dot's chain: none for the first call of a run, else (dot index, stage).
    void animation2Frame(std::optional<std::pair<int, int>> step);

    bool dimAlpha() const { return dimAlpha_; }
    void setDimAlpha(bool on) { dimAlpha_ = on; }
    const std::vector<std::shared_ptr<platform::ImageView>>& items() const { return items_; }
    int animatingCount() const { return animatingCount_; }
    void setAnimatingCount(int n) { animatingCount_ = n; }
    bool tryingAnimateON() const { return tryingAnimateON_; }
    void setTryingAnimateON(bool on) { tryingAnimateON_ = on; }
    int animationPhase() const { return animationPhase_; }

    std::string className() const override { return "ActivityGadget"; }

private:
    std::weak_ptr<ActivityGadget> weakSelf() {
        return std::static_pointer_cast<ActivityGadget>(shared_from_this());
    }
    void later(double delay, std::optional<std::pair<int, int>> step);
    double restAlpha() const { return dimAlpha_ ? 0.0 : 1.0; }

    int animationPhase_ = 0;
    bool tryingAnimateON_ = false;
    bool dimAlpha_ = false;
    std::vector<std::shared_ptr<platform::ImageView>> items_;
    int animatingCount_ = 0;
};
