// Installs the view's answers to game control's hooks (control/viewhooks.h); called once at start-up.
#pragma once

void installViewHooks();
