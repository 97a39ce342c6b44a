// Switches of the in-game interface that scripts set.
#include "interfaceflags.h"

bool bInTutorial = false;
bool radarPermitted = true;
