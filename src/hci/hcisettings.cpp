// The interface switches and the camera mouse buttons with their rules.
#include "src/hci/hcisettings.h"

#include "lib/ivis_opengl/piedraw.h"

#include <cstdio>

// Keeps the interface switches as plain values with their defaults and hands them out through
// getters. The camera buttons are the part with rules: the pan and rotate setters first ask
// buttonAllowed, then take the button away from the other action, so one button never serves both.
// Turning on right-click orders moves bindings off the right button to keep the same rules.
bool rotateRadar = true;
bool radarRotationArrow = true;
bool radarObjectMode = false;
int radarTerrainMode = 0;
bool hostQuitConfirmation = true;
bool lockCameraScrollWhileRotating = false;

namespace
{
bool drawShadows = true;
bool screenShake = true;
bool cameraAcceleration = true;
bool reverseRotation = true;
bool rightClickOrders = false;
bool edgeScrollOutsideWindow = true;
bool groupsMenuEnabled = true;
// An empty value means that no button is bound to the action.
std::optional<MOUSE_KEY_CODE> panButton;
std::optional<MOUSE_KEY_CODE> rotateButton = MOUSE_RMB;

// An empty choice passes, which is how a caller unbinds an action. The right button is refused
// only while it gives orders.
bool buttonAllowed(std::optional<MOUSE_KEY_CODE> button)
{
	if (!button)
		return true;
	if (*button == MOUSE_LMB)
		return false;
	return !(*button == MOUSE_RMB && rightClickOrders);
}
} // namespace

void setDrawShadows(bool enabled)
{
	drawShadows = enabled;
	pie_setShadows(enabled);
}

bool getDrawShadows()
{
	return drawShadows;
}

void setScreenShakeEnabled(bool enabled)
{
	screenShake = enabled;
}

bool getScreenShakeEnabled()
{
	return screenShake;
}

void setCameraAccel(bool enabled)
{
	cameraAcceleration = enabled;
}

bool getCameraAccel()
{
	return cameraAcceleration;
}

void setReverseRotation(bool enabled)
{
	reverseRotation = enabled;
}

bool getReverseRotation()
{
	return reverseRotation;
}

void setRightClickOrders(bool enabled)
{
	// Only the step from off to on moves bindings, and switching off doesn't restore them. With
	// rotation on the right button and panning on the middle one, rotation ends on the middle
	// button and panning on none.
	const bool turnedOn = enabled && !rightClickOrders;
	rightClickOrders = enabled;
	if (turnedOn)
	{
		// The right button now orders: rotation moves to the middle button, panning off the right one.
		if (rotateButton == MOUSE_RMB)
		{
			rotateButton = MOUSE_MMB;
			if (panButton == MOUSE_MMB)
				panButton.reset();
		}
		if (panButton == MOUSE_RMB)
			panButton.reset();
	}
}

bool getRightClickOrders()
{
	return rightClickOrders;
}

bool setPanCameraButton(std::optional<MOUSE_KEY_CODE> button)
{
	if (!buttonAllowed(button))
		return false;
	// This comes after the check, so a refused button leaves both bindings as they were.
	if (button && rotateButton == button)
		rotateButton.reset();
	panButton = button;
	return true;
}

std::optional<MOUSE_KEY_CODE> getPanCameraButton()
{
	return panButton;
}

bool setRotateCameraButton(std::optional<MOUSE_KEY_CODE> button)
{
	if (!buttonAllowed(button))
		return false;
	if (button && panButton == button)
		panButton.reset();
	rotateButton = button;
	return true;
}

std::optional<MOUSE_KEY_CODE> getRotateCameraButton()
{
	return rotateButton;
}

void setEdgeScrollOutsideWindow(bool enabled)
{
	edgeScrollOutsideWindow = enabled;
}

bool getEdgeScrollOutsideWindow()
{
	return edgeScrollOutsideWindow;
}

void setGroupsMenuEnabled(bool enabled)
{
	groupsMenuEnabled = enabled;
}

bool getGroupsMenuEnabled()
{
	return groupsMenuEnabled;
}

VxString formatToVxString(const char *format, uint32_t value)
{
	char buffer[256];
	const int written = std::snprintf(buffer, sizeof(buffer), format, unsigned(value));
	// Text beyond 255 bytes is cut off by the buffer size; a formatting error gives an empty
	// string.
	return written < 0 ? VxString() : VxString::fromUtf8(buffer);
}
