/*
 * Builds and places the pieces of a question dialog: a ready-styled label, and a layout step that
 * reads the dialog's current bounds, so it must run once those bounds are final.
 */
#include "dialogs/QuestionDialogParts.h"

#include "platform/foundation/Bundle.h"

using namespace platform;

std::shared_ptr<Label> makeQuestionLabel(const std::string& key) {
    auto label = std::make_shared<Label>(Rect{});
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(TextAlignment::Center);
    label->setText(Bundle::localizedString(key));
    label->setFont(NonModalDialog::getDefaultFontForID(DialogFontMessage));
    label->setNumberOfLines(0);
    label->setTestId("dialog.text");
    return label;
}

void placeQuestionAndAnswers(NonModalDialog& dialog, Label& question, float textInset,
                             const std::vector<std::pair<View*, float>>& answers) {
    float s = NonModalDialog::scaleFactor();
    double W = dialog.bounds().width(), H = dialog.bounds().height();
    // The question's height is the dialog height minus the scaled inset. Example: a 320 x 310
    // dialog with inset 145 and s = 1 gives the frame (25, 25, 270, 165).
    question.setFrame({25 * s, 25 * s, W - 50 * s, H - textInset * s});
    // Each answer is 180 x 24, centred across. Its offset is measured up from the bottom edge, so
    // a larger offset places it higher: with H = 310 and offset 120 it sits at y = 190.
    for (auto [button, offset] : answers)
        button->setFrame({(W - 180 * s) / 2, H - offset * s, 180 * s, 24 * s});
}
