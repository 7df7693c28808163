#pragma once
// One short text with an OK button, shown as an overlay: the game result and the messages of a
// two-device game.
#include <memory>
#include <string>

#include "dialogs/NonModalDialog.h"
#include "platform/ui/Label.h"

class MessageBox : public NonModalDialog {
public:
    // `text` is a localisation key or a text already translated; `size` in unscaled points.
    explicit MessageBox(const std::string& text) : MessageBox(text, {280, 160}) {}
    MessageBox(const std::string& text, platform::Size size);

    void layoutSubviewsInternal() override;
    void okTapped();

    const std::shared_ptr<platform::Label>& textLabel() const { return textLabel_; }
    void setTextLabel(std::shared_ptr<platform::Label> l) { textLabel_ = std::move(l); }
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }

    std::string className() const override { return "MessageBox"; }

private:
    std::shared_ptr<platform::Label> textLabel_;
    std::string text_;
};
