/*
 * A help dialog whose page is an HTML view of links. A link to the "dialog" host is turned into an
 * in-dialog page swap on the main run loop, fading the title and text out and back in. Every other
 * clicked link is opened by the system, with mail links replaced by the support mail address. The
 * dialog is the HTML view's delegate through a raw pointer, so the delegate is cleared both when
 * OK is tapped and on destruction.
 */
#include "dialogs/HelpDialog.h"

#include <cstdio>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/Animation.h"
#include "services/AppVersion.h"
#include "services/DeviceHelper.h"

using namespace platform;

namespace {

constexpr const char* kHead = "<HTML><HEAD><style>a:link{color:#303000;};</style></HEAD>";

// Font sizes are written as whole percentages.
std::string percent(int value) { return std::to_string(value) + "%"; }

// Link text is the localized string for `key`.
std::string anchor(const std::string& address, const std::string& key) {
    return "<a href=\"" + address + "\">" + Bundle::localizedString(key) + "</a>";
}

}  // namespace

// The rect passed in is not used; the size comes from the scale factor.
HelpDialog::HelpDialog(const Rect&) : NonModalDialog({0, 0, 320 * scaleFactor(), 340 * scaleFactor()}) {
    setTestId("dialog.help");
    float s = scaleFactor();
    auto ok = createDefaultButtonWithTitle("OK", action(&HelpDialog::okTapped), 95);
    ok->setTestId("dialog.ok");
    setOkButton(ok);
    addSubview(ok);

    title_ = makeLabel("Help And More", {0, 40 * s, 320 * s, 30 * s}, DialogFontTitle, TextAlignment::Center);
    title_->setTestId("dialog.title");
    addSubview(title_);

    text_ = std::make_shared<HtmlView>(Rect{25 * s, 80 * s, 270 * s, 170 * s});
    text_->setTestId("dialog.page");
    text_->setDelegate(this);
    text_->setOpaque(false);
    text_->setBackgroundColor(Color::clear());
    text_->setShowsVerticalScrollIndicator(false);
    text_->setScrollEnabled(false);
    text_->loadHTMLString(linkPageHTML());
    addSubview(text_);
}

HelpDialog::~HelpDialog() {
    // The view holds a plain pointer to this dialog, which must not outlive it.
    if (text_) text_->setDelegate(nullptr);
}

std::string HelpDialog::pageFontFamily() { return isLocaleEnglishCompatible() ? "Papyrus" : "Noteworthy-Light"; }

std::string HelpDialog::linkPageHTML() {
    // Non-English pages use 90% size; e.g. scale factor 1 gives "117%".
    float f = isLocaleEnglishCompatible() ? 1.0f : 0.9f;
    float size = scaleFactor() * 130.0f;
    size = size * f;
    std::string links = anchor("mailto:" + std::string(DeviceHelper::kSupportAddress), "Contact Support") + "<br>" +
                        anchor(AppVersion::appStoreURL(AppVersion::appID()), "Rate The App") + "<br>" +
                        anchor(AppVersion::boardGamesURL(), "More Board Games") + "<br>" +
                        anchor(AppVersion::moreAppsURL(), "More Our Apps") + "<br>" +
                        anchor("http://dialog/Credits", "Credits");
    return std::string(kHead) + "<BODY style=\"background-color:transparent;font-family:'" + pageFontFamily() +
           "';font-size:" + percent(static_cast<int>(size)) + ";\"><div align=\"center\">" + links +
           "</div></BODY></HTML>";
}

std::string HelpDialog::internalPageHTML(const std::string& body) {
    int size = static_cast<int>(scaleFactor() * 100.0f);
    return std::string(kHead) + "<BODY style=\"background-color:transparent;font-family:'" + pageFontFamily() +
           "';font-size:" + percent(size) + ";\"><div align=\"center\">" + body + "</div></BODY></HTML>";
}

void HelpDialog::layoutSubviewsInternal() {
    NonModalDialog::layoutSubviewsInternal();
    float s = scaleFactor();
    double W = bounds().width(), H = bounds().height();
    // The text spans the width less 25 points each side, and OK is centred 64 points above the
    // bottom.
    text_->setFrame({25 * s, 80 * s, W - 50 * s, 170 * s});
    Rect ok = okButton()->frame();
    okButton()->setFrame({(W - ok.width()) / 2, H - 64 * s, ok.width(), ok.height()});
}

void HelpDialog::okTapped() {
    text_->setDelegate(nullptr);
    dismissDialog();
}

bool HelpDialog::webView(HtmlView*, const WebURL& request, int navigationType) {
    // Loads the dialog makes itself, and any other navigation that is not a link click, go ahead.
    if (navigationType != WebViewNavigationTypeLinkClicked) return true;
    std::weak_ptr<View> weak = sharedSelf();
    if (request.host == "dialog") {
        std::string path = request.path;
        // Runs after this callback returns, and only if the dialog still exists.
        RunLoop::main().post([weak, path] {
            if (auto self = weak.lock()) static_cast<HelpDialog*>(self.get())->handleDialogString(path);
        });
        return false;
    }
    std::string url = request.scheme == "mailto" ? prepareEmailURL(request.absoluteString) : request.absoluteString;
    // The system takes the user out of the game; the dialog stays open behind it.
    RunLoop::main().post([url] { URLOpener::openURL(url); });
    return false;
}

std::string HelpDialog::prepareEmailURL(const std::string& url) {
    // Only mailto addresses are replaced, with the support mail address that carries the app's
    // name.
    if (WebURL::parse(url).scheme != "mailto") return url;
    return DeviceHelper::getSupportEmailURLWithAppName(AppVersion::appName());
}

void HelpDialog::handleDialogString(const std::optional<std::string>& path) {
    if (!path) return;
    auto self = std::static_pointer_cast<HelpDialog>(sharedSelf());
    std::string page = *path;
    Animation::animate(
        0.5, 0, AnimationOptionCurveEaseInOut,
        [self] {
            self->title_->setAlpha(0);
            self->text_->setAlpha(0);
        },
        [self, page](bool) {
            std::string body;
            // Any other path loads an empty page with the title unchanged.
            if (page == "/GameRules" || page == "/Credits") {
                bool rules = page == "/GameRules";
                self->title_->setText(Bundle::localizedString(rules ? "Game Rules" : "Credits"));
                body = Bundle::localizedString(rules ? "Game Rules Text" : "Credits Text");
            }
            self->text_->loadHTMLString(internalPageHTML(body));
            // Inner pages may be longer than the box, so scrolling is turned on for them.
            self->text_->setScrollEnabled(true);
            Animation::animate(0.5, 0, AnimationOptionCurveEaseInOut, [self] {
                self->title_->setAlpha(1);
                self->text_->setAlpha(1);
            });
        });
}
