// The toggle with which the player shows or hides obsolete items; the build and manufacture panels and the design
// screen share its one flag.
#pragma once

#include <cstdint>

class WIDGET;

#include <functional>
#include <memory>

class MultipleChoiceButton;

// Adds the toggle (id 4406) to a form; the form's owner handles its clicks.
void makeObsoleteButton(WIDGET &parent);
// The obsolete toggle of a panel that handles its clicks itself.
std::shared_ptr<MultipleChoiceButton> makePanelObsoleteToggle(WIDGET &parent);
// A two-choice toggle of a panel (both mouse buttons press it): each choice with its normal, pressed and
// highlight images and its tip; its owner adds the click handler.
std::shared_ptr<MultipleChoiceButton> makePanelToggle(WIDGET &parent, int x, bool choice,
                                                      const uint16_t (&images)[2][3], const char *const (&tips)[2]);
void intSetShowObsolete(bool show);
bool intGetShowObsolete();
