/*
 * Shows the help page without a browser: loadHTMLString asks the delegate, then parse turns the
 * markup into Pieces (one word each, with its link target, or a "\n" break) and reads the link
 * colour, font and centring. layout wraps those pieces into Runs for a given width and caches them
 * until the width changes or a new page loads, so runs(), contentHeight(), linkAt and drawContent
 * all call it first. Touches count as a tap only within 10 points of where they began. Text
 * pictures are kept in rendered_, keyed by text, colour and scale, and are cleared on every new
 * layout.
 */
#include "dialogs/HtmlView.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "dialogs/ClippingPainter.h"
#include "platform/foundation/Log.h"

using namespace platform;

namespace {

// Bytes are cast to unsigned char because passing a negative char to std::tolower is undefined;
// non-ASCII bytes pass through unchanged.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An all-whitespace or empty string gives an empty result; otherwise e - b + 1 is the length of
// the kept middle.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Attributes of a tag's inside ("a href=\"x\" class=y"); names in lower case.
std::map<std::string, std::string> attributes(const std::string& inside) {
    // Scanning starts at the first whitespace, which skips the tag name; `a href="x" class=y`
    // gives {href: x, class: y}, and a tag with no whitespace at all gives an empty map.
    std::map<std::string, std::string> out;
    size_t i = inside.find_first_of(" \t\r\n");
    while (i != std::string::npos && i < inside.size()) {
        while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
        size_t nameStart = i;
        while (i < inside.size() && inside[i] != '=' && !std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
        std::string name = lower(inside.substr(nameStart, i - nameStart));
        // Stops at the end of the tag or at a stray '=' where a name should begin.
        if (name.empty()) break;
        std::string value;
        // A bare attribute such as `nowrap` is stored with an empty value.
        if (i < inside.size() && inside[i] == '=') {
            ++i;
            if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
                char quote = inside[i++];
                size_t end = inside.find(quote, i);
                // An unclosed quote takes the value to the end of the tag.
                if (end == std::string::npos) end = inside.size();
                value = inside.substr(i, end - i);
                // Steps past the closing quote; after an unclosed quote this is size() + 1, which
                // ends the loop.
                i = end + 1;
            } else {
                size_t start = i;
                while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
                value = inside.substr(start, i - start);
            }
        }
        // A repeated attribute keeps its last value.
        out[name] = value;
    }
    return out;
}

// Only these five entities are replaced (&nbsp; becomes a two-byte UTF-8 sequence); any other '&'
// sequence, such as "&copy;", is copied through as written.
std::string decodeEntities(const std::string& s) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", "\xC2\xA0"}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool replaced = false;
        if (s[i] == '&') {
            for (auto [name, text] : entities) {
                size_t n = std::strlen(name);
                if (s.compare(i, n, name) == 0) {
                    out += text;
                    i += n;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += s[i++];
    }
    return out;
}

// "#303000" or "#330" -> colour; `fallback` when it is neither.
Color parseColor(const std::string& text, const Color& fallback) {
    // "#303000" gives red 48/255 (about 0.19), green 48/255 and blue 0.
    std::string hex = trim(text);
    if (hex.empty() || hex[0] != '#') return fallback;
    hex = hex.substr(1);
    // The short form doubles each digit, so "#330" becomes "330000" wait
    if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    // Any length other than 6 after expansion, or a non-hex digit, returns the fallback unchanged.
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return fallback;
    auto byte = [&](int i) { return std::stoi(hex.substr(i, 2), nullptr, 16) / 255.0; };
    return Color::rgba(byte(0), byte(2), byte(4));
}

}  // namespace

WebURL WebURL::parse(const std::string& text) {
    WebURL url;
    url.absoluteString = text;
    size_t colon = text.find(':');
    // With no colon, or a colon first, the whole text is the path and the scheme stays empty.
    if (colon == std::string::npos || colon == 0) {
        url.path = text;
        return url;
    }
    url.scheme = lower(text.substr(0, colon));
    std::string rest = text.substr(colon + 1);
    size_t end = rest.find_first_of("?#");
    std::string hierarchy = rest.substr(0, end);
    if (hierarchy.rfind("//", 0) == 0) {
        size_t slash = hierarchy.find('/', 2);
        // Only the scheme and host are lowercased; the path keeps its case.
        url.host = lower(hierarchy.substr(2, slash == std::string::npos ? std::string::npos : slash - 2));
        if (slash != std::string::npos) url.path = hierarchy.substr(slash);
    } else {
        url.path = hierarchy;
    }
    return url;
}

void HtmlView::loadHTMLString(const std::string& html) {
    // The delegate sees every page load as "about:blank" of type Other; a refusal leaves the old
    // page, its layout and its scroll offset untouched.
    if (delegate_ && !delegate_->webView(this, WebURL::parse("about:blank"), WebViewNavigationTypeOther)) return;
    if (delegate_) delegate_->webViewDidStartLoad(this);
    html_ = html;
    parse(html);
    offset_ = 0;
    // Forces the next runs(), contentHeight() or draw to lay out again, whatever the width.
    laidOutWidth_ = -1;
    if (delegate_) delegate_->webViewDidFinishLoad(this);
}

void HtmlView::parse(const std::string& html) {
    // Only centring is reset; the link colour, font family and font size keep the previous page's
    // values when the new page does not set them.
    pieces_.clear();
    centred_ = false;
    std::string href;
    bool pendingSpace = false;
    // Whitespace runs collapse into one pending space, which is attached to the word before it, so
    // "Hi  there" becomes the pieces "Hi " and "there".
    auto addText = [&](const std::string& raw) {
        std::string text = decodeEntities(raw);
        for (char c : text) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                pendingSpace = true;
                continue;
            }
            bool lineStart = pieces_.empty() || pieces_.back().text == "\n";
            // A space at the start of a line is dropped instead of attached.
            if (pendingSpace && !lineStart && pieces_.back().text.back() != ' ') pieces_.back().text += ' ';
            // A new piece begins after a space, at a line start, or where the link target changes,
            // so a word crossing an anchor boundary is split into two pieces.
            if (pendingSpace || lineStart || pieces_.back().href != href || pieces_.back().text.back() == ' ')
                pieces_.push_back({std::string(1, c), href});
            else
                pieces_.back().text += c;
            pendingSpace = false;
        }
    };
    size_t i = 0;
    while (i < html.size()) {
        size_t open = html.find('<', i);
        // The text before the next '<', or all the rest when there is none.
        addText(html.substr(i, open == std::string::npos ? std::string::npos : open - i));
        if (open == std::string::npos) break;
        size_t close = html.find('>', open);
        // An unclosed '<' ends parsing; text after it is never shown.
        if (close == std::string::npos) break;
        std::string inside = html.substr(open + 1, close - open - 1);
        i = close + 1;
        if (inside.empty()) continue;
        // A leading '/' stays in the name, so "/a" is told apart from "a", while "br/" reads as
        // "br".
        std::string name = lower(inside.substr(0, inside.find_first_of(" \t\r\n/", inside[0] == '/' ? 1 : 0)));
        auto attrs = attributes(inside);
        if (name == "style") {
            // The closing tag is found without regard to case, and nothing up to it is shown as
            // text.
            size_t end = lower(html).find("</style>", i);
            std::string css = html.substr(i, end == std::string::npos ? std::string::npos : end - i);
            size_t link = css.find("a:link");
            // Only the first "color:" after "a:link" is read, up to ';' or '}':
            // "a:link{color:#303000}" gives "#303000".
            size_t color = link == std::string::npos ? link : css.find("color:", link);
            if (color != std::string::npos) {
                size_t stop = css.find_first_of(";}", color);
                linkColor_ = parseColor(css.substr(color + 6, stop - color - 6), linkColor_);
            }
            // Skips the 8 characters of "</style>"; a style block without one consumes the rest of
            // the page.
            i = end == std::string::npos ? html.size() : end + 8;
        } else if (name == "body") {
            std::stringstream style(attrs["style"]);
            std::string declaration;
            while (std::getline(style, declaration, ';')) {
                size_t colon = declaration.find(':');
                if (colon == std::string::npos) continue;
                std::string property = lower(trim(declaration.substr(0, colon)));
                std::string value = trim(declaration.substr(colon + 1));
                if (property == "font-family") {
                    // Quotes are removed, so "'Papyrus'" becomes Papyrus.
                    value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '\'' || c == '"'; }),
                                value.end());
                    if (!value.empty()) fontFamily_ = value;
                } else if (property == "font-size") {
                    double number = std::atof(value.c_str());
                    // "150%" gives 16 * 150 / 100 = 24 points and "20px" gives 20; zero, negative
                    // or unreadable sizes are ignored.
                    if (number > 0) fontSize_ = value.find('%') != std::string::npos ? kBaseFontSize * number / 100 : number;
                }
            }
        } else if (name == "div") {
            // One centred div centres the whole page; "</div>" does not undo it.
            centred_ = centred_ || lower(attrs["align"]) == "center";
        } else if (name == "a") {
            // An anchor without href leaves its text as plain text; a nested anchor replaces the
            // outer target, and the first "</a>" ends both.
            href = attrs["href"];
        } else if (name == "/a") {
            href.clear();
        } else if (name == "br") {
            // A break drops the pending space, so the next line starts with no leading space.
            pieces_.push_back({"\n", {}});
            pendingSpace = false;
        }
    }
}

void HtmlView::layout(double width) const {
    // Cached by width; a new page sets laidOutWidth_ to -1 so that its first layout always runs.
    if (width == laidOutWidth_) return;
    laidOutWidth_ = width;
    runs_.clear();
    rendered_.clear();
    auto f = font();
    double lineHeight = f->lineHeight();
    double available = std::max(0.0, width - 2 * kBodyMargin);
    std::vector<std::vector<const Piece*>> lines(1);
    double used = 0;
    for (const auto& piece : pieces_) {
        if (piece.text == "\n") {
            lines.emplace_back();
            used = 0;
            continue;
        }
        // Only the visible word is measured for fit, so a word fits even when its trailing space
        // would overflow; used then adds the full width, space included.
        double wordWidth = f->measure(trim(piece.text)).width;
        // A word is never moved off an empty line, so a word wider than the line stays alone on
        // its own line.
        if (!lines.back().empty() && used + wordWidth > available) {
            lines.emplace_back();
            used = 0;
        }
        lines.back().push_back(&piece);
        used += f->measure(piece.text).width;
    }
    // A closing break does not add a blank last line; a page with no pieces keeps its one empty
    // line.
    if (lines.back().empty() && lines.size() > 1) lines.pop_back();
    for (size_t n = 0; n < lines.size(); ++n) {
        std::vector<Run> line;
        for (const Piece* piece : lines[n]) {
            // Neighbouring pieces with the same target are merged, so a link of several words is
            // one run.
            if (line.empty() || line.back().href != piece->href)
                line.push_back({piece->text, piece->href, {}});
            else
                line.back().text += piece->text;
        }
        if (!line.empty()) {
            std::string& last = line.back().text;
            // Removes the trailing space of the line's last run so it adds no width to centring.
            last.erase(last.find_last_not_of(' ') + 1);
        }
        double x = 0;
        for (auto& run : line) {
            double w = f->measure(run.text).width;
            // The y position comes from the line index, so an empty line left by two breaks still
            // takes its height.
            run.frame = {x, kBodyMargin + n * lineHeight, w, lineHeight};
            x += w;
        }
        double shift = kBodyMargin + (centred_ ? std::max(0.0, (available - x) / 2) : 0);
        for (auto& run : line) {
            run.frame.origin.x += shift;
            runs_.push_back(std::move(run));
        }
    }
    // Three lines of height 20 give 16 + 60 = 76.
    contentHeight_ = pieces_.empty() ? 0 : 2 * kBodyMargin + lines.size() * lineHeight;
}

const std::vector<HtmlView::Run>& HtmlView::runs() const {
    layout(bounds().width());
    return runs_;
}

std::string HtmlView::plainText() const {
    std::string out;
    double lastY = -1;
    for (const auto& run : runs()) {
        // A line change is seen as a change of y; -1 cannot match, since every run starts at least
        // 8 points down. Empty lines have no runs and so vanish from the text.
        if (lastY >= 0 && run.frame.y() != lastY) out += '\n';
        lastY = run.frame.y();
        out += run.text;
    }
    return out;
}

double HtmlView::contentHeight() const {
    layout(bounds().width());
    return contentHeight_;
}

void HtmlView::setContentOffset(double y) {
    // Content shorter than the view can only sit at offset 0.
    offset_ = std::clamp(y, 0.0, std::max(0.0, contentHeight() - bounds().height()));
}

std::string HtmlView::linkAt(Point p) const {
    for (const auto& run : runs()) {
        Rect box = run.frame;
        // Run frames are in content coordinates; moving them up by the offset compares them with
        // the view point.
        box.origin.y -= offset_;
        if (!run.href.empty() && box.contains(p)) return run.href;
    }
    return {};
}

void HtmlView::touchesBegan(Point p) { touchStart_ = p; }

void HtmlView::touchesEnded(Point p, bool inside) {
    double dy = p.y - touchStart_.y;
    // Movement over 10 points on either axis is a drag; dragging the finger down lowers the
    // offset, which moves the page toward its top.
    if (std::abs(dy) > 10 || std::abs(p.x - touchStart_.x) > 10) {
        // A drag scrolls the page when scrolling is on; it never follows a link.
        if (scrollEnabled_) setContentOffset(offset_ - dy);
        return;
    }
    // A touch that ended outside the view follows no link.
    if (!inside) return;
    std::string href = linkAt(p);
    if (href.empty()) return;
    WebURL url = WebURL::parse(href);
    if (delegate_ && !delegate_->webView(this, url, WebViewNavigationTypeLinkClicked)) return;
    // Pages are never fetched: an allowed link leaves the page as it is.
    Log("web view does not load linked pages");
}

bool HtmlView::scrollBy(Point delta) {
    // False when scrolling is off, so the caller knows the scroll was not taken.
    if (!scrollEnabled_) return false;
    setContentOffset(offset_ - delta.y);
    return true;
}

void HtmlView::drawContent(Painter& painter) const {
    View::drawContent(painter);
    Size box = presentationSize();
    layout(box.width);
    auto f = font();
    // Text is rendered at least at scale 1, and the cache key includes the scale so each scale
    // keeps its own pictures.
    double scale = std::max(1.0, painter.scale);
    // The underline is fontSize / 16 thick, at least 1: 24-point text gets 1.5.
    double underline = std::max(1.0, fontSize_ / 16);
    // Lines cut by the view's edge are cut off there.
    ClippingPainter clipped(painter, painter.transform, {0, 0, box.width, box.height});
    for (const auto& run : runs_) {
        double top = run.frame.y() - offset_, bottom = top + run.frame.height();
        // Runs wholly above or below the visible area, and empty runs, are skipped.
        if (bottom <= 0 || top >= box.height || run.text.empty()) continue;
        const Color& color = run.href.empty() ? Color::black() : linkColor_;
        std::ostringstream key;
        key << run.text << '|' << color.red << ',' << color.green << ',' << color.blue << '|' << scale;
        auto& image = rendered_[key.str()];
        if (!image) image = f->render(run.text, color, scale);
        // A run whose text could not be rendered is left out, underline included.
        if (!image) continue;
        // Centres the picture vertically in its line.
        double y = top + (run.frame.height() - image->height()) / 2;
        clipped.drawImage(*image, {run.frame.x(), y, image->width(), image->height()});
        if (!run.href.empty())
            clipped.fillRect({run.frame.x(), top + run.frame.height() * 0.82, run.frame.width(), underline}, color);
    }
}
