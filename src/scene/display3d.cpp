// The world view's frame: matrices, cascades, the drawn-tile grid, the effect and light updates, the queued
// objects, the shadow depth passes, the scene pass and its copy to the screen, then the overlays.
#include "src/scene/display3d.h"

#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api_uniforms.h"
#include "lib/ivis_opengl/gputiming.h"
#include "lib/ivis_opengl/pielighting.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/skybox.h"
#include "lib/sdl/frame.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/display/effects.h"
#include "src/hci/deliverymove.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/radar.h"
#include "src/hci/worldmouse.h"
#include "src/main/loop.h"
#include "src/map/lighting.h"
#include "src/map/mapgrid.h"
#include "src/objects/droid.h"
#include "src/objects/experience.h"
#include "src/scene/atmos.h"
#include "src/scene/blueprints.h"
#include "src/scene/camera.h"
#include "src/scene/drawshape.h"
#include "src/scene/overlays.h"
#include "src/scene/pointlights.h"
#include "src/scene/scenequeue.h"
#include "src/scene/sceneswitches.h"
#include "src/scene/shadowcascades.h"
#include "src/scene/skybox.h"
#include "src/scene/statusbars.h"
#include "src/scene/terrain.h"
#include "src/scene/terrainquality.h"
#include "src/scene/tilelevels.h"
#include "src/scene/vexcam.h"
#include "src/scene/viewgrid.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <memory>

uint32_t sceneFrameNumber = 0;

namespace
{
using namespace gfx_api;

SceneMatrices matrices;
glm::ivec3 cameraEyePosition(0);
ShadowCascadesInfo cascadesInfo;
std::unique_ptr<buffer> screenTriangleVertices;

using ScreenTrianglePSO = pipeline_state_helper<
    rasterizer_state<REND_MODE::blend_none, DEPTH_MODE::depth_notest_nowrite, 255, polygon_offset::offset_off,
                     stencil_mode::stencil_off, cull_mode::cull_off>,
    primitive_type::triangle_list, index_type::index16, std::tuple<constant_buffer_type<SHADER_WORLD_TO_SCREEN>>,
    std::tuple<vertex_buffer_description<8, vertex_attribute_input_rate::per_vertex,
                                         vertex_attribute_description<0, vertex_attribute_type::floats2, 0>>>,
    std::tuple<texture_description<0, sampler_type::linear_clamp>>, SHADER_WORLD_TO_SCREEN>;

ShadowCascadesInfo defaultCascades()
{
	ShadowCascadesInfo info;
	info.splitDistance[0] = 1.f;
	info.shadowMapSize = 0;
	return info;
}

// (0, 0, -distance / k) turned by -roll, -pitch, -yaw with the fixed-point sine tables, lifted by the height.
glm::ivec3 eyePosition(float distance)
{
	const int scale = pie_ViewScale() / 100;
	const int k = scale >= 2 ? scale : 1;
	int64_t x = 0, y = 0, z = int64_t(-distance / float(k));
	auto turn = [](int64_t &a, int64_t &b, int32_t angle)
	{
		const int64_t s = iSine(uint16_t(-angle)), c = iCosine(uint16_t(-angle));
		const int64_t na = (a * c - b * s) >> 16, nb = (a * s + b * c) >> 16;
		a = na;
		b = nb;
	};
	turn(x, y, playerCamera.r.z); // roll about z
	turn(y, z, playerCamera.r.x); // pitch about x
	turn(z, x, playerCamera.r.y); // yaw about y
	return {int32_t(x), int32_t(y) + playerCamera.p.y, int32_t(z)};
}

void queueObjects()
{
	vxPerfBegin(PERF_MODEL_INIT, "Draw 3D scene - model init");
	sceneQueueObjects(matrices.view, matrices.perspectiveView);
	vxPerfEnd(PERF_MODEL_INIT);
	vxPerfBegin(PERF_PARTICLES, "3D scene - particles");
	atmosDrawParticles(matrices.view, matrices.perspectiveView);
	bucketRender(matrices.view, matrices.perspectiveView);
	vxPerfEnd(PERF_PARTICLES);
	context::get().debugStringMarker("Draw 3D scene - blueprints");
	rebuildAndDrawBlueprints(matrices.view, matrices.perspectiveView);
	drawRepositionedDeliveryPoint(matrices.view, matrices.perspectiveView);
}

void composeToScreen()
{
	if (!screenTriangleVertices)
		return;
	auto &pso = ScreenTrianglePSO::instance();
	pso.use();
	pso.set_constants(constant_buffer_type<SHADER_WORLD_TO_SCREEN>{1.f});
	pso.bind_vertex_buffers(screenTriangleVertices.get());
	pso.bind_textures(context::get().getSceneTexture());
	pso.draw(0, 3);
	pso.unbind_vertex_buffers(screenTriangleVertices.get());
}

void drawScenePasses(LightingData &lights, LightMap &lightMap, ILightingManager &lightingManager)
{
	context &ctx = context::get();
	cameraTile = {playerCamera.p.x / TILE_UNITS, playerCamera.p.z / TILE_UNITS};
	const float distance = getViewDistance();
	matrices.baseView = sceneBaseViewMatrix({playerCamera.r.x, playerCamera.r.y, playerCamera.r.z}, playerCamera.p.y, distance);
	matrices.view = glm::translate(matrices.baseView, glm::vec3(-playerCamera.p.x, 0.f, playerCamera.p.z));
	matrices.projection = pie_PerspectiveGet();
	matrices.perspectiveView = matrices.projection * matrices.view;
	matrices.cameraPosition = glm::vec3(glm::inverse(matrices.view) * glm::vec4(0.f, 0.f, 0.f, 1.f));

	const size_t passes = std::min<size_t>(3, ctx.numDepthPasses());
	const bool shadows = pie_getShadowMode() == 1 && passes > 0;
	std::vector<ShadowCascade> cascades;
	if (shadows)
		computeShadowCascades(playerCamera, matrices.baseView, -getTheSun(), passes, cascades, distance);
	cameraEyePosition = eyePosition(distance);
	pie_SetLightPosition(getTheSun());
	lights.lights.clear();
	// A campaign that leaves for an off-world map and comes home swaps the map under the view without loading
	// it, so the light map takes the size of the map being drawn here: left at the other map's size, every
	// tile past its edge was read out of bounds.
	if (psMapTiles && (lightMap.width() != mapWidth || lightMap.height() != mapHeight))
		lightMap.reset(size_t(std::max(mapWidth, 0)), size_t(std::max(mapHeight, 0)));
	buildDrawnTileGrid(matrices.projection * matrices.baseView);
	vxPerfEnd(PERF_START);

	pie_ClearMeshQueue();
	vxPerfBegin(PERF_EFFECTS, "3D scene - effects");
	updateEffects(matrices.perspectiveView);
	atmosUpdateParticles();
	avStepTileLevels();
	lightingManager.ComputeFrameData(lights, lightMap, matrices.perspectiveView);
	updateSectorGeometry(lightMap);
	vxPerfEnd(PERF_EFFECTS);

	queueObjects();
	pie_SetModelLightmap(getTerrainLightmapTexture(), getTerrainLightmapMatrix());
	pie_FinalizeMeshes();

	cascadesInfo = defaultCascades();
	cascadesInfo.shadowMapSize = int32_t(ctx.getDepthPassDimensions(0));
	const glm::mat4 bias = glm::translate(glm::mat4(1.f), glm::vec3(0.5f, 0.5f, 0.f)) *
	                       glm::scale(glm::mat4(1.f), glm::vec3(0.5f, 0.5f, 1.f));
	for (size_t i = 0; i < cascades.size() && i < 3; ++i)
	{
		cascadesInfo.shadowMVPMatrix[i] = bias * cascades[i].projectionMatrix * cascades[i].viewMatrix;
		cascadesInfo.splitDistance[i] = cascades[i].splitDistance;
	}
	if (shadows)
	{
		for (size_t i = 0; i < passes && i < cascades.size(); ++i)
		{
			ctx.beginDepthPass(i);
			if (getTerrainShadows())
				renderTerrainDepthMap(cascades[i].projectionMatrix * cascades[i].viewMatrix);
			pie_DrawAllMeshes(ctx.current_FrameNum(), cascades[i].projectionMatrix, cascades[i].viewMatrix,
			                  matrices.cameraPosition, cascadesInfo, true);
			ctx.endCurrentDepthPass();
		}
	}

	ctx.beginSceneRenderPass();
	vxPerfBegin(PERF_TERRAIN, "3D scene - terrain");
	pie_SetFogActive(true);
	renderTerrainFrame(matrices.perspectiveView, matrices.view, matrices.cameraPosition, -getTheSun(), cascadesInfo);
	vxPerfEnd(PERF_TERRAIN);
	vxPerfBegin(PERF_SKYBOX, "3D scene - skybox");
	const SkyBoxState &sky = skyBoxState();
	const float skyRotation = skyBoxTurn(isGamePaused() ? 0 : deltaGraphicsTime);
	const glm::mat4 skyView = glm::rotate(glm::translate(matrices.baseView, glm::vec3(0.f, -500.f, 0.f)),
	                                      glm::radians(skyRotation), glm::vec3(0.f, 1.f, 0.f));
	pie_RenderSkybox(pie_SkyboxPerspectiveGet(), skyView, sky.scale);
	vxPerfEnd(PERF_SKYBOX);
	vxPerfBegin(PERF_WATER, "3D scene - water");
	pie_SetFogActive(true);
	drawWater(matrices.perspectiveView, matrices.view, matrices.cameraPosition, -getTheSun(), cascadesInfo);
	vxPerfEnd(PERF_WATER);
	vxPerfBegin(PERF_MODELS, "3D scene - models");
	pie_DrawAllMeshes(ctx.current_FrameNum(), matrices.projection, matrices.view, matrices.cameraPosition, cascadesInfo,
	                  false);
	vxPerfEnd(PERF_MODELS);
	if (!isGamePaused())
		drawConstructionBeams(matrices.view);
	ctx.endSceneRenderPass();
	composeToScreen();
}

// Without a tracking camera the camera height springs towards a height above the ground under it.
void followTerrainHeight()
{
	static uint32_t lastUpdate = 0;
	static float speed = 0.f;
	const int32_t target = cameraTargetHeight(cameraTile.x, cameraTile.y);
	const uint32_t dt = realTime - lastUpdate;
	if (dt < 16)
		return;
	lastUpdate = realTime;
	const double x0 = double(target - playerCamera.p.y), s0 = speed;
	if (x0 == 0.0 && std::fabs(s0) < 5.0)
	{
		speed = 0.f;
		return;
	}
	// x'' = -4x' - 12x: roots -2 +- i sqrt(8).
	const double t = dt / 1000.0, a = -2.0, b = std::sqrt(8.0);
	const double e = std::exp(a * t), c = std::cos(b * t), s = std::sin(b * t);
	// Real solution of the same spring: x = e^(at) (x0 cos bt + ((s0 - a x0) / b) sin bt).
	const double k = (s0 - a * x0) / b;
	const double x = e * (x0 * c + k * s);
	const double v = e * ((a * x0 + b * k) * c + (a * k - b * x0) * s);
	playerCamera.p.y = target - int32_t(x);
	speed = float(v);
}
} // namespace

const SceneMatrices &sceneMatrices()
{
	return matrices;
}

glm::ivec3 sceneCameraEyePosition()
{
	return cameraEyePosition;
}

const ShadowCascadesInfo &sceneShadowCascades()
{
	return cascadesInfo;
}

glm::mat4 sceneBaseViewMatrix(const glm::ivec3 &rotation, int32_t height, float distance)
{
	const float scale = float(pie_ViewScale()) / 100.f;
	glm::mat4 m = glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, distance));
	m = glm::scale(m, glm::vec3(scale));
	m = glm::rotate(m, angleToRadians(rotation.z), glm::vec3(0.f, 0.f, 1.f));
	m = glm::rotate(m, angleToRadians(rotation.x), glm::vec3(1.f, 0.f, 0.f));
	m = glm::rotate(m, angleToRadians(rotation.y), glm::vec3(0.f, 1.f, 0.f));
	return glm::translate(m, glm::vec3(0.f, float(-height), 0.f));
}

void draw3DScene()
{
	vxPerfBegin(PERF_START, "Start 3D scene");
	// The stamp drawn objects carry is the main loop's frame count, the one picking and the on-screen checks
	// compare with; the renderer's own count also runs on through loading screens.
	sceneFrameNumber = frameGetFrameNumber();
	pie_UpdateGraphicsCycle(graphicsTime);
	pie_UseFullDepthRange();
	pie_SetProjectionCentre(pie_GetRenderWidth() / 2, 192);
	fogDistanceSetting(getViewDistance());
	if (vex_getPointLightsPerpixel() && currentTerrainShaderQuality() == HIGH_QUALITY)
		pie_InstallLightingManager(std::make_unique<renderingNew::LightingManager>());
	else
		pie_InstallLightingManager(std::make_unique<rendering1999::LightingManager>());
	drawScenePasses(pie_CurrentLightingData(), pie_CurrentLightMap(), *pie_CurrentLightingManager());

	vxPerfBegin(PERF_MISC, "3D scene - misc and text");
	pie_UseNearDepthRange();
	drawWorldOverlays();
	if (playerCamera.r.y > 65536)
		playerCamera.r.y -= 65536;
	if (vexCamIsActive())
		vexCamUpdate();
	else
		followTerrainHeight();
	drawWorldIndicators();
	vxPerfEnd(PERF_MISC);
}

bool initSceneView()
{
	// Levels carry no light direction of their own: each starts under the default sun, not under the one an
	// earlier level's script or the graphics panel turned it to.
	setTheSun(pie_DefaultLightPosition());
	dragBox = {};
	vexCamReset();
	atmosInitSystem();
	setSkyBox("texpages/page-25-sky-arizona.png", 0.f, 10000.f);
	// 40 degrees down as an unsigned angle, the range the pitch keys and the mouse turn keep to (49516..65353).
	playerCamera.r = {58254, 0, 0};
	setViewDistanceAtLevelStart(float(vex_getMapZoom()));
	// The fog option is the player's: a level start only applies it, never switches it on.
	if (pie_IsFogEnabled())
		pie_SetFogActive(true);
	fogDistanceSetting(getViewDistance());
	setDefaultFogColour();
	playerCamera.r.z = 0;
	if (!initTerrain())
		return false;
	initOverlayTexts();
	initStatusBarBatches();
	if (!screenTriangleVertices)
	{
		const float vertices[6] = {-1.f, -1.f, 3.f, -1.f, -1.f, 3.f};
		screenTriangleVertices.reset(context::get().create_buffer_object(
		    buffer::usage::vertex_buffer, context::buffer_storage_hint::fill_once, "screenTriangleVertices"));
		if (screenTriangleVertices)
			screenTriangleVertices->upload(sizeof(vertices), vertices);
	}
	return true;
}

void shutdownSceneView()
{
	shutdownTerrain();
	shutdownOverlayTexts();
	clearStatusBarBatches();
}

void releaseSceneGpuObjects()
{
	releaseStatusBarBatches();
	screenTriangleVertices.reset();
}

int getDroidRankGraphicFromLevel(unsigned level)
{
	if (level == 0)
		return -1;
	if (level <= 8)
		return int(305 + level);
	ASSERT(!"out of range droid rank", "Weird droid level in drawDroidRank");
	return -1;
}

int getDroidRankGraphic(const DROID *psDroid)
{
	return psDroid ? getDroidRankGraphicFromLevel(droidRankOf(psDroid)) : -1;
}

bool proximityMarkersShown()
{
	return true;
}

void resizeRadarIfInGame()
{
	if (psWScreen != nullptr)
	{
		resizeRadar();
	}
}
