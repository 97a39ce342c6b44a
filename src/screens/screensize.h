// What the screens' text does when the display scale changes, and the framed box many of them draw.
#pragma once

// Fills the rectangle one pixel larger on every side with palette colour 11, then the rectangle with colour 10.
void drawFramedBox(int x, int y, int width, int height);

void handleGameDisplayScaleChange(float scale);
