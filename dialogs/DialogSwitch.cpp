/*
 * Fixed-size toggle that flips on a tap inside it and draws a pill track with a knob at one end.
 */
#include "dialogs/DialogSwitch.h"

#include "dialogs/ControlPictures.h"

using namespace platform;

DialogSwitch::DialogSwitch(Point origin) : View(Rect{origin.x, origin.y, kWidth, kHeight}) {}

void DialogSwitch::setOrigin(Point origin) { setFrame({origin.x, origin.y, kWidth, kHeight}); }

void DialogSwitch::touchesBegan(Point) {}

void DialogSwitch::touchesEnded(Point, bool inside) {
    if (!inside) return;
    on_ = !on_;
    auto keep = sharedSelf();
    // A copy, and a kept reference, let an action change the list or drop the switch.
    auto actions = actions_;
    for (const auto& a : actions) a();
}

void DialogSwitch::drawContent(Painter& painter) const {
    Size s = presentationSize();
    const Color edge = Color::rgba(0.82, 0.82, 0.82);
    auto track = on_ ? control_pictures::roundedBox(s.width, s.height, s.height / 2, onTint_, onTint_)
                     : control_pictures::roundedBox(s.width, s.height, s.height / 2, Color::white(), edge);
    painter.drawImage(*track, {0, 0, s.width, s.height});
    // Knob 2 points inside the track; at 51 x 31 it is 27 points and sits at x = 22 when on.
    double knob = s.height - 4;
    auto picture = control_pictures::roundedBox(knob, knob, knob / 2, Color::white(), Color::rgba(0.7, 0.7, 0.7));
    double x = on_ ? s.width - knob - 2 : 2;
    painter.drawImage(*picture, {x, 2, knob, knob});
}
