// The layer the world view draws over the finished scene, and the marks and effects it adds each frame.
#pragma once

// Selection box, status marks, the error line, debug texts, connection warnings, level name and clock.
void drawWorldOverlays();
// After the camera step: the object indicator and target box, building effects, weapon ranges, the crash
// test and unit paths.
void drawWorldIndicators();
// Starts the 250 ms box at the mouse position.
void flashMouseTargetBox();
// Level start lays out the level name; level end drops every overlay text.
void initOverlayTexts();
void shutdownOverlayTexts();
