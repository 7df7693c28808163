#pragma once
// What the game screen needs of the dialog on show (its dialog slot): to lay it out again when the
// screen turns. The dialogs implement it.
class ScreenDialog {
public:
    virtual ~ScreenDialog() = default;
    virtual void layoutSubviewsInternal() = 0;
};
