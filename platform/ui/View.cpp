/*
 * Keeps each view's model geometry (centre, bounds size, transform, alpha) and its place in the
 * tree, and derives what is on screen from it. Each geometry setter changes the model value at
 * once; when the value differs, it first reads the presentation value and hands it to record,
 * which ties a tween to the current Animation group. The presentation getters blend from that
 * start to the model value by the group's progress. render walks the tree with those blended
 * values, while hit testing, touch forwarding and toRoot use the model values through toSuperview.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/Clock.h"

namespace platform {

namespace {

double now() { return Clock::current()->now(); }

// Rotation, scales and translation of a transform, so turns tween along the arc.
struct Parts {
    double angle, sx, sy, shear, tx, ty;
};

// sx is the length of the first column and angle its direction; sy is the determinant over sx, so
// a mirror shows as a negative sy. For a quarter turn (a=0, b=1, c=-1, d=0): sx=1, angle=π/2,
// det=1, sy=1, shear=0.
Parts decompose(const AffineTransform& t) {
    double sx = std::hypot(t.a, t.b);
    double angle = std::atan2(t.b, t.a);
    double det = t.a * t.d - t.b * t.c;
    double sy = sx > 1e-12 ? det / sx : 0;
    double shear = sx > 1e-12 ? (t.a * t.c + t.b * t.d) / (sx * sx) : 0;
    return {angle, sx, sy, shear, t.tx, t.ty};
}

// Scales first, then rotates, then places the translation directly, which undoes decompose for any
// transform without shear.
AffineTransform compose(const Parts& p) {
    AffineTransform scale{p.sx, 0, 0, p.sy, 0, 0};  // no shear is ever used
    AffineTransform r = scale.concat(AffineTransform::rotation(p.angle));
    r.tx = p.tx;
    r.ty = p.ty;
    return r;
}

}  // namespace

View::View() = default;

View::View(const Rect& frame) { setFrame(frame); }

View::~View() {
    for (auto& s : subviews_) s->superview_ = nullptr;
}

// The bounds, centred on the origin, go through the transform, and the resulting box is moved onto
// the centre. With 100×40 bounds under a quarter turn, the frame is 40×100 around center_.
Rect View::frame() const {
    Rect b = bounds();
    Rect r = transform_.apply(Rect{-b.width() / 2, -b.height() / 2, b.width(), b.height()});
    return {center_.x + r.x(), center_.y + r.y(), r.width(), r.height()};
}

// A 40×100 frame under a quarter turn gives 100×40 bounds. Under a scale of 2, a 200-wide frame
// gives 100-wide bounds, so frame() returns 200 again.
void View::setFrame(const Rect& f) {
    Size s = f.size;
    if (transform_.isQuarterTurn()) std::swap(s.width, s.height);
    if (!transform_.isIdentity() && !transform_.isQuarterTurn()) {
        // Keep the scale of other transforms out of the bounds, like the platform does for turns.
        Parts p = decompose(transform_);
        if (std::fabs(p.sx) > 1e-12) s.width /= std::fabs(p.sx);
        if (std::fabs(p.sy) > 1e-12) s.height /= std::fabs(p.sy);
    }
    setCenter({f.midX(), f.midY()});
    setBounds({0, 0, s.width, s.height});
}

void View::setBounds(const Rect& b) {
    // The presentation size is read before size_ changes, so a tween that interrupts another
    // starts from what is drawn now, not from the old model value.
    double pres[2] = {presentationSize().width, presentationSize().height};
    Size old = size_;
    size_ = b.size;
    if (!(old == size_)) record(PropSize, pres, 2);
}

void View::setCenter(Point c) {
    Point p = presentationCenter();
    double pres[2] = {p.x, p.y};
    Point old = center_;
    center_ = c;
    if (!(old == c)) record(PropCenter, pres, 2);
}

void View::setTransform(const AffineTransform& t) {
    Parts p = decompose(presentationTransform());
    double pres[6] = {p.angle, p.sx, p.sy, p.shear, p.tx, p.ty};
    bool changed = !transform_.nearlyEquals(t, 1e-12);
    transform_ = t;
    if (changed) record(PropTransform, pres, 6);
}

void View::setAlpha(double a) {
    double pres = presentationAlpha();
    double old = alpha_;
    alpha_ = a;
    if (old != a) record(PropAlpha, &pres, 1);
}

// With no current animation, any tween for the property is dropped so the change shows at once.
// Otherwise the new tween replaces any running one, starting at the presentation value captured by
// the setter.
void View::record(Prop prop, const double* presentation, int count) {
    auto group = Animation::current();
    if (!group) {
        tweens_[prop].reset();
        return;
    }
    Tween tween;
    tween.group = group;
    std::copy(presentation, presentation + count, tween.from);
    tweens_[prop] = tween;
}

// Component i of a property: from 0 to 100 at progress 0.25 gives 25. Once the group is no longer
// active, the model value is returned.
double View::tweenMix(Prop prop, int i, double to, double t) const {
    const auto& tw = tweens_[prop];
    if (!tw || !tw->group->active(t)) return to;
    double k = tw->group->progress(t);
    return tw->from[i] + (to - tw->from[i]) * k;
}

Point View::presentationCenter() const {
    double t = now();
    return {tweenMix(PropCenter, 0, center_.x, t), tweenMix(PropCenter, 1, center_.y, t)};
}

Size View::presentationSize() const {
    double t = now();
    return {tweenMix(PropSize, 0, size_.width, t), tweenMix(PropSize, 1, size_.height, t)};
}

double View::presentationAlpha() const { return tweenMix(PropAlpha, 0, alpha_, now()); }

// The transform is tweened in parts: rotation, scales, shear and translation blend separately, and
// compose rebuilds the result.
AffineTransform View::presentationTransform() const {
    const auto& tw = tweens_[PropTransform];
    double t = now();
    if (!tw || !tw->group->active(t)) return transform_;
    Parts to = decompose(transform_);
    double target[6] = {to.angle, to.sx, to.sy, to.shear, to.tx, to.ty};
    // Turn the short way round.
    double from0 = tw->from[0];
    while (target[0] - from0 > std::numbers::pi + 1e-9) from0 += 2 * std::numbers::pi;
    while (from0 - target[0] > std::numbers::pi + 1e-9) from0 -= 2 * std::numbers::pi;
    // Example of the turn above: from 3.0 to target -3.0 differs by 6 > π, so from0 becomes 3.0 -
    // 2π ≈ -3.28 and the view turns 0.28 rad instead of 6.
    double k = tw->group->progress(t);
    double v[6];
    for (int i = 0; i < 6; ++i) {
        double f = i == 0 ? from0 : tw->from[i];
        v[i] = f + (target[i] - f) * k;
    }
    return compose({v[0], v[1], v[2], v[3], v[4], v[5]});
}

bool View::hasRunningAnimations() const {
    double t = now();
    for (const auto& tw : tweens_)
        if (tw && tw->group->active(t)) return true;
    return false;
}

// hitTest uses this to ignore touches while any property runs under a group that does not allow
// user interaction.
bool View::isAnimatingWithoutInteraction() const {
    double t = now();
    for (const auto& tw : tweens_)
        if (tw && tw->group->active(t) && !tw->group->allowUserInteraction()) return true;
    return false;
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

// A null view or the view itself is ignored. keep holds the view alive while removeFromSuperview
// drops the old parent's reference, and an index past the end appends.
void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view || view.get() == this) return;
    auto keep = view;
    if (view->superview_) view->removeFromSuperview();
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
    view->superview_ = this;
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    auto& list = parent->subviews_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& v) { return v.get() == this; });
    // superview_ is cleared before the erase, which may destroy this view.
    superview_ = nullptr;
    if (it != list.end()) {
        auto keep = *it;  // this view may be owned only by its parent
        list.erase(it);
    }
}

// The last subview is drawn last and hit first, so moving it to the end puts it on top for both.
void View::bringSubviewToFront(View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
}

void View::sendSubviewToBack(View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
}

bool View::isDescendantOf(const View* ancestor) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == ancestor) return true;
    return false;
}

View* View::viewWithTestId(const std::string& id) {
    if (testId_ == id) return this;
    for (auto& s : subviews_)
        if (View* found = s->viewWithTestId(id)) return found;
    return nullptr;
}

View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& s : subviews_)
        if (View* found = s->viewWithTag(tag)) return found;
    return nullptr;
}

// Example: a 100×40 view centred at (200,300) with no transform maps its point (0,0) to (150,280).
AffineTransform View::toSuperview() const {
    return AffineTransform::translation(-size_.width / 2, -size_.height / 2)
        .concat(transform_)
        .concat(AffineTransform::translation(center_.x, center_.y));
}

// The maps are combined from this view upward, so the innermost view's map applies first. The root
// contributes none, matching render, which gives the root no placement.
AffineTransform View::toRoot() const {
    AffineTransform t;
    for (const View* v = this; v; v = v->superview_) {
        if (!v->superview_) break;  // the root's own placement is the window's business
        t = t.concat(v->toSuperview());
    }
    return t;
}

// pointInside is checked before the children, so parts of subviews outside this view's bounds take
// no touches. Children are tried from the top, each with the point mapped into its own space by
// inverting its map to the parent.
View* View::hitTest(Point p) {
    if (hidden_ || alpha_ < 0.01 || !interaction_ || isAnimatingWithoutInteraction()) return nullptr;
    if (!pointInside(p)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto child = *it;
        Point local = child->toSuperview().inverted().apply(p);
        if (View* hit = child->hitTest(local)) return hit;
    }
    return this;
}

void View::touchesBegan(Point p) {
    if (superview_) superview_->touchesBegan(toSuperview().apply(p));
}

void View::touchesEnded(Point p, bool inside) {
    if (superview_) superview_->touchesEnded(toSuperview().apply(p), inside);
}

void View::touchesCancelled() {
    if (superview_) superview_->touchesCancelled();
}

// Uses the presentation values so tweens show, composes this view's map before the parent's, and
// multiplies alpha down the tree. Both are restored so the next sibling starts from the parent's
// state.
void View::render(Painter& painter) const {
    double a = presentationAlpha();
    if (hidden_ || a <= 0.0) return;
    AffineTransform savedTransform = painter.transform;
    double savedAlpha = painter.alpha;
    Size s = presentationSize();
    Point c = presentationCenter();
    if (superview_) {
        AffineTransform local = AffineTransform::translation(-s.width / 2, -s.height / 2)
                                    .concat(presentationTransform())
                                    .concat(AffineTransform::translation(c.x, c.y));
        painter.transform = local.concat(painter.transform);
    }
    painter.alpha *= a;
    drawContent(painter);
    for (const auto& child : subviews_) child->render(painter);
    painter.transform = savedTransform;
    painter.alpha = savedAlpha;
}

void View::drawContent(Painter& painter) const {
    if (!background_.isClear()) painter.fillRect(Rect{0, 0, presentationSize().width, presentationSize().height}, background_);
}

// Prints model values, not what an animation currently shows.
void View::dump(std::ostream& out, int depth) const {
    Rect f = frame();
    out << std::string(depth * 2, ' ') << className();
    if (!testId_.empty()) out << " #" << testId_;
    out << " (" << f.x() << ", " << f.y() << ", " << f.width() << ", " << f.height() << ")";
    if (hidden_) out << " hidden";
    if (alpha_ != 1.0) out << " alpha=" << alpha_;
    if (!transform_.isIdentity()) out << " transformed";
    out << "\n";
    for (const auto& s : subviews_) s->dump(out, depth + 1);
}

}  // namespace platform
