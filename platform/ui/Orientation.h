#pragma once
// Interface orientations in the phone platform's numbering, and masks of them.
namespace platform {

enum InterfaceOrientation : int {
    OrientationUnknown = 0,
    OrientationPortrait = 1,
    OrientationPortraitUpsideDown = 2,
    OrientationLandscapeLeft = 3,
    OrientationLandscapeRight = 4,
};

enum InterfaceOrientationMask : int {
    OrientationMaskPortrait = 1 << OrientationPortrait,
    OrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
};

inline bool isLandscape(int o) { return o == OrientationLandscapeLeft || o == OrientationLandscapeRight; }

}  // namespace platform
