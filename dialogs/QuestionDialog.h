#pragma once
// A question above a column of answers: the rating prompt and the surrender dialog are each this
// with their own texts and taps. The question is centred in the message font, as many lines as
// needed; each answer is a 180-point button centred at its own height above the bottom.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/NonModalDialog.h"
#include "platform/ui/Label.h"

class QuestionDialog : public NonModalDialog {
public:
    void layoutSubviewsInternal() override;

    const std::shared_ptr<platform::Label>& textLabel() const { return textLabel_; }
    void setTextLabel(std::shared_ptr<platform::Label> l) { textLabel_ = std::move(l); }

protected:
    // The dialog's size and the question's bottom inset in points (times the scale factor); the
    // question is the translation of `questionKey`.
    QuestionDialog(float width, float height, const std::string& testId, const std::string& questionKey,
                   float textInset);

    // Adds an answer centred `offset` points above the bottom; its index is the order of adding.
    void addAnswer(const std::string& title, std::function<void()> tapped, const std::string& testId, float offset);
    const std::shared_ptr<DefaultDialogButton>& answer(size_t index) const { return answers_.at(index).button; }
    void setAnswer(size_t index, std::shared_ptr<DefaultDialogButton> b) { answers_.at(index).button = std::move(b); }

private:
    struct Answer {
        std::shared_ptr<DefaultDialogButton> button;
        float offset;
    };
    std::shared_ptr<platform::Label> textLabel_;
    float textInset_;
    std::vector<Answer> answers_;
};
