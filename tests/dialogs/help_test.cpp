#include <string>
#include <vector>

#include "DialogFixture.h"
#include "dialogs/HelpDialog.h"
#include "platform/foundation/URLOpener.h"
#include "services/AppVersion.h"
#include "services/DeviceHelper.h"

using namespace platform;

namespace {

class HelpTest : public UrlRecordingFixture {
protected:
    std::shared_ptr<HelpDialog> open() {
        auto d = std::make_shared<HelpDialog>(Rect{});
        d->setAnimation(DialogAnimationTurnShrink);
        prepare(*d);
        d->presentDialogFromSubstitute(boardBorder_);
        runFor(1.01);
        return d;
    }
    // The run of the page with this text.
    static const HtmlView::Run* run(const HtmlView& page, const std::string& text) {
        for (const auto& r : page.runs())
            if (r.text == text) return &r;
        return nullptr;
    }
    // A tap in the middle of a run, as the window delivers it.
    void tapRun(const HtmlView& page, const std::string& text) {
        const HtmlView::Run* r = run(page, text);
        ASSERT_TRUE(r) << text;
        backend_.tapAt(page.convertToRoot({r->frame.midX(), r->frame.midY() - page.contentOffset()}));
    }

};

TEST_F(HelpTest, LinkListLayoutAndLook) {
    auto d = open();
    EXPECT_TRUE(nearlyEqual(d->frame(), Rect(0, 70, 320, 340)));
    EXPECT_TRUE(nearlyEqual(d->title()->frame(), Rect(0, 40, 320, 30)));
    EXPECT_EQ(d->title()->text(), "Help And More");
    EXPECT_EQ(d->title()->font()->pointSize(), 26);
    EXPECT_TRUE(nearlyEqual(d->text()->frame(), Rect(25, 80, 270, 170)));
    EXPECT_TRUE(nearlyEqual(d->okButton()->frame(), Rect(112.5, 276, 95, 24)));

    const HtmlView& page = *d->text();
    EXPECT_FALSE(page.isOpaque());
    EXPECT_FALSE(page.scrollEnabled());
    EXPECT_FALSE(page.showsVerticalScrollIndicator());
    EXPECT_EQ(page.fontFamily(), "Papyrus");
    EXPECT_DOUBLE_EQ(page.fontSize(), 16 * 1.3);
    EXPECT_TRUE(page.centred());
    EXPECT_EQ(page.linkColor(), Color::rgba(0x30 / 255.0, 0x30 / 255.0, 0));
    // Five links, one per line, centred in the page.
    const char* texts[] = {"Contact Support", "Rate The App", "More Board Games", "More of Our Apps", "Credits"};
    ASSERT_EQ(page.runs().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const auto& r = page.runs()[i];
        EXPECT_EQ(r.text, texts[i]);
        EXPECT_FALSE(r.href.empty());
        EXPECT_NEAR(r.frame.midX(), 135, 0.5) << texts[i];
        if (i > 0) {
            EXPECT_GT(r.frame.y(), page.runs()[i - 1].frame.y());
        }
    }
    // The list fits the page without scrolling.
    EXPECT_LE(page.contentHeight(), 170);
}

TEST_F(HelpTest, PageFontBySizeAndLanguage) {
    struct Case {
        const char* device;
        const char* settings;
        const char* family;
        const char* listSize;
        const char* pageSize;
    };
    const Case cases[] = {
        {"phone", "Settings", "Papyrus", "font-size:130%;", "font-size:100%;"},
        {"phone", "Настройки", "Noteworthy-Light", "font-size:117%;", "font-size:100%;"},
        {"phone", "設定", "Papyrus", "font-size:130%;", "font-size:100%;"},
        {"phone-6", "Settings", "Papyrus", "font-size:152%;", "font-size:117%;"},
        {"tablet", "Ustawienia", "Noteworthy-Light", "font-size:234%;", "font-size:200%;"},
        {"tablet", "Settings", "Papyrus", "font-size:260%;", "font-size:200%;"},
    };
    for (const auto& c : cases) {
        Device::applyProfile(c.device);
        ScopedLocale locale(c.settings);
        std::string list = HelpDialog::linkPageHTML(), page = HelpDialog::internalPageHTML("x");
        EXPECT_NE(list.find(std::string("font-family:'") + c.family + "'"), std::string::npos) << c.device << c.settings;
        EXPECT_NE(list.find(c.listSize), std::string::npos) << c.device << c.settings << list;
        EXPECT_NE(page.find(c.pageSize), std::string::npos) << c.device << c.settings;
    }
}

TEST_F(HelpTest, OutsideLinksOpenThroughTheSystemAfterTheTap) {
    auto d = open();
    const HtmlView& page = *d->text();
    struct Link {
        const char* text;
        std::string url;
    };
    const Link links[] = {
        // The support link's own recipient is replaced by the support mail with the device's details.
        {"Contact Support", DeviceHelper::getSupportEmailURLWithAppName("Chess")},
        {"Rate The App", AppVersion::appStoreURL(AppVersion::appID())},
        {"More Board Games", AppVersion::boardGamesURL()},
        {"More of Our Apps", AppVersion::moreAppsURL()},
    };
    std::string html = page.html();
    for (const auto& link : links) {
        opened.clear();
        tapRun(page, link.text);
        // Opened on the next pass of the run loop, not inside the web view's question.
        EXPECT_TRUE(opened.empty()) << link.text;
        runFor(0.01);
        EXPECT_EQ(opened, std::vector<std::string>{link.url}) << link.text;
        // The link never loads into the page, and the dialog stays.
        EXPECT_EQ(page.html(), html);
        EXPECT_TRUE(inTree(*d));
    }
    EXPECT_NE(links[0].url.find("body="), std::string::npos);
    // A handler that cannot open the URL changes nothing in the dialog.
    handlerAnswer = false;
    tapRun(page, "Rate The App");
    runFor(0.01);
    EXPECT_EQ(page.html(), html);
    EXPECT_EQ(d->title()->text(), "Help And More");
}

TEST_F(HelpTest, CreditsLinkFadesToTheScrollableInternalPage) {
    auto d = open();
    HtmlView& page = *d->text();
    tapRun(page, "Credits");
    runFor(0.01);
    // The fade-out runs; the page is swapped when it ends.
    EXPECT_EQ(d->title()->alpha(), 0);
    EXPECT_EQ(d->text()->alpha(), 0);
    EXPECT_EQ(d->title()->text(), "Help And More");
    runFor(0.5);
    EXPECT_EQ(d->title()->text(), "Credits");
    EXPECT_DOUBLE_EQ(page.fontSize(), 16);
    EXPECT_TRUE(page.scrollEnabled());
    EXPECT_EQ(page.html(), HelpDialog::internalPageHTML(Bundle::localizedString("Credits Text")));
    EXPECT_EQ(page.plainText().substr(0, 6), "Chess\n");
    runFor(0.5);
    EXPECT_EQ(d->title()->alpha(), 1);
    EXPECT_EQ(d->text()->alpha(), 1);
    EXPECT_TRUE(opened.empty());

    // The credits are longer than the page: a drag upwards scrolls, as far as the end and no further.
    ASSERT_GT(page.contentHeight(), 170);
    Point middle = page.convertToRoot({135, 120});
    window_->touchDown(middle);
    window_->touchUp({middle.x, middle.y - 60});
    EXPECT_DOUBLE_EQ(page.contentOffset(), 60);
    for (int i = 0; i < 200; ++i) {
        window_->touchDown(middle);
        window_->touchUp({middle.x, middle.y - 100});
    }
    EXPECT_DOUBLE_EQ(page.contentOffset(), page.contentHeight() - 170);
}

// Records what a view draws, in its own points.
class RecordingPainter : public Painter {
public:
    void fillRect(const Rect& r, const Color&) override { rects.push_back(transform.apply(r)); }
    void drawImage(const Image&, const Rect& r) override { rects.push_back(transform.apply(r)); }
    std::vector<Rect> rects;
};

TEST_F(HelpTest, ScrolledPageDrawsOnlyInsideItsBounds) {
    auto d = open();
    HtmlView& page = *d->text();
    d->handleDialogString("/Credits");
    runFor(1.01);
    page.setContentOffset(37);
    RecordingPainter painter;
    page.drawContent(painter);
    ASSERT_FALSE(painter.rects.empty());
    bool cut = false;
    for (const auto& r : painter.rects) {
        EXPECT_GE(r.minY(), -1e-9);
        EXPECT_LE(r.maxY(), 170 + 1e-9);
        cut = cut || nearlyEqual(r.minY(), 0) || nearlyEqual(r.maxY(), 170);
    }
    // Lines on the edges are drawn in part, not left out.
    EXPECT_TRUE(cut);
}

TEST_F(HelpTest, InternalPagesByPath) {
    auto d = open();
    d->handleDialogString("/GameRules");
    runFor(1.01);
    EXPECT_EQ(d->title()->text(), "Game Rules");
    EXPECT_EQ(d->text()->html(), HelpDialog::internalPageHTML(Bundle::localizedString("Game Rules Text")));
    EXPECT_EQ(d->text()->plainText().substr(0, 10), "The board\n");

    // A path that names no page shows an empty page under the title it had.
    d->handleDialogString("/credits");
    runFor(1.01);
    EXPECT_EQ(d->title()->text(), "Game Rules");
    EXPECT_TRUE(d->text()->runs().empty());
    EXPECT_EQ(d->text()->html(), HelpDialog::internalPageHTML(""));

    // No path: nothing happens.
    std::string before = d->text()->html();
    d->handleDialogString(std::nullopt);
    runFor(1.01);
    EXPECT_EQ(d->text()->html(), before);
}

TEST_F(HelpTest, WebViewQuestions) {
    auto d = std::make_shared<HelpDialog>(Rect{});
    HtmlView* page = d->text().get();
    // Loads that are not link taps are allowed.
    EXPECT_TRUE(d->webView(page, WebURL::parse("about:blank"), WebViewNavigationTypeOther));
    EXPECT_TRUE(d->webView(page, WebURL::parse("http://dialog/Credits"), WebViewNavigationTypeOther));
    // Tapped links are always refused; the host "dialog" (any case) stays inside.
    EXPECT_FALSE(d->webView(page, WebURL::parse("HTTP://Dialog/GameRules"), WebViewNavigationTypeLinkClicked));
    runFor(1.01);
    EXPECT_EQ(d->title()->text(), "Game Rules");
    EXPECT_TRUE(opened.empty());

    const std::string support = DeviceHelper::getSupportEmailURLWithAppName("Chess");
    EXPECT_EQ(HelpDialog::prepareEmailURL("mailto:someone@else.example"), support);
    EXPECT_EQ(HelpDialog::prepareEmailURL("MAILTO:x"), support);
    EXPECT_EQ(HelpDialog::prepareEmailURL("https://a.example/mailto"), "https://a.example/mailto");
    EXPECT_EQ(HelpDialog::prepareEmailURL(""), "");

    WebURL url = WebURL::parse("http://dialog/Credits?x=1#top");
    EXPECT_EQ(url.scheme, "http");
    EXPECT_EQ(url.host, "dialog");
    EXPECT_EQ(url.path, "/Credits");
    EXPECT_EQ(WebURL::parse("mailto:a@b.example").scheme, "mailto");
}

TEST_F(HelpTest, OkClosesAndLeavesTheLinksInert) {
    auto d = open();
    auto page = d->text();
    ASSERT_TRUE(backend_.tap("dialog.ok"));
    EXPECT_EQ(page->delegate(), nullptr);
    EXPECT_EQ(screen_.calls, std::vector<std::string>{"dialogClosing"});
    runFor(1.01);
    EXPECT_EQ(screen_.count("dialogClosed"), 1);
    EXPECT_FALSE(inTree(*d));
    // The page without its dialog opens nothing.
    page->touchesBegan(run(*page, "Rate The App")->frame.origin);
    page->touchesEnded(run(*page, "Rate The App")->frame.origin, true);
    runFor(0.01);
    EXPECT_TRUE(opened.empty());
}

}  // namespace
