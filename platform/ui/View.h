#pragma once
// The view tree. A view is placed by its centre (in its parent's points), its bounds size and a
// transform about its centre. `frame` is the on-screen box in the parent: setting it sets the
// centre and the bounds size (width and height exchanged under a quarter turn), so layout code
// sets a transform before the frame.
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Painter.h"

namespace platform {

class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry (model values; during an animation only the drawing lags behind).
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return {0, 0, size_.width, size_.height}; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point c);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& t);
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    bool isUserInteractionEnabled() const { return interaction_; }
    void setUserInteractionEnabled(bool on) { interaction_ = on; }
    const Color& backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& c) { background_ = c; }
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& c) { tint_ = c; }
    bool clipsToBounds() const { return clips_; }
    void setClipsToBounds(bool on) { clips_ = on; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    // A stable name for tests and tools ("piece.e2", "toolbar.undo").
    const std::string& testId() const { return testId_; }
    void setTestId(std::string id) { testId_ = std::move(id); }

    // Tree.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    bool isDescendantOf(const View* ancestor) const;
    // The first view in this subtree (depth first, this view included) with the test id.
    View* viewWithTestId(const std::string& id);
    View* viewWithTag(int tag);
    std::shared_ptr<View> sharedSelf() { return shared_from_this(); }

    // Coordinates: the map from this view's points to its parent's, and to the root's.
    AffineTransform toSuperview() const;
    AffineTransform toRoot() const;
    Point convertFromRoot(Point p) const { return toRoot().inverted().apply(p); }
    Point convertToRoot(Point p) const { return toRoot().apply(p); }
    Rect frameInRoot() const { return toRoot().apply(bounds()); }

    // Hit testing (point in this view's points). Hidden views, views with alpha below 0.01, with
    // interaction off or under an animation that takes no touches are skipped with their subtree;
    // the last-added sibling is hit first.
    virtual View* hitTest(Point p);
    virtual bool pointInside(Point p) const { return bounds().contains(p); }
    bool isAnimatingWithoutInteraction() const;
    // Touches (points in this view's points). By default a touch goes on to the parent.
    virtual void touchesBegan(Point p);
    virtual void touchesEnded(Point p, bool inside);
    virtual void touchesCancelled();
    // A turn of the mouse wheel moving the content by `delta` (this view's points); true when the
    // view scrolled. The window offers it to the view under the pointer, then to its parents.
    virtual bool scrollBy(Point) { return false; }

    // Drawing: the backend walks the tree with `render`; subclasses draw their content.
    void render(Painter& painter) const;
    virtual void drawContent(Painter& painter) const;
    // The values on screen now (model values unless a tween runs).
    Point presentationCenter() const;
    Size presentationSize() const;
    double presentationAlpha() const;
    AffineTransform presentationTransform() const;
    bool hasRunningAnimations() const;

    // Debugging and tests: one line per view, indented by depth.
    void dump(std::ostream& out, int depth = 0) const;
    virtual std::string className() const { return "View"; }

private:
    struct Tween {
        std::shared_ptr<AnimationGroup> group;
        double from[6] = {0, 0, 0, 0, 0, 0};
    };
    enum Prop { PropCenter, PropSize, PropAlpha, PropTransform, PropCount };
    void record(Prop prop, const double* presentation, int count);
    double tweenMix(Prop prop, int i, double to, double now) const;

    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    Point center_;
    Size size_;
    AffineTransform transform_;
    double alpha_ = 1.0;
    bool hidden_ = false;
    bool interaction_ = true;
    bool clips_ = false;
    Color background_ = Color::clear();
    Color tint_ = Color::rgba(0, 0.478, 1.0);
    int tag_ = 0;
    std::string testId_;
    std::optional<Tween> tweens_[PropCount];
};

}  // namespace platform
