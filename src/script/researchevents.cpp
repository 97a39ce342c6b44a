// Interim until the script engine dispatches events: nobody listens yet.
#include "researchevents.h"

__attribute__((weak)) void triggerEventResearched(RESEARCH *, STRUCTURE *, int)
{
}
