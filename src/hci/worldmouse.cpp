// Mouse state on the world view that unit orders read and set.
#include "hci/worldmouse.h"

#include "lib/sdl/inputstate.h"

bool sensorAssigned = false;

void markSensorAssigned()
{
	sensorAssigned = true;
}

bool isCtrlOrShiftDown()
{
	return keyDown(KEY_LCTRL) || keyDown(KEY_RCTRL) || keyDown(KEY_LSHIFT) || keyDown(KEY_RSHIFT);
}

bool isAltOrderDown()
{
	for (KEY_CODE key : {KEY_RALT, KEY_LALT, KEY_RMETA, KEY_LMETA, KEY_LSUPER, KEY_RSUPER})
	{
		if (keyDown(key))
		{
			return true;
		}
	}
	return false;
}
