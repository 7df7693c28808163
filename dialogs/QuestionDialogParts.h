#pragma once
// What the rating prompt and the surrender dialog share: a centred question in the message font
// above a column of 180-point answer buttons.
#include <memory>
#include <string>
#include <vector>

#include "dialogs/NonModalDialog.h"
#include "platform/ui/Label.h"

// The question: the key's translation, centred, font DialogFontMessage, as many lines as needed,
// in the platform's default text colour.
std::shared_ptr<platform::Label> makeQuestionLabel(const std::string& key);

// Lays out the question at (25, 25, W - 50, H - textInset) and centres each answer at H - its
// offset; all numbers in points times the scale factor.
void placeQuestionAndAnswers(NonModalDialog& dialog, platform::Label& question, float textInset,
                             const std::vector<std::pair<platform::View*, float>>& answers);
