#pragma once
// The help page's "web view": a small renderer for the few tags the help page writes (a style
// block with the link colour, a body with font family and size, a centred div, anchors and line
// breaks). Text runs are laid out in lines, links are tappable, and every load and every tapped
// link is first put to the delegate, which may refuse it. Nothing is fetched and nothing is run.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

// A URL taken apart as far as the help page needs: scheme, host and path.
struct WebURL {
    std::string absoluteString;
    std::string scheme;
    std::string host;
    std::string path;
    static WebURL parse(const std::string& text);
};

// The kinds of load the delegate is asked about.
inline constexpr int WebViewNavigationTypeLinkClicked = 0;
inline constexpr int WebViewNavigationTypeOther = 5;

class HtmlView;

class HtmlViewDelegate {
public:
    virtual ~HtmlViewDelegate() = default;
    // Asked before every load; false refuses it.
    virtual bool webView(HtmlView* webView, const WebURL& request, int navigationType) = 0;
    virtual void webViewDidStartLoad(HtmlView* webView) { (void)webView; }
    virtual void webViewDidFinishLoad(HtmlView* webView) { (void)webView; }
    virtual void webView(HtmlView* webView, const std::string& error) {
        (void)webView;
        (void)error;
    }
};

class HtmlView : public platform::View {
public:
    // The size "100%" stands for, and the body's margin, in points (as a web view's defaults).
    static constexpr double kBaseFontSize = 16;
    static constexpr double kBodyMargin = 8;

    explicit HtmlView(const platform::Rect& frame) : View(frame) {}

    // Not owned; nullptr asks nobody and allows every load.
    HtmlViewDelegate* delegate() const { return delegate_; }
    void setDelegate(HtmlViewDelegate* d) { delegate_ = d; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool on) { opaque_ = on; }
    bool scrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool showsVerticalScrollIndicator() const { return verticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool on) { verticalIndicator_ = on; }

    // Shows the page (after asking the delegate, as for any load that is not a tap).
    void loadHTMLString(const std::string& html);
    const std::string& html() const { return html_; }

    // What the page says, as laid out for the view's width.
    struct Run {
        std::string text;
        std::string href;  // empty outside a link
        platform::Rect frame;  // in content points (before scrolling)
    };
    std::string fontFamily() const { return fontFamily_; }
    double fontSize() const { return fontSize_; }
    const platform::Color& linkColor() const { return linkColor_; }
    bool centred() const { return centred_; }
    const std::vector<Run>& runs() const;
    // All text of the page, lines joined by "\n".
    std::string plainText() const;
    double contentHeight() const;
    double contentOffset() const { return offset_; }
    // Clamped to the scrollable range.
    void setContentOffset(double y);
    // The link at a point of the view, or empty.
    std::string linkAt(platform::Point p) const;

    void touchesBegan(platform::Point p) override;
    void touchesEnded(platform::Point p, bool inside) override;
    bool scrollBy(platform::Point delta) override;
    void drawContent(platform::Painter& painter) const override;
    std::string className() const override { return "HtmlView"; }

private:
    struct Piece {
        std::string text;  // a word with its trailing space, or "\n" for a line break
        std::string href;
    };
    void parse(const std::string& html);
    void layout(double width) const;
    std::shared_ptr<platform::Font> font() const { return platform::Font::named(fontFamily_, fontSize_); }

    HtmlViewDelegate* delegate_ = nullptr;
    bool opaque_ = true;
    bool scrollEnabled_ = true;
    bool verticalIndicator_ = true;
    std::string html_;
    std::string fontFamily_ = "Times";
    double fontSize_ = kBaseFontSize;
    platform::Color linkColor_ = platform::Color::rgba(0, 0, 0.93);
    bool centred_ = false;
    std::vector<Piece> pieces_;
    double offset_ = 0;
    platform::Point touchStart_;

    mutable double laidOutWidth_ = -1;
    mutable std::vector<Run> runs_;
    mutable double contentHeight_ = 0;
    mutable std::map<std::string, std::shared_ptr<platform::Image>> rendered_;
};
