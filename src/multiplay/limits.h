// Structure limits: whether the structure statistics of the limits screen are loaded.
#pragma once

// True once "vrf/limiter_data.vrf" has been loaded for the limits.
bool limiterDataLoaded();
void setLimiterDataLoaded(bool loaded);
