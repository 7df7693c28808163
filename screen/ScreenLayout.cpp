/*
 * Computes the frames of the game screen from the view size, orientation, device kind and gadget
 * sizes, holding no state between calls. A square border spans the shorter side, centred in the
 * longer one. The board inside it is sized by BoardSide, the score panel is centred in the leading
 * margin, and the toolbar sits in the trailing space. The activity strip runs between board and
 * toolbar, and a splash frame covers the screen.
 */
#include "screen/ScreenLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

using platform::Rect;

int BoardPictureSide(double shortSide, double scale, bool tablet) {
    if (tablet) return 688;
    // On phones the picture is 288/320 of the short side in pixels, rounded to a multiple of 8.
    // For example, 320 points at scale 2 gives 576.
    return 8 * static_cast<int>(std::round(shortSide * scale * 288 / 320 / 8));
}

double BoardSide(double shortSide, double scale, bool tablet) {
    if (tablet) return 688;
    // The same side converted back to points and floored, so 576 pixels at scale 2 gives 288.
    return std::floor(BoardPictureSide(shortSide, scale, false) / scale);
}

ScreenLayout LayOutScreen(const ScreenLayoutInput& in) {
    double width = in.view.width, height = in.view.height;
    // Makes width the longer side in landscape: a 320x480 view in landscape becomes 480 wide and
    // 320 high.
    if (in.landscape != (width > height)) std::swap(width, height);
    const double side = std::min(width, height);
    const bool tall = !in.tablet && in.screen.height > 480;
    const bool wide = !in.tablet && in.screen.width > 320;
    // The margins beside and above the square board; the gadgets sit in them.
    const double beside = (width - side) / 2;
    double above = (height - side) / 2;
    if (wide) above = std::round(above);
    const double boardEnd = side + (in.landscape ? beside : above);
    const double board = BoardSide(side, in.scale, in.tablet);
    // Centres the board in its border square: side 320 and board 288 give an inset of 16.
    const double inset = (side - board) / 2;

    ScreenLayout out;
    out.area = {width, height};
    out.boardBorder = {beside, above, side, side};
    out.board = {inset, inset, board, board};
    out.boardPicture = BoardPictureSide(side, in.scale, in.tablet);

    const platform::Size scores = in.scores;
    // In landscape the panel is turned, so its width and height swap.
    out.scores = in.landscape
                     ? Rect{(beside - scores.height) / 2, (height - scores.width) / 2, scores.height, scores.width}
                     : Rect{(width - scores.width) / 2, (above - scores.height) / 2, scores.width, scores.height};

    const double tw = in.toolbar.width, th = in.toolbar.height;
    if (in.landscape) {
        out.toolbar = {(width + boardEnd - th) / 2, (height - tw) / 2, th, tw};
    } else {
        const double y = wide ? std::round(height - 1.2 * th) : tall ? height - th - 10 : height - th;
        out.toolbar = {(width - tw) / 2, y, tw, th};
    }

    // The thinking indicator runs between the board and the toolbar.
    if (in.landscape) {
        const double gap = in.tablet ? 10 : 2;
        out.activity = {(boardEnd + out.toolbar.x() + gap - 10) / 2, 0, 10, height};
    } else {
        // Whichever is nearer the board wins: a fixed gap below it, or the midpoint to the
        // toolbar.
        const double y = std::min(boardEnd + (in.tablet ? 20 : 10), (boardEnd + out.toolbar.y() + 6 - 10) / 2);
        out.activity = {0, y, width, 10};
    }

    // The launch picture covers the whole screen, the status bar's strip included.
    double splash = height;
    // Four listed heights are raised by 20; any other height is kept.
    if (splash == 548) splash = 568;
    else if (splash == 460) splash = 480;
    else if (splash == 1004) splash = 1024;
    else if (splash == 748) splash = 768;
    out.splash = {0, 0, width, splash};
    return out;
}
