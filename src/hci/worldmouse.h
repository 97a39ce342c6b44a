// Mouse state on the world view that unit orders read and set.
#pragma once

// Set while a click assigns units to a sensor.
extern bool sensorAssigned;
void markSensorAssigned();
// Left or right Ctrl or Shift held.
bool isCtrlOrShiftDown();
// Left or right Alt, Meta or Super held: the alternative order of a click.
bool isAltOrderDown();
