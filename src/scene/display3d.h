// The world view's frame: camera matrices, shadow cascades, the drawn-tile grid, queued objects, the depth and
// scene passes, the copy to the screen and the overlays; and its set-up when a level starts.
#pragma once

#include "lib/ivis_opengl/piedraw.h"

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

struct DROID;

struct SceneMatrices
{
	glm::mat4 baseView{1.f};
	glm::mat4 view{1.f};
	glm::mat4 projection{1.f};
	glm::mat4 perspectiveView{1.f};
	glm::vec3 cameraPosition{0.f};
};

// The renderer's frame number when the current world frame started; drawn objects record it.
extern uint32_t sceneFrameNumber;
const SceneMatrices &sceneMatrices();
// The eye position relative to the camera's map position, in whole world units.
glm::ivec3 sceneCameraEyePosition();
const ShadowCascadesInfo &sceneShadowCascades();

// Draws the world and its overlays, once per drawn frame of a running game.
void draw3DScene();
// Level start: sun, camera, weather, sky, fog and terrain; false when the terrain cannot be built.
bool initSceneView();
void shutdownSceneView();
void releaseSceneGpuObjects();
// The radar image is made for the window's size: on a size change it is made again while the in-game screen exists.
void resizeRadarIfInGame();
// Image id of a rank badge: -1 for level 0, 306 to 313 for levels 1 to 8.
int getDroidRankGraphicFromLevel(unsigned level);
// The badge of the unit's rank, -1 for none.
int getDroidRankGraphic(const DROID *psDroid);
bool proximityMarkersShown();

// The camera matrices of a camera and view distance (also used by the shadow cascades).
glm::mat4 sceneBaseViewMatrix(const glm::ivec3 &rotation, int32_t height, float distance);
