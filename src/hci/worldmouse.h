// Mouse work on the world view: selection clicks and boxes, orders, the line drag of building placement, and
// the modifier keys that change what a click means.
#pragma once

#include <cstdint>
#include <functional>

#include "src/objects/baseobject.h"

struct DROID;

enum DragStatus
{
	DRAG_NONE = 0,
	DRAG_ACTIVE = 1,
	DRAG_RELEASED = 2,
	DRAG_PRESSED = 3, // button down on a valid spot, not yet dragged
};

struct DragBox
{
	int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // screen pixels
	DragStatus status = DRAG_NONE;
	float pulse = 0.f;
};

struct LineDrag
{
	Vector2i pos{0, 0}, pos2{0, 0}; // world units
	DragStatus status = DRAG_NONE;
};

extern DragBox dragBox;
extern LineDrag lineDrag;
// Set while a click assigns units to a sensor.
extern bool sensorAssigned;
void markSensorAssigned();
// The order-debug text of the selected unit: the order code writes it each tick, the world view shows it while
// its order display is on, and clearing the selection empties it.
void setUnitStatusText(const char *text);
const char *unitStatusText();
// Left or right Ctrl or Shift held.
bool isCtrlOrShiftDown();
// Left or right Alt, Meta or Super held: the alternative order of a click.
bool isAltOrderDown();

// The world position under the pointer, as the last drawn frame maps screen to ground.
Vector2i mouseWorldPosition();
// Tests replace the screen-to-ground lookup; an empty function restores the world view's own.
void setMouseWorldLookup(std::function<Vector2i(int32_t screenX, int32_t screenY)> lookup);

void processWorldInput();
void processMouseClickInput();
void dealWithLMB();
void dealWithRMB();
BASE_OBJECT *objectUnderMouse();
void selectClickedDroid(DROID *psDroid, bool force);
void clearPlayerSelection();
void clearSelectionAndPanel();
void selectDroidWithInfo(DROID *psDroid);
void playOrderAcknowledge();
bool anyDroidSelected(unsigned player);
bool cyborgDroidSelected(unsigned player);
bool repairDroidSelected();
void cancelMouseInteraction();
bool isMouseRotating();
bool isMousePanning();
void warnOilBurning();
bool drawnSinceLastFrame(uint32_t frame);
// The structure the last click selected is a laser satellite ready to fire.
bool lasSatIsSelected();
uint32_t worldMouseCurrentFrame();
