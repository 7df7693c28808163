#pragma once
// The panel every dialog derives from: a paper background laid over the game screen. It comes in
// either as an overlay (zooming in over a half-dark shadow that swallows touches) or by a page
// flip in place of one of the screen's views. It also gives every dialog the same look: fonts and
// text colour by language group and the standard framed button.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/NonModalDialogDelegate.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Transform3D.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// Page-flip styles.
inline constexpr int DialogAnimationTurnShrink = 1;
inline constexpr int DialogAnimationTurnShrinkShifted = 2;
inline constexpr int DialogAnimationTurn = 3;
inline constexpr int DialogAnimationSpin = 4;

// Dialog font ids and colour ids.
inline constexpr int DialogFontBody = 1;
inline constexpr int DialogFontTitle = 2;
inline constexpr int DialogFontSmall = 3;
inline constexpr int DialogFontButton = 4;
inline constexpr int DialogFontMessage = 5;
inline constexpr int DialogFontSpare = 6;
inline constexpr int DialogColorText = 1;

// The standard dialog button: a thin frame around a centred label.
class DefaultDialogButton : public platform::Button {
public:
    using platform::Button::Button;
    const platform::Color& borderColor() const { return borderColor_; }
    void setBorderColor(const platform::Color& c) { borderColor_ = c; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    const std::shared_ptr<platform::Label>& label() const { return label_; }
    // The background picture of the pressed state (the button draws its own frame and fill).
    void setPressedPicture(std::shared_ptr<platform::Image> image) { pressed_ = std::move(image); }
    void setLabel(std::shared_ptr<platform::Label> label) { label_ = std::move(label); }

    void drawContent(platform::Painter& painter) const override;
    std::string className() const override { return "DefaultDialogButton"; }

private:
    platform::Color borderColor_;
    double borderWidth_ = 0;
    double cornerRadius_ = 0;
    std::shared_ptr<platform::Label> label_;
    std::shared_ptr<platform::Image> pressed_;
};

class NonModalDialog : public platform::View {
public:
    // A panel of the frame's size; subclasses add their controls above it.
    explicit NonModalDialog(const platform::Rect& frame);
    ~NonModalDialog() override;

    // 2 on a tablet, else the screen's short side / 320; computed at every use.
    static float scaleFactor();
    // The process-wide counter that hands out page-flip styles (1 at start; tests reset it).
    static int transitionCounter();
    static void setTransitionCounter(int value);
    // The turn-away (A) and turn-in (B) transforms of a page-flip style; identity outside 1..4.
    static platform::Transform3D turnAwayTransform(int style);
    static platform::Transform3D turnInTransform(int style);
    // Length of each page-flip phase: 0.4 s for style 3, else 0.5 s (held as a float).
    static double pageFlipPhaseDuration(int style);
    // Sets a view's layer transform; without perspective only its plane part shows.
    static void setLayerTransform(platform::View& view, const platform::Transform3D& t);

    // Presentation and removal.
    void presentDialogOnParent(const std::shared_ptr<platform::View>& parent);
    void dismissDialogFromParent();
    void presentDialogFromSubstitute(const std::shared_ptr<platform::View>& view);
    void dismissDialog();
    void killDialog();
    // Centres the panel in its parent; subclasses call it first, then place their controls.
    virtual void layoutSubviewsInternal();

    // Fields.
    const std::shared_ptr<platform::ImageView>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<platform::ImageView> v) { backgroundImage_ = std::move(v); }
    const std::shared_ptr<platform::Button>& okButton() const { return okButton_; }
    void setOkButton(std::shared_ptr<platform::Button> b) { okButton_ = std::move(b); }
    const std::shared_ptr<platform::View>& substituteView() const { return substituteView_; }
    void setSubstituteView(std::shared_ptr<platform::View> v) { substituteView_ = std::move(v); }
    // Held weakly: the parent holds the dialog while it is on show.
    std::shared_ptr<platform::View> parentView() const { return parentView_.lock(); }
    void setParentView(const std::shared_ptr<platform::View>& v) { parentView_ = v; }
    const std::vector<std::shared_ptr<platform::View>>& viewsToHide() const { return viewsToHide_; }
    void setViewsToHide(std::vector<std::shared_ptr<platform::View>> v) { viewsToHide_ = std::move(v); }
    const std::vector<std::shared_ptr<platform::View>>& viewsToDisable() const { return viewsToDisable_; }
    void setViewsToDisable(std::vector<std::shared_ptr<platform::View>> v) { viewsToDisable_ = std::move(v); }
    int animation() const { return animation_; }
    void setAnimation(int style) { animation_ = style; }
    const std::shared_ptr<platform::View>& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<platform::View> v) { scrollView_ = std::move(v); }
    const std::shared_ptr<platform::View>& contentView() const { return contentView_; }
    void setContentView(std::shared_ptr<platform::View> v) { contentView_ = std::move(v); }
    const std::shared_ptr<platform::View>& shadowView() const { return shadowView_; }
    void setShadowView(std::shared_ptr<platform::View> v) { shadowView_ = std::move(v); }
    NonModalDialogDelegate* delegate() const { return delegate_; }
    void setDelegate(NonModalDialogDelegate* d) { delegate_ = d; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }
    platform::Size originalSize() const { return originalSize_; }
    void setOriginalSize(platform::Size s) { originalSize_ = s; }
    // The scroll view's content size (width, largest bottom edge of the content).
    platform::Size scrollContentSize() const { return scrollContentSize_; }

    // Language of the interface, from the translation of "Settings".
    static bool isLocaleRussian();
    static bool isLocaleGerman();
    static bool isLocaleEnglish();
    static bool isLocalePolish();
    static bool isLocalePortuguese();
    static bool isLocaleSpanish();
    static bool isLocaleItalian();
    static bool isLocaleFrench();
    static bool isLocaleEnglishCompatible();
    static bool isFontModeDefault();
    static bool isFontModeDefaultSmaller();

    // Dialog fonts 1..6 (nullptr for other ids) and colour 1 (nullopt for other ids).
    static std::shared_ptr<platform::Font> getDefaultFontForID(int fontId);
    static std::optional<platform::Color> getDefaultColorForID(int colorId);
    // The framed button; `height` 0 means 24. Not yet placed or added.
    std::shared_ptr<DefaultDialogButton> createDefaultButtonWithTitle(const std::string& title,
                                                                      std::function<void()> action, float width,
                                                                      float height, bool dark);
    std::shared_ptr<DefaultDialogButton> createDefaultButtonWithTitle(const std::string& title,
                                                                      std::function<void()> action, float width,
                                                                      bool dark) {
        return createDefaultButtonWithTitle(title, std::move(action), width, 0, dark);
    }
    std::shared_ptr<DefaultDialogButton> createDefaultButtonWithTitle(const std::string& title,
                                                                      std::function<void()> action, float width) {
        return createDefaultButtonWithTitle(title, std::move(action), width, 0, false);
    }

    std::string className() const override { return "NonModalDialog"; }

protected:
    // A control action that calls a member of the dialog, keeping the dialog alive while it runs
    // (the call may empty the screen's dialog slot).
    template <class D>
    std::function<void()> action(void (D::*member)()) {
        return [this, member] {
            auto keep = sharedSelf();
            (static_cast<D*>(this)->*member)();
        };
    }
    std::shared_ptr<NonModalDialog> sharedDialog() {
        return std::static_pointer_cast<NonModalDialog>(sharedSelf());
    }
    // A label in the dialog look: font id, colour DialogColorText, clear background.
    static std::shared_ptr<platform::Label> makeLabel(const std::string& key, const platform::Rect& frame, int fontId,
                                                      platform::TextAlignment alignment);
    // Shows a label's text as enabled or greyed out.
    static void setLabelEnabled(platform::Label& label, bool enabled);

private:
    // Each presentation or removal step checks it is still the dialog's latest transition, so a
    // kill or a second removal leaves no stale step behind.
    bool isCurrent(unsigned token) const { return token == transition_ && !killed_; }
    // Turns `view` along the style's page-flip path, away from flat (`away`) or back to flat, over
    // `duration` with an ease-in or ease-out pace, then runs `done` unless the transition was
    // replaced or the dialog killed.
    void turnPage(const std::shared_ptr<platform::View>& view, int style, float turn, bool away, double duration,
                  bool easeIn, unsigned token, std::function<void()> done, int keyframe = 0);


    std::shared_ptr<platform::ImageView> backgroundImage_;
    std::shared_ptr<platform::Button> okButton_;
    std::shared_ptr<platform::View> substituteView_;
    std::weak_ptr<platform::View> parentView_;
    std::vector<std::shared_ptr<platform::View>> viewsToHide_;
    std::vector<std::shared_ptr<platform::View>> viewsToDisable_;
    int animation_ = 0;
    std::shared_ptr<platform::View> scrollView_;
    std::shared_ptr<platform::View> contentView_;
    std::shared_ptr<platform::View> shadowView_;
    NonModalDialogDelegate* delegate_ = nullptr;
    std::string identifier_;
    platform::Size originalSize_;
    platform::Size scrollContentSize_;
    unsigned transition_ = 0;
    bool dismissing_ = false;
    bool killed_ = false;
};
