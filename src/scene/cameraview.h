// The whole camera as saves store and restore it.
#pragma once

struct CAMERA_VIEW;

void getCameraView(CAMERA_VIEW &out);
void setCameraView(const CAMERA_VIEW &in);
// Saves older than version 11 keep no usable view: the camera turns to -45 and rises to 1500.
void resetOldSaveView();
