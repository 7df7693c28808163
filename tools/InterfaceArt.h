#pragma once
// Everything around the board: toolbar and icons, clock and player pictures, the thinking dot,
// dialog paper and message box, choice marks, new-game pictures, snowflakes, launch images.
#include "tools/Canvas.h"
#include "tools/FontBook.h"

namespace assets {

enum class Icon { Play, Undo, Settings, Info };

Canvas renderToolbar(int width, int height);
Canvas renderIcon(Icon icon, int size);
Canvas renderClock(int width, int height);
Canvas renderPlayer(const FontBook& fonts, bool white, int size);
Canvas renderActivityDot(int size);
Canvas renderPaper(int width, int height);
Canvas renderMessageBox(int width, int height);
// A brown ink frame drawn on the paper around a chosen item.
Canvas renderChoiceMark(int width, int height);
Canvas renderPerson(bool light, int size);
Canvas renderSnowflake(int variant, int size);
// The picture shown while the game starts; `scale` is pixels per point.
Canvas renderLaunch(const FontBook& fonts, int width, int height, float scale);

}  // namespace assets
