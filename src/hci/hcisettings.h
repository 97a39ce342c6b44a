// In-game interface switches that the settings file and the command line set.
#pragma once

#include "lib/sdl/inputstate.h"

#include <optional>


extern bool rotateRadar;
extern bool radarRotationArrow;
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
