#pragma once
// Pictures for the dialog's own controls (switch track and knob, slider thumb), drawn at the
// screen's pixel density and kept once made.
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace control_pictures {

// A rounded box of `width` x `height` points with corner radius `radius` (half the height makes
// a pill, half the side of a square a disc), filled with `fill` and edged by `edgeWidth` points of
// `edge`.
std::shared_ptr<platform::Image> roundedBox(double width, double height, double radius, const platform::Color& fill,
                                            const platform::Color& edge, double edgeWidth = 1.0);

}  // namespace control_pictures
