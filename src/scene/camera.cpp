// The player's camera.
#include "camera.h"

CAMERA_VIEW CameraView;
