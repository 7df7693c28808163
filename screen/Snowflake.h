#pragma once
// One flake of the snow effect: an image with its current drift and fall speed, in points per
// three frames.
#include "platform/ui/ImageView.h"

class Snowflake : public platform::ImageView {
public:
    using platform::ImageView::ImageView;

    int dx() const { return dx_; }
    void setDx(int dx) { dx_ = dx; }
    int dy() const { return dy_; }
    void setDy(int dy) { dy_ = dy; }

    std::string className() const override { return "Snowflake"; }

private:
    int dx_ = 0;
    int dy_ = 0;
};
