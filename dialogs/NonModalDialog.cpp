/*
 * Builds the shared dialog panel and moves it on and off screen in one of two ways. In the first,
 * it zooms in over a black shadow added to the parent. In the second, it flips a page: a
 * substitute view turns away and the dialog turns in, and dismissal runs the reverse. Every
 * presentation, removal and kill bumps `transition_`, and the completion steps check their token
 * through isCurrent, so a newer transition or a kill stops older steps. Page flips go through
 * turnPage, which chains keyframes that each apply pageFlipTransform at an eased amount. The
 * static helpers choose fonts, text colour and button placement by language group, found from the
 * translation of "Settings".
 */
#include "dialogs/NonModalDialog.h"

#include <algorithm>
#include <numbers>

#include "dialogs/ControlPictures.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "services/Design.h"
#include "services/Settings.h"
#include "services/SoundEngine.h"

using namespace platform;

namespace {

// Only the main thread creates dialogs, so the counter needs no guard.
int gTransitionCounter = 1;

// Frame and text colour of the standard button; the fill uses the same colour at 5 % alpha, and
// `dark` picks the second one.
const Color kButtonNormal = Color::rgba(102.0f / 255.0f, 54.0f / 255.0f, 8.0f / 255.0f);
const Color kButtonDark = Color::rgba(49.0f / 255.0f, 14.0f / 255.0f, 3.0f / 255.0f);

// At amount 1 a turn of ±1 gives a quarter turn (edge-on) about the y axis and an eighth turn
// about the x axis.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
constexpr float kQuarterPi = std::numbers::pi_v<float> / 4;

// Only the three diagonal scale entries are written into a default-constructed Transform3D.
Transform3D scaling(double sx, double sy, double sz) {
    Transform3D t;
    t.m[0][0] = sx, t.m[1][1] = sy, t.m[2][2] = sz;
    return t;
}

// The steps of a page-flip transform, each concatenated in front of those before it, as the
// platform's layer transform helpers do. `amount` runs from 0 (flat) to 1 (the full transform):
// angles and the shift grow with it and the scales shrink towards their end values.
Transform3D pageFlipTransform(int style, float turn, double amount = 1.0) {
    // Styles outside 1..4, including the field's default 0, give no movement at all.
    if (style < DialogAnimationTurnShrink || style > DialogAnimationSpin) return Transform3D::identity();
    Transform3D t;
    auto step = [&t](const Transform3D& s) { t = s.concat(t); };
    // Interpolates a scale from 1 towards its end value: end 0.01 at amount 0.5 gives 1 + (0.01 -
    // 1) * 0.5 = 0.505.
    auto part = [amount](double end) { return 1.0 + (end - 1.0) * amount; };
    // Only style 2 shifts, and this step comes first, so every later step is concatenated in front
    // of the shift.
    if (style == DialogAnimationTurnShrinkShifted) step(Transform3D::translation(-100 * amount, -100 * amount, 0));
    if (style != DialogAnimationSpin) {
        // With turn -1 and amount 0.5 this is -π/4 about y, then -π/8 about x.
        step(Transform3D::rotation(turn * kHalfPi * amount, 0, 1, 0));
        step(Transform3D::rotation(turn * kQuarterPi * amount, 1, 0, 0));
    } else {
        // The spin style makes a half turn about the (1,1,1) axis while x and y shrink towards 1
        // %.
        step(Transform3D::rotation(std::numbers::pi_v<float> * amount, 1, 1, 1));
        step(scaling(part(0.01), part(0.01), 1));
    }
    // Styles 1 and 2 also shrink to half size on all three axes at the full amount.
    if (style == DialogAnimationTurnShrink || style == DialogAnimationTurnShrinkShifted)
        step(scaling(part(0.5), part(0.5), part(0.5)));
    return t;
}

// A turn is drawn through this many flat keyframes, so the page narrows as it turns instead of
// sliding straight from flat to edge-on.
constexpr int kTurnKeyframes = 10;

// Language detection depends on the exact string the bundle returns for "Settings"; a translation
// matching none of the checks falls into the "other" groups below.
bool settingsTranslationIs(const char* text) { return Bundle::localizedString("Settings") == text; }

// One row per font id: row fontId - 1 gives the point size before scaling.
struct FontEntry {
    float english, western, other;
};
// Sizes of the dialog fonts 1..6: English, Western and Other columns.
constexpr FontEntry kFontSizes[6] = {{15, 15, 16}, {26, 26, 26}, {12, 12, 11},
                                     {18, 16, 16}, {20, 20, 18}, {12.5f, 12, 14}};

}  // namespace

// Draws a rounded box whose fill and frame come from the button's own colour fields, then adds the
// pressed picture on top while the button is highlighted.
void DefaultDialogButton::drawContent(Painter& painter) const {
    // The fill and the frame share the rounded corners; the pressed picture lies inside.
    Size s = presentationSize();
    // An empty or negative size draws nothing, so no zero-sized picture is built.
    if (s.width <= 0 || s.height <= 0) return;
    auto box = control_pictures::roundedBox(s.width, s.height, cornerRadius_, backgroundColor(), borderColor_,
                                            borderWidth_);
    painter.drawImage(*box, {0, 0, s.width, s.height});
    // The pressed picture shows only when both highlighted and set. It is inset by the border
    // width so the frame stays visible: a 100×24 button with border 1.5 gets the picture at (1.5,
    // 1.5), sized 97×21.
    if (isHighlighted())
        if (pressed_)
            painter.drawImage(*pressed_, {borderWidth_, borderWidth_, s.width - 2 * borderWidth_, s.height - 2 * borderWidth_});
}

// Each new dialog takes the next page-flip style from the shared counter and advances it. Counter
// values 1, 2, 3, 4, 5 give styles 2, 3, 4, 1, 2.
NonModalDialog::NonModalDialog(const Rect& frame) : View(frame) {
    animation_ = gTransitionCounter % 4 + 1;
    ++gTransitionCounter;

    // The shadow gets no parent here; presentDialogOnParent adds it. It starts hidden and
    // transparent, and it takes user interaction so touches stop at it instead of reaching the
    // screen beneath.
    shadowView_ = std::make_shared<View>(Rect{});
    shadowView_->setBackgroundColor(Color::black());
    shadowView_->setUserInteractionEnabled(true);
    shadowView_->setAlpha(0);
    shadowView_->setHidden(true);
    shadowView_->setTestId("dialog.shadow");

    // Added before the scroll view, so the paper lies below the content.
    backgroundImage_ = std::make_shared<ImageView>(Design::designImage("OldPaper"));
    addSubview(backgroundImage_);

    // Layout caps the panel at this size and never grows it past it.
    originalSize_ = frame.size;

    scrollView_ = std::make_shared<View>(Rect{});
    scrollView_->setClipsToBounds(true);
    addSubview(scrollView_);
    contentView_ = std::make_shared<View>(Rect{});
    scrollView_->addSubview(contentView_);
}

NonModalDialog::~NonModalDialog() = default;

// Computed at every call. A screen width of 375 gives 375 / 320 = 1.171875.
float NonModalDialog::scaleFactor() {
    if (Screen::isPad()) return 2.0f;
    return Settings::screenSize().width / 320.0f;
}

int NonModalDialog::transitionCounter() { return gTransitionCounter; }
void NonModalDialog::setTransitionCounter(int value) { gTransitionCounter = value; }

Transform3D NonModalDialog::turnAwayTransform(int style) { return pageFlipTransform(style, -1.0f); }
Transform3D NonModalDialog::turnInTransform(int style) { return pageFlipTransform(style, 1.0f); }

double NonModalDialog::pageFlipPhaseDuration(int style) {
    return static_cast<double>(style == DialogAnimationTurn ? 0.4f : 0.5f);
}

void NonModalDialog::setLayerTransform(View& view, const Transform3D& t) { view.setTransform(t.affine()); }

// Sizes everything from the parent's frame; with no live parent W and H stay 0, so the panel and
// its scroll view collapse to zero size.
void NonModalDialog::layoutSubviewsInternal() {
    double W = 0, H = 0;
    if (auto parent = parentView_.lock()) {
        Rect f = parent->frame();
        W = f.width(), H = f.height();
    }
    // The parent may not yet report its turned size.
    if (isLandscape(Application::shared().statusBarOrientation()) && W < H) std::swap(W, H);
    shadowView_->setFrame({0, 0, W, H});
    double w = std::min(static_cast<double>(originalSize_.width), W);
    double h = std::min(static_cast<double>(originalSize_.height), H);
    // Centre and size rather than the frame: a layout during a zoom or a turn must not read the
    // transform's scale into the panel's size.
    setCenter({W / 2, H / 2});
    setBounds({0, 0, w, h});
    backgroundImage_->setFrame({0, 0, w, h});
    // The scroll view starts 16 points below the top and is 102 points shorter than the panel,
    // clamped at 0: a panel 80 high gets a zero-height scroll view.
    scrollView_->setFrame({0, 16, w, std::max(0.0, h - 102)});
    double bottom = 0;
    // The content height is the lowest bottom edge among the content's subviews, or 0 when it has
    // none.
    for (const auto& v : contentView_->subviews()) bottom = std::max(bottom, v->frame().maxY());
    contentView_->setFrame({0, 0, w, bottom});
    scrollContentSize_ = {w, bottom};
}

// Bumping the transition makes a pending removal's completion skip its removal and its
// dialogClosed call. Clearing `dismissing_` lets dismissDialog run again, and dropping the
// substitute sends a later dismissDialog down the overlay path.
void NonModalDialog::presentDialogOnParent(const std::shared_ptr<View>& parent) {
    ++transition_;
    dismissing_ = false;
    parentView_ = parent;
    substituteView_.reset();
    layoutSubviewsInternal();
    shadowView_->setAlpha(0);
    shadowView_->setHidden(false);
    setAlpha(0);
    // The zoom starts from a plain 10 %: a dialog turned to face the player at the top swings
    // round to its turn while it grows.
    AffineTransform t0 = transform();
    setTransform(AffineTransform::scale(0.1, 0.1));
    if (parent) {
        // The shadow is added before the dialog, so it lies between the screen and the panel.
        parent->addSubview(shadowView_);
        parent->addSubview(sharedSelf());
    }
    // The animation block holds a strong reference, so the dialog lives until the zoom ends even
    // if the caller lets it go.
    auto self = sharedDialog();
    Animation::animate(0.5, 0, AnimationOptionCurveEaseIn, [self, t0] {
        self->shadowView_->setAlpha(0.6);
        self->setAlpha(1.0);
        self->setTransform(t0);
    });
}

void NonModalDialog::dismissDialogFromParent() {
    // The completion checks this token, so a re-presentation or a kill during the 0.4 s fade
    // leaves the dialog on screen and the delegate untold.
    unsigned token = ++transition_;
    dismissing_ = true;
    auto self = sharedDialog();
    Animation::animate(
        0.4, 0, AnimationOptionCurveEaseIn,
        [self] {
            self->shadowView_->setAlpha(0);
            self->setAlpha(0);
            self->setTransform(AffineTransform::scale(0.7, 0.7));
        },
        [self, token](bool) {
            if (!self->isCurrent(token)) return;
            self->removeFromSuperview();
            self->shadowView_->removeFromSuperview();
            if (self->delegate_) self->delegate_->dialogClosed(self.get());
        });
}

// Runs two page-flip phases of the style's duration. First the substitute turns away with an
// ease-in pace while the views to hide fade out. Then the substitute is hidden and reset, and the
// dialog is added and turns in from its full turn-in transform back to flat with an ease-out pace.
void NonModalDialog::presentDialogFromSubstitute(const std::shared_ptr<View>& view) {
    SoundEngine::instance().playSound("PaperShift");
    unsigned token = ++transition_;
    dismissing_ = false;
    substituteView_ = view;
    parentView_.reset();
    // The dialog takes the substitute's superview as its parent; a substitute with no superview
    // leaves no parent, so layout gets zero size and the dialog is never added.
    if (view && view->superview()) parentView_ = view->superview()->sharedSelf();
    layoutSubviewsInternal();
    // These views stay disabled until dismissDialog's last phase or killDialog turns them back on.
    for (const auto& v : viewsToDisable_) v->setUserInteractionEnabled(false);
    double d = pageFlipPhaseDuration(animation_);
    int style = animation_;
    auto self = sharedDialog();
    // A copy of the list is captured, so changing viewsToHide while the fade runs does not change
    // which views fade.
    auto views = viewsToHide_;
    Animation::animate(d, 0, AnimationOptionCurveEaseIn, [views] {
        for (const auto& v : views) v->setAlpha(0);
    });
    turnPage(substituteView_, style, -1.0f, true, d, true, token, [self, token, style, d] {
        if (self->substituteView_) {
            self->substituteView_->setHidden(true);
            self->substituteView_->setTransform(AffineTransform::identity());
        }
        // The dialog joins the parent only after the substitute is hidden, so the two never show
        // at once.
        if (auto parent = self->parentView_.lock()) parent->addSubview(self);
        // The dialog starts from the full turn-in transform because turnPage's first keyframe
        // already animates to 0.81 of it.
        setLayerTransform(*self, turnInTransform(style));
        self->turnPage(self, style, 1.0f, false, d, false, token,
                       [self] { setLayerTransform(*self, Transform3D::identity()); });
    });
}

// Reports dialogClosing on both paths. The page-flip path turns the dialog away, then shows the
// substitute and removes the dialog, then fades the hidden views back in while the substitute
// turns in to flat. Only then are controls re-enabled and the delegate told dialogClosed.
void NonModalDialog::dismissDialog() {
    // A second removal (a double tap on a closing button) would report the closing twice.
    if (dismissing_ || killed_) return;
    auto self = sharedDialog();
    if (delegate_) delegate_->dialogClosing(this);
    if (!substituteView_) {
        dismissDialogFromParent();
        return;
    }
    SoundEngine::instance().playSound("PaperShift");
    unsigned token = ++transition_;
    dismissing_ = true;
    int style = animation_;
    // The substitute is still hidden here; it is set to its full turn-in so it appears already
    // turned when shown.
    setLayerTransform(*substituteView_, turnInTransform(style));
    double d = pageFlipPhaseDuration(style);
    turnPage(self, style, -1.0f, true, d, true, token, [self, token, style, d] {
        self->substituteView_->setHidden(false);
        self->removeFromSuperview();
        auto views = self->viewsToHide_;
        Animation::animate(d, 0, AnimationOptionCurveEaseOut | AnimationOptionBeginFromCurrentState, [views] {
            for (const auto& v : views) v->setAlpha(1);
        });
        self->turnPage(self->substituteView_, style, 1.0f, false, d, false, token, [self] {
            setLayerTransform(*self->substituteView_, Transform3D::identity());
            for (const auto& v : self->viewsToDisable_) v->setUserInteractionEnabled(true);
            if (self->delegate_) self->delegate_->dialogClosed(self.get());
        });
    });
}

// Recurses once per keyframe through animation completions and runs `done` after the last. Each
// call animates linearly to the next eased amount, so the pace comes from the uneven steps.
void NonModalDialog::turnPage(const std::shared_ptr<View>& view, int style, float turn, bool away, double duration,
                              bool easeIn, unsigned token, std::function<void()> done, int keyframe) {
    if (keyframe == kTurnKeyframes) {
        done();
        return;
    }
    // At keyframe 4, t = 0.5. Ease-in gives eased 0.25, so turning away reaches amount 0.25.
    // Ease-out gives eased 0.75, so turning back reaches amount 0.25.
    double t = static_cast<double>(keyframe + 1) / kTurnKeyframes;
    double eased = easeIn ? t * t : 1 - (1 - t) * (1 - t);
    double amount = away ? eased : 1 - eased;
    auto self = sharedDialog();
    // Every keyframe takes a tenth of the phase: 0.05 s for a 0.5 s phase.
    Animation::animate(
        duration / kTurnKeyframes, 0, AnimationOptionCurveLinear | AnimationOptionBeginFromCurrentState,
        [&view, style, turn, amount] {
            if (view) setLayerTransform(*view, pageFlipTransform(style, turn, amount));
        },
        [self, view, style, turn, away, duration, easeIn, token, done = std::move(done), keyframe](bool) {
            // A replaced or killed transition stops the chain here, and `done` never runs.
            if (!self->isCurrent(token)) return;
            self->turnPage(view, style, turn, away, duration, easeIn, token, done, keyframe + 1);
        });
}

// Ends the dialog at once, with no animation and no delegate call. It restores the substitute, the
// hidden views and the disabled views. Because nothing clears `killed_`, later dismissDialog calls
// return at once and every token check fails.
void NonModalDialog::killDialog() {
    killed_ = true;
    ++transition_;
    shadowView_->removeFromSuperview();
    if (substituteView_) {
        setLayerTransform(*substituteView_, Transform3D::identity());
        substituteView_->setHidden(false);
    }
    for (const auto& v : viewsToHide_) v->setAlpha(1);
    for (const auto& v : viewsToDisable_) v->setUserInteractionEnabled(true);
    removeFromSuperview();
}

bool NonModalDialog::isLocaleRussian() {
    // "й" may come decomposed as "и" and a combining breve.
    return settingsTranslationIs("Настройки") || settingsTranslationIs("Настрои\xCC\x86ки");
}
bool NonModalDialog::isLocaleGerman() { return settingsTranslationIs("Einstellungen"); }
bool NonModalDialog::isLocaleEnglish() { return settingsTranslationIs("Settings"); }
bool NonModalDialog::isLocalePolish() { return settingsTranslationIs("Ustawienia"); }
bool NonModalDialog::isLocalePortuguese() { return settingsTranslationIs("Ajustes"); }
bool NonModalDialog::isLocaleSpanish() {
    // Composed and decomposed accents count as equal.
    return settingsTranslationIs("Configuración") || settingsTranslationIs("Configuracio\xCC\x81n");
}
bool NonModalDialog::isLocaleItalian() { return settingsTranslationIs("Impostazioni"); }
bool NonModalDialog::isLocaleFrench() {
    return settingsTranslationIs("Paramètres") || settingsTranslationIs("Parame\xCC\x80tres");
}
// True for every language except the two checked, including translations that match no check at
// all.
bool NonModalDialog::isLocaleEnglishCompatible() { return !isLocaleRussian() && !isLocalePolish(); }
bool NonModalDialog::isFontModeDefault() { return isLocaleEnglish(); }
bool NonModalDialog::isFontModeDefaultSmaller() {
    return isLocaleGerman() || isLocalePortuguese() || isLocaleSpanish() || isLocaleItalian() || isLocaleFrench();
}

// English uses Papyrus at the English size, the western group uses Papyrus at the western size,
// and everything else uses Noteworthy-Light. Font id 4 at scale 2 gives English 36, German 32 and
// Russian 32.
std::shared_ptr<Font> NonModalDialog::getDefaultFontForID(int fontId) {
    float s = scaleFactor();
    if (fontId < 1 || fontId > 6) return nullptr;
    const FontEntry& e = kFontSizes[fontId - 1];
    if (isFontModeDefault()) return Font::named("Papyrus", e.english * s);
    if (isFontModeDefaultSmaller()) return Font::named("Papyrus", e.western * s);
    return Font::named("Noteworthy-Light", e.other * s);
}

std::optional<Color> NonModalDialog::getDefaultColorForID(int colorId) {
    if (colorId != DialogColorText) return std::nullopt;
    // Opaque black for English-compatible languages; 70 % alpha for Russian and Polish.
    return Color::black(isLocaleEnglishCompatible() ? 1.0 : 0.7);
}

std::shared_ptr<DefaultDialogButton> NonModalDialog::createDefaultButtonWithTitle(const std::string& title,
                                                                                 std::function<void()> action,
                                                                                 float width, float height, bool dark) {
    float s = scaleFactor();
    const Color& c = dark ? kButtonDark : kButtonNormal;
    // A height of 0 means 24 points, so a 180-wide button at scale 2 is 360×48.
    float h = height == 0 ? 24.0f : height;
    auto button = std::make_shared<DefaultDialogButton>(Rect{0, 0, width * s, h * s});
    button->setBackgroundImage(Image::named("Toolbar.png"), ControlStateHighlighted);
    button->setPressedPicture(Image::named("Toolbar.png"));
    button->setBackgroundColor(c.withAlpha(0.05));
    button->setBorderColor(c.withAlpha(1.0));
    button->setBorderWidth(1.5);
    button->setCornerRadius(4 * s);
    if (action) button->addTarget(std::move(action), ControlEventTouchUpInside);

    // The label sits 3 scaled points lower for English-compatible languages and 1 point higher for
    // the others.
    double y = isLocaleEnglishCompatible() ? 3 * s : -1 * s;
    auto label = std::make_shared<Label>(Rect{0, y, width * s, h * s});
    label->setBackgroundColor(Color::clear());
    label->setTextColor(c.withAlpha(1.0));
    label->setTextAlignment(TextAlignment::Center);
    label->setText(Bundle::localizedString(title));
    // The unscaled width chooses the font: above 40 the button font (id 4), otherwise the small
    // font (id 3).
    label->setFont(getDefaultFontForID(width > 40 ? DialogFontButton : DialogFontSmall));
    label->setAdjustsFontSizeToFitWidth(true);
    button->addSubview(label);
    button->setLabel(label);
    return button;
}

std::shared_ptr<Label> NonModalDialog::makeLabel(const std::string& key, const Rect& frame, int fontId,
                                                 TextAlignment alignment) {
    auto label = std::make_shared<Label>(frame);
    // An empty key gives empty text without a bundle lookup.
    label->setText(key.empty() ? std::string() : Bundle::localizedString(key));
    label->setFont(getDefaultFontForID(fontId));
    label->setTextColor(getDefaultColorForID(DialogColorText).value_or(Color::black()));
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(alignment);
    return label;
}

// The grey keeps the text colour's alpha, so 70 % text stays at 70 % when disabled.
void NonModalDialog::setLabelEnabled(Label& label, bool enabled) {
    Color c = getDefaultColorForID(DialogColorText).value_or(Color::black());
    // Disabled text is drawn grey, as the platform draws a disabled label.
    label.setTextColor(enabled ? c : Color::rgba(0.56, 0.56, 0.56, c.alpha));
}
