// The toggle with which the player shows or hides obsolete items; the build and manufacture panels and the design
// screen share its one flag.
#pragma once

class WIDGET;

// Adds the toggle (id 4406) to a form; the form's owner handles its clicks.
void makeObsoleteButton(WIDGET &parent);
void intSetShowObsolete(bool show);
bool intGetShowObsolete();
