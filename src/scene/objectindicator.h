// The short-lived marker the world view shows over an object a click has just picked.
#pragma once

#include <cstdint>

struct BASE_OBJECT;

struct ObjectIndicator
{
	bool active = false;
	uint32_t startRealTime = 0;
	// The object is held by its address and its id: it may die and be freed within the flash, and a later object
	// may take its memory.
	const BASE_OBJECT *psObj = nullptr;
	uint32_t objId = 0;
};

extern ObjectIndicator objectIndicator;

// Starts the 800 ms marker over the object.
void flashObjectIndicator(const BASE_OBJECT *psObj);
// The flashed object while it is still the one that was flashed and alive in its container; null once it is gone.
const BASE_OBJECT *objectIndicatorTarget();
