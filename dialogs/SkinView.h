#pragma once
// The skin chooser: one page per skin of the skin table (its name and its demonstration picture)
// with a page control below. Swiping the pages or tapping the control changes `currentSkin`; the
// choice is read by nothing else, so the skin in use stays as it is. It is made for the settings
// dialog, which never puts a control on screen that opens it.
#include <memory>

#include "dialogs/DialogPageControl.h"
#include "dialogs/DialogScrollView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class NonModalDialog;

class SkinView : public platform::View, public DialogScrollViewDelegate {
public:
    // Call create(): the pages are built after construction.
    static std::shared_ptr<SkinView> create(const platform::Rect& frame);
    explicit SkinView(const platform::Rect& frame);
    ~SkinView() override;

    void pageChanged();
    void scrollViewDidEndDecelerating(DialogScrollView* scrollView) override;

    // Opens a chooser over a dialog's paper: the title fades to "Choose Skin", the chooser fades
    // in under the title and the dialog's OK.
    static std::shared_ptr<SkinView> presentInDialog(NonModalDialog& dialog, const std::shared_ptr<platform::Label>& title);

    int currentSkin() const { return currentSkin_; }
    void setCurrentSkin(int index) { currentSkin_ = index; }
    const std::shared_ptr<DialogScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<DialogPageControl>& pageView() const { return pageView_; }
    const std::shared_ptr<platform::ImageView>& backgroundView() const { return backgroundView_; }

    std::string className() const override { return "SkinView"; }

private:
    void build();

    std::shared_ptr<DialogScrollView> scrollView_;
    std::shared_ptr<DialogPageControl> pageView_;
    std::shared_ptr<platform::ImageView> backgroundView_;
    int currentSkin_ = 0;
};
