// The whole camera as saves store and restore it.
#pragma once

struct CameraView;

void getCameraState(CameraView &out);
void setCameraState(const CameraView &in);
// Saves older than version 11 keep no usable view: the camera turns to -45 and rises to 1500.
void resetCameraDefaults();
