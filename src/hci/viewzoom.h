// The camera's zoom animation.
#pragma once

// Animates the view distance to the target over log(|target - current|) x 100 x 5000 / speed ms (0: at once).
void startZoomAnimation(float target, float speed);
bool viewZoomIsActive();
// Where the running animation ends.
float viewZoomTarget();
// The per-frame step.
void viewZoomUpdate();
// Ends a running animation where it stands, leaving the view distance as it is: the next level sets its own.
void stopZoomAnimation();
