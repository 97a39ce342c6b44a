// The short-lived marker the world view shows over an object a click has just picked.
#pragma once

#include <cstdint>

struct BASE_OBJECT;

struct ObjectIndicator
{
	bool active = false;
	uint32_t startRealTime = 0;
	const BASE_OBJECT *psObj = nullptr;
};

extern ObjectIndicator objectIndicator;

// Starts the 800 ms marker over the object.
void flashObjectIndicator(const BASE_OBJECT *psObj);
