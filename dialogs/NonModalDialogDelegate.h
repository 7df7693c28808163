#pragma once
// What a dialog tells its opener (the game screen). The opener is not owned by the dialog.
class NonModalDialog;

class NonModalDialogDelegate {
public:
    virtual ~NonModalDialogDelegate() = default;
    // Before an animated removal starts (optional).
    virtual void dialogClosing(NonModalDialog* dialog) { (void)dialog; }
    // After the dialog has left the screen and the screen's views are back; never after killDialog.
    virtual void dialogClosed(NonModalDialog* dialog) = 0;
    // Two-device games only.
    virtual void surrenderTapped() {}
    virtual void proposeDrawTapped() {}
    virtual void leaderboardsTapped() {}
};
