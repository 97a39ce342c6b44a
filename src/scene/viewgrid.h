// The grid of tiles drawn around the camera in the current frame, and the projected tile corners it is built from.
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

constexpr int VIEW_GRID_SIZE = 65;

struct TileCornerProjection
{
	int32_t x = 0, y = 0, depth = 0;
};

// Cell (row r, column c) is 1 when tile (camera tile x + c - 32, camera tile y + r - 32) was on screen.
extern uint8_t drawnTileGrid[VIEW_GRID_SIZE][VIEW_GRID_SIZE];
extern TileCornerProjection tileCornerProjections[VIEW_GRID_SIZE][VIEW_GRID_SIZE];

// Projects the 65 x 65 corners around the camera with projection x base view and marks the drawn tiles.
void buildDrawnTileGrid(const glm::mat4 &projectionBaseView);
// The projection x base view the grid was last built with: points are relative to the camera (x east, height,
// -y south).
const glm::mat4 &drawnTileGridMatrix();
// The grid cell of a world position; 0 outside the 64 x 64 window around the camera.
uint8_t worldPosInViewGrid(int32_t x, int32_t y);
// Whether tile (x, y) is marked in this frame's grid.
bool tileInViewGrid(int32_t tileX, int32_t tileY);
