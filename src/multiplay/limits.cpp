// Structure limits: the state of the limiter data.
#include "src/multiplay/limits.h"

namespace
{
bool limiterLoaded = false;
}

bool limiterDataLoaded()
{
	return limiterLoaded;
}

void setLimiterDataLoaded(bool loaded)
{
	limiterLoaded = loaded;
}
