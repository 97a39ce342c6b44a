// Game control stands above the simulation and may include what it likes.
#include "multiplay/multiplay.h"
#include "droid/droid.h"
