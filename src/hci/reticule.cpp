// Reticule button records.
#include "reticule.h"

RETBUTSTATS reticuleButtonStates[NUMRETBUTS];
bool missionResultScreenUp = false;
