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
// The panels' own obsolete toggle (default id): a click flips the flag and calls the panel's refill.
std::shared_ptr<MultipleChoiceButton> addPanelObsoleteButton(WIDGET &parent, std::function<void()> refill);
// A two-choice toggle of a panel: each choice with its normal, pressed and highlight images and its tip; a click
// (primary or secondary) gives the new choice to the handler and then shows it.
std::shared_ptr<MultipleChoiceButton> addPanelToggle(WIDGET &parent, int x, bool choice,
                                                     const uint16_t (&images)[2][3], const char *const (&tips)[2],
                                                     std::function<void(bool)> onToggle);
void intSetShowObsolete(bool show);
bool intGetShowObsolete();
