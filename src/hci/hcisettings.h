// In-game interface switches that the settings file and the command line set.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/sdl/inputstate.h"

#include <cstdint>
#include <optional>


extern bool rotateRadar;
extern bool radarRotationArrow;
// Friend-foe colours instead of player colours, on the radar and for the console's player lines; a key switches
// it and the settings file keeps it.
extern bool radarObjectMode;
extern int radarTerrainMode;
extern bool hostQuitConfirmation;
extern bool lockCameraScrollWhileRotating;

void setDrawShadows(bool enabled);
bool getDrawShadows();
void setScreenShakeEnabled(bool enabled);
bool getScreenShakeEnabled();
void setCameraAccel(bool enabled);
bool getCameraAccel();
void setReverseRotation(bool enabled);
bool getReverseRotation();
void setRightClickOrders(bool enabled);
bool getRightClickOrders();
bool setPanCameraButton(std::optional<MOUSE_KEY_CODE> button);
std::optional<MOUSE_KEY_CODE> getPanCameraButton();
bool setRotateCameraButton(std::optional<MOUSE_KEY_CODE> button);
std::optional<MOUSE_KEY_CODE> getRotateCameraButton();
void setEdgeScrollOutsideWindow(bool enabled);
bool getEdgeScrollOutsideWindow();
void setGroupsMenuEnabled(bool enabled);
bool getGroupsMenuEnabled();

// A printf format filled with one unsigned value, for labels such as a stored value that no fixed choice offers.
VxString formatToVxString(const char *format, uint32_t value);
