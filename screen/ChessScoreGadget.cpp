#include "screen/ChessScoreGadget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CheckerMove.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "core/ChessFigure.h"
#include "core/ChessFigureMove.h"
#include "core/MoveRecord.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Screen.h"
#include "services/Durations.h"

using namespace platform;

namespace {

double shortSide() { return Screen::shortSide(); }
bool tablet() { return Screen::isPad(); }
// Label look scale: 2 on a tablet, else the short side over 320.
double lookScale() { return tablet() ? 2.0 : shortSide() / 320.0; }

const char* const kClockFace = "Let's go Digital";
// Our seven-segment face (DSEG7) runs about 30% wider than the clock face the layout was made for;
// at this share of the size the two clocks fit their boxes with a clear gap between them, so they
// do not read as one long number.
constexpr double kClockFaceFit = 0.66;
const char* const kMoveFace = "Arial";
// A long record ("a2xb1=q .122") or clock text shrinks to fit its label, down to this share of
// the size.
constexpr double kMinimumTextScale = 0.5;
// Space kept between a move label and a player picture or the clock.
constexpr double kPictureGap = 2;

std::string squareText(BoardPosition p, bool mirrored) { return SquareName(mirrored ? TurnedSquare(p) : p); }

}  // namespace

std::shared_ptr<ChessScoreGadget> ChessScoreGadget::create(const Rect& frame) {
    auto gadget = std::make_shared<ChessScoreGadget>(frame);
    std::weak_ptr<ChessScoreGadget> weak = gadget;
    RunLoop::main().post([weak] {
        if (auto g = weak.lock()) g->onTimer();
    });
    return gadget;
}

ChessScoreGadget::ChessScoreGadget(const Rect& frame) : ScoreGadget(frame) {
    ScoreGadget::setSizeNo(0);
    centerImage_ = std::make_shared<ImageView>(Image::named("Clock.png"));
    addSubview(centerImage_);
    imageView2_ = std::make_shared<ImageView>(Rect{});
    imageView1_ = std::make_shared<ImageView>(Rect{});
    addSubview(imageView2_);
    addSubview(imageView1_);
    double k = lookScale();
    for (int i = 0; i < 6; ++i) {
        auto l = std::make_shared<Label>(Rect{});
        l->setFont(Font::named(kClockFace, std::round(23 * k) * kClockFaceFit));
        l->setTextColor(Color::rgba(58 / 255.0, 197 / 255.0, 0.8, 0.9));
        l->setTextAlignment(i % 3 == 0 ? TextAlignment::Right : i % 3 == 1 ? TextAlignment::Center : TextAlignment::Left);
        if (i % 3 == 0) {
            // A hundred minutes or more (up to the longest clock's six digits) take more digits
            // than the box was made for; they shrink instead of running into the other clock.
            l->setAdjustsFontSizeToFitWidth(true);
            l->setMinimumScaleFactor(kMinimumTextScale);
        }
        l->setTestId("score.time" + std::to_string(i));
        timeLabels_.push_back(l);
        addSubview(l);
    }
    for (int i = 0; i < 6; ++i) {
        auto l = std::make_shared<Label>(Rect{});
        l->setFont(Font::named(kMoveFace, std::round(11 * k)));
        l->setAdjustsFontSizeToFitWidth(true);
        l->setMinimumScaleFactor(kMinimumTextScale);
        double g = i < 2 ? 1.0 : i < 4 ? 166 / 255.0 : 104 / 255.0;
        l->setTextColor(i < 2 ? Color::white() : Color::rgba(g, i < 4 ? 172 / 255.0 : g, g, 1));
        l->setTextAlignment(i % 2 == 0 ? TextAlignment::Left : TextAlignment::Right);
        l->setTestId("score.move" + std::to_string(i));
        scoreLabels_.push_back(l);
        addSubview(l);
    }
    setImagesSwapped(false);
}

Size ChessScoreGadget::sizeForNumber(int n) {
    Size s;
    switch (n) {
        case 0: s = {320, 52}; break;
        case 1: s = {768, 104}; break;
        case 2: s = {320, 52}; break;
        case 3: s = {768, 83}; break;  // 83.2 rounded
        default: return {0, 0};
    }
    double c = shortSide();
    if (n == 0 && c > 320) s = {std::round(s.width * c / 320), std::round(s.height * c / 320)};
    return s;
}

Size ChessScoreGadget::getSize() const { return sizeForNumber(sizeNo()); }

void ChessScoreGadget::onTimer() {
    if (auto j = judge(); j && j->Status() == StatusPlaying) showTime(j->Duration1(), j->Duration2());
    std::weak_ptr<ChessScoreGadget> weak = std::static_pointer_cast<ChessScoreGadget>(shared_from_this());
    RunLoop::main().post(
        [weak] {
            if (auto g = weak.lock()) g->onTimer();
        },
        1.0);
}

void ChessScoreGadget::showTime() {
    if (auto j = judge()) showTime(j->initialDuration1(), j->initialDuration2());
}

void ChessScoreGadget::showTime(double t1, double t2) {
    bool p = portrait();
    const char* sep = p ? ":" : "";
    double times[2] = {t1, t2};
    for (int k = 0; k < 2; ++k) {
        // Bounded before the integer minutes are taken: a clock restored from a damaged record
        // could exceed what the text (and an integer) can hold.
        const double t = clampedGameDuration(times[k]);
        long minutes = static_cast<long>(t / 60);
        long seconds = static_cast<long>(t) % 60;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%ld%s", t / 60 < 10 ? "0" : "", minutes, sep);
        timeLabels_[3 * k]->setText(buf);
        timeLabels_[3 * k + 1]->setText(p ? "" : ":");
        std::snprintf(buf, sizeof buf, "%s%ld", seconds < 10 ? "0" : "", seconds);
        timeLabels_[3 * k + 2]->setText(buf);
    }
}

std::string ChessScoreGadget::moveToSAN(const std::shared_ptr<CheckerMove>& m) const {
    if (!m) return {};
    // Special records (skip, surrender, draw) move no piece; the list names them instead.
    switch (m->Type()) {
        case MoveTypeSkip: return "skip";
        case MoveTypeSurrender: return "resign";
        case MoveTypeDraw: return "draw";
        default: break;
    }
    auto chess = std::dynamic_pointer_cast<ChessFigureMove>(m);
    // Appended piece by piece: GCC 12 misreads a literal joined to a temporary string as an
    // overlapping copy (-Wrestrict).
    std::string text = squareText(m->FromPos(), swapped());
    if (m->Type() == MoveTypeCapture) text += 'x';
    text += squareText(m->ToPos(), swapped());
    if (chess && m->WasUpgraded()) {
        ChessFigure piece(m->CheckerType(), chess->UpgradeFigureType(), 0);
        text += '=';
        text += piece.ToString().value_or("");
    }
    if (chess && chess->checker() && chess->checker()->FigureType() == FigureKing &&
        std::abs(m->ToPos().HorPos - m->FromPos().HorPos) >= 2)
        text += 'o';
    return text;
}

void ChessScoreGadget::showScore() {
    auto j = judge();
    if (!j) return;
    auto history = j->History();
    auto moves = history ? history->Moves() : CheckersGameHistory::MoveList{};
    size_t n = moves.size();
    bool a = n > 0 && moves.back()->CheckerType() == 1;
    bool p = portrait();
    // A castling step is told by its king, and the kind of a piece changes under a promotion or its
    // undo on the judge's thread: the texts are made under the judge's lock.
    std::vector<std::string> texts;
    j->withBoard([&](const auto&) {
        for (size_t i = 0; i < n && i < 6; ++i) texts.push_back(moveToSAN(moves[n - 1 - i]));
    });
    for (size_t i = 0; i < 6; ++i) {
        size_t index = a ? (i ^ 1) : i;
        auto& label = scoreLabels_[index];
        if (i < n) {
            const std::string& text = texts[i];
            int number = static_cast<int>(n - i);
            if (p && index % 2 == 1)
                label->setText(text + " ." + std::to_string(number));
            else
                label->setText(std::to_string(number) + ". " + text);
        } else {
            label->setText("");
        }
    }
}

void ChessScoreGadget::setImagesSwapped(bool s) {
    setSwapped(s);
    auto black = Image::named("playerBlack.png");
    auto white = Image::named("playerWhite.png");
    if (!s) {
        imageView1_->setImage(black);
        imageView2_->setImage(white);
    } else {
        imageView1_->setImage(white ? mirroredImage(*white) : nullptr);
        imageView2_->setImage(black ? mirroredImage(*black) : nullptr);
    }
}

void ChessScoreGadget::layoutSubviewsInternal() {
    const bool pad = tablet();
    const int n = sizeNo();
    const double c = shortSide();
    const bool p = portrait();
    double m = pad ? 2 : 1;
    double u = pad ? (n == 1 ? 2 : 1.6) : 1;
    if (n == 0 && c > 320) m = u = c / 320;
    const double W = pad ? 768 : std::round(320 * u);
    const double v = std::round(48 * u);
    double x0, b, A;
    if (!pad) {
        x0 = std::round(-6 * u);
        b = std::round(4 * u);
        A = 17 * u;
    } else {
        x0 = 0;
        b = n == 1 ? 8 : 10;
        A = n == 1 ? 17 * u : 17 * u * 0.8;
    }
    const double rA = std::round(A);
    const double X = pad ? 2.4 : u, Y = pad ? 8 : 0, Z = pad ? 0 : 4;
    const AffineTransform& ct = contentTransform();

    // 1. Clock texts follow the orientation.
    for (int i = 0; i < 6; ++i) {
        auto& l = timeLabels_[i];
        if (i % 3 == 1) {
            l->setText(p ? "" : ":");
            continue;
        }
        l->setTransform(ct);
        if (i % 3 == 0 && !l->text().empty()) {
            std::string t = l->text();
            if (p && t.back() != ':') l->setText(t + ":");
            if (!p && t.back() == ':') l->setText(t.substr(0, t.size() - 1));
        }
    }
    // 2. Move texts: number first, or move first in the right column in portrait.
    for (int i = 0; i < 6; ++i) {
        auto& l = scoreLabels_[i];
        std::string t = l->text();
        size_t dot = t.find('.');
        if (t.empty() || dot == std::string::npos) continue;
        double P = static_cast<double>(dot), L = static_cast<double>(t.size());
        if (p && i % 2 == 1 && P <= L / 2 && P > 0 && P + 2 < L && t[dot + 1] == ' ') {
            l->setText(t.substr(dot + 2) + " ." + t.substr(0, dot));
        } else if (P > L / 2 && P >= 2 && P + 1 < L && t[dot - 1] == ' ' && !(p && i % 2 == 1)) {
            l->setText(t.substr(dot + 1) + ". " + t.substr(0, dot - 1));
        }
    }
    // 3. Pictures and move labels turn with the contents.
    imageView1_->setTransform(ct);
    imageView2_->setTransform(ct);
    for (auto& l : scoreLabels_) l->setTransform(ct);
    // 4. Tablet move font.
    if (pad) {
        double size = n == 1 ? 22 : 16;
        for (auto& l : scoreLabels_)
            if (!l->font() || l->font()->pointSize() != size) l->setFont(Font::named(kMoveFace, size));
    }
    if (p) {
        centerImage_->setFrame({(W - 140 * m) / 2, 0, 140 * m, 52 * u});
        for (int k = 0; k < 2; ++k) {
            double e = k == 0 ? W / 2 - 28 * m : W / 2 + 36 * m;
            auto& minutes = timeLabels_[3 * k];
            auto& seconds = timeLabels_[3 * k + 2];
            minutes->setFrame({e - std::round(40 * m), std::round(10 * u), std::round(40 * m), std::round(30 * u)});
            minutes->setTextAlignment(TextAlignment::Right);
            seconds->setFrame({e, std::round(10 * u), std::round(40 * m), std::round(30 * u)});
            seconds->setTextAlignment(TextAlignment::Left);
        }
        imageView2_->setFrame({x0, 0, v, v});
        imageView1_->setFrame({W - x0 - v, 0, v, v});
        for (int i = 0; i < 6; ++i) {
            double x = i % 2 == 0 ? std::round(Y + 38 * X) : std::round(224 * X - Y + Z);
            scoreLabels_[i]->setFrame({x, b + rA * (i / 2), std::round(60 * X) - Z, std::round(12 * u)});
            scoreLabels_[i]->setTextAlignment(i % 2 == 0 ? TextAlignment::Left : TextAlignment::Right);
        }
    } else {
        double O = std::round(2 * u), S = pad ? 32 : 0, f = std::round(5 * u);
        imageView2_->setFrame({O + S, 0, v, v});
        imageView1_->setFrame({W - S - v + O, 0, v, v});
        centerImage_->setFrame({(W - 130 * m) / 2, 0, 130 * m, 52 * u});
        for (int k = 0; k < 2; ++k) {
            double d = k == 0 ? std::round(-38 * u) : std::round(21 * u);
            auto& minutes = timeLabels_[3 * k];
            auto& separator = timeLabels_[3 * k + 1];
            auto& seconds = timeLabels_[3 * k + 2];
            minutes->setFrame({W / 2 - O + d, 1 - f, v, v + 2 * f});
            minutes->setTextAlignment(TextAlignment::Center);
            seconds->setFrame({W / 2 - std::round(28 * u) + d, 1 - f, v, v + 2 * f});
            seconds->setTextAlignment(TextAlignment::Center);
            separator->setFrame({W / 2 + std::round(6 * u) + d, std::round(7 * u) + 2, std::round(40 * u), std::round(30 * u)});
            separator->setTextAlignment(TextAlignment::Left);
        }
        double Y2 = pad ? 12 : 0, s = pad ? rA : rA - 1;
        for (int i = 0; i < 6; ++i) {
            double x = i % 2 == 1 ? 34 * X + std::round(224 * X - Y - Y2) : 34 * X + std::round(Y + Y2 + 46 * X);
            x -= s * (i / 2);
            scoreLabels_[i]->setFrame({x, 0, std::round(12 * X), std::round(52 * u)});
            scoreLabels_[i]->setTextAlignment(TextAlignment::Center);
        }
    }
    keepMovesClearOfPictures();
}

void ChessScoreGadget::keepMovesClearOfPictures() {
    // The layout's own numbers run the outer move labels a few points into the player pictures
    // (more on the larger phones), which put the record numbers on a picture's rim, and the inner
    // ones into the clock's box. Each label keeps to the free space between the picture and the
    // clock on its side, a little clear of both. A label across the strip (portrait) is cut to that
    // space, and its text shrinks as needed. A turned one is a narrow column whose line is drawn
    // across its whole width: it keeps its width and moves into the space instead, so that the
    // line is not drawn over the edge of a column cut narrower than the line.
    const Rect left = imageView2_->frame(), clock = centerImage_->frame(), right = imageView1_->frame();
    struct Space {
        double from, to;
    };
    const auto spaceBeside = [&](const Rect& f) {
        const bool leftSide = f.midX() < clock.midX();
        return Space{(leftSide ? left.maxX() : clock.maxX()) + kPictureGap,
                     (leftSide ? clock.x() : right.x()) - kPictureGap};
    };
    const auto cut = [&](Label& l) {
        const Rect f = l.frame();
        const Space space = spaceBeside(f);
        const double x0 = std::max(f.x(), space.from), x1 = std::min(f.maxX(), space.to);
        if (x0 != f.x() || x1 != f.maxX()) l.setFrame({x0, f.y(), std::max(0.0, x1 - x0), f.height()});
    };
    if (portrait()) {
        for (auto& l : scoreLabels_) cut(*l);
        return;
    }
    // Turned, each player's three lines (every other label, newest first) step to the left. A
    // group moved into its space as a whole keeps its lines evenly spaced; where a group does not
    // fit at the layout's step, both groups take one smaller step of whole points, so that every
    // line of the list stands as far from the next as any other.
    const size_t lines = scoreLabels_.size() / 2;
    double step = scoreLabels_[0]->frame().x() - scoreLabels_[2]->frame().x();
    bool fits = true;
    for (size_t group = 0; group < 2; ++group) {
        const Rect newest = scoreLabels_[group]->frame();
        const Space space = spaceBeside(newest);
        fits = fits && newest.width() <= space.to - space.from;
        step = std::min(step, std::floor((space.to - space.from - newest.width()) / double(lines - 1)));
    }
    if (!fits) {
        for (auto& l : scoreLabels_) cut(*l);
        return;
    }
    for (size_t group = 0; group < 2; ++group) {
        const Rect newest = scoreLabels_[group]->frame();
        const Space space = spaceBeside(newest);
        const double x = std::clamp(newest.x(), space.from + step * double(lines - 1), space.to - newest.width());
        for (size_t line = 0; line < lines; ++line) {
            auto& l = scoreLabels_[group + 2 * line];
            const Rect f = l->frame();
            l->setFrame({x - step * double(line), f.y(), f.width(), f.height()});
        }
    }
}
