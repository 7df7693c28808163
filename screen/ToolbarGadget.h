#pragma once
// The strip of four icon buttons beside the board: new game, undo, settings, help. The layout
// gives it a size number and, in landscape, a quarter turn; the icons stay upright.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

class ToolbarGadgetDelegate {
public:
    virtual ~ToolbarGadgetDelegate() = default;
    virtual void newTapped() = 0;
    virtual void undoTapped() = 0;
    virtual void settingsTapped() = 0;
    virtual void helpTapped() = 0;
};

class ToolbarGadget : public platform::View {
public:
    using Action = void (ToolbarGadgetDelegate::*)();

    // The background and the four buttons; an empty frame.
    explicit ToolbarGadget(ToolbarGadgetDelegate* delegate);

    void addButtonWithType(int type, const std::string& image, Action action);
    // Size by number: 1 and 2 give 320 x 50, 3 gives 480 x 75, any other 0 x 0. The frame keeps
    // its origin; the background and the buttons are placed for the size.
    void setSizeNo(int n);
    // The strip's own transform; when it is not the identity the button frames are exchanged end
    // for end (so the row reads the same way after the turn) and each button takes the inverse.
    void setContentTransform(const platform::AffineTransform& t);

    const std::vector<std::shared_ptr<platform::Button>>& buttons() const { return buttons_; }
    void setButtons(std::vector<std::shared_ptr<platform::Button>> b) { buttons_ = std::move(b); }
    const std::shared_ptr<platform::ImageView>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<platform::ImageView> v) { backgroundImage_ = std::move(v); }
    ToolbarGadgetDelegate* delegate() const { return delegate_; }
    void setDelegate(ToolbarGadgetDelegate* d) { delegate_ = d; }

    // Size of size number n (width x height).
    static platform::Size sizeForNumber(int n);
    std::string className() const override { return "ToolbarGadget"; }

private:
    void send(Action action);

    std::vector<std::shared_ptr<platform::Button>> buttons_;
    std::shared_ptr<platform::ImageView> backgroundImage_;
    ToolbarGadgetDelegate* delegate_;
};
