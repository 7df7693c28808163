#pragma once
// "Help And More": a title, a small page of links (support mail, the store page, the maker's
// board games and apps, the credits) and OK. Links to the host "dialog" stay inside the dialog
// and replace the list by an internal page; every other link is handed to the system.
#include <memory>
#include <optional>
#include <string>

#include "dialogs/HtmlView.h"
#include "dialogs/NonModalDialog.h"
#include "platform/ui/Label.h"

class HelpDialog : public NonModalDialog, public HtmlViewDelegate {
public:
    // The frame is ignored: the panel is always 320 x 340 points times the scale factor.
    explicit HelpDialog(const platform::Rect& frame = {});
    ~HelpDialog() override;

    void layoutSubviewsInternal() override;
    void okTapped();

    // The web view's questions.
    bool webView(HtmlView* webView, const WebURL& request, int navigationType) override;
    void webViewDidStartLoad(HtmlView*) override {}
    void webViewDidFinishLoad(HtmlView*) override {}
    void webView(HtmlView*, const std::string&) override {}

    // Fades to the internal page for the path ("/Credits", "/GameRules"; anything else is empty).
    void handleDialogString(const std::optional<std::string>& path);
    // The support mail URL in place of any mailto URL; other URLs unchanged.
    static std::string prepareEmailURL(const std::string& url);

    // The two pages as the dialog fills them in.
    static std::string linkPageHTML();
    static std::string internalPageHTML(const std::string& body);
    // "Papyrus" in an English-compatible locale, else "Noteworthy-Light".
    static std::string pageFontFamily();

    const std::shared_ptr<HtmlView>& text() const { return text_; }
    void setText(std::shared_ptr<HtmlView> v) { text_ = std::move(v); }
    const std::shared_ptr<platform::Label>& title() const { return title_; }
    void setTitle(std::shared_ptr<platform::Label> l) { title_ = std::move(l); }

    std::string className() const override { return "HelpDialog"; }

private:
    std::shared_ptr<HtmlView> text_;
    std::shared_ptr<platform::Label> title_;
};
