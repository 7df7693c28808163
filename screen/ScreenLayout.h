#pragma once
// Where the game screen's parts go, worked out from the screen alone: the view controller places
// its views by it, the board draws its picture and its border letters by it, and the layout tests
// read it. The board's side is decided here and nowhere else.
#include "platform/graphics/Geometry.h"

struct ScreenLayoutInput {
    platform::Size view;      // the view's size, already in the orientation being laid out
    bool landscape = false;
    bool tablet = false;
    platform::Size screen;    // the device's screen in points, portrait
    double scale = 1;         // pixels per point
    platform::Size scores;    // the score gadget's own size, unturned
    platform::Size toolbar;   // the toolbar's own size, unturned
};

// Frames in the view's points, except `board`, which is in the border's. In landscape the three
// gadgets are turned a quarter; their frames are the turned boxes.
struct ScreenLayout {
    platform::Size area;  // the view's size in the orientation laid out
    platform::Rect boardBorder;
    platform::Rect board;
    int boardPicture = 0;  // the board picture's side in pixels
    platform::Rect scores;
    platform::Rect toolbar;
    platform::Rect activity;
    platform::Rect splash;
};

ScreenLayout LayOutScreen(const ScreenLayoutInput& in);

// The board picture's side in pixels, a multiple of 8 near nine tenths of the short side.
int BoardPictureSide(double shortSide, double scale, bool tablet);
// The board's side in whole points: the picture's pixels at the scale, cut to a whole point.
double BoardSide(double shortSide, double scale, bool tablet);
