// Switches of the in-game interface that scripts set.
#pragma once

// A tutorial is running.
extern bool bInTutorial;
// Whether the minimap may be shown.
extern bool radarPermitted;
