// Models drawn with team colour on a real driver (Mesa under Xvfb): through the instanced queue and as
// interface models, read back from the screen.
#include "tests/ivis_opengl/gfx_fixture.h"

#include "lib/ivis_opengl/imdload.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/skybox.h"
#include "lib/ivis_opengl/tex.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"
#include "tests/framework/log_capture.h"

#include <SDL3/SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>

using namespace gfx_api;

namespace
{
// A textured square facing the camera, wound both ways so one of each pair survives face culling.
const char *squareModel = "PIE 3\nTYPE 10200\nTEXTURE 0 page-7-test.png 2 2\nLEVELS 1\nLEVEL 1\n"
                          "POINTS 4\n-240 -300 0\n240 -300 0\n240 300 0\n-240 300 0\n"
                          "POLYGONS 4\n"
                          "200 3 0 1 2 0 0 1 0 1 1\n200 3 0 2 3 0 0 1 1 0 1\n"
                          "200 3 0 2 1 0 0 1 1 1 0\n200 3 0 3 2 0 0 0 1 1 1\n";

// One window and context for the whole suite: the model pipelines are built once per process and keep
// their handles, so they must not outlive the context they were built on.
class ModelDrawGL : public testing::Test
{
protected:
	static inline SDL_Window *window = nullptr;
	static inline std::unique_ptr<SDL_gfx_api_Impl_Factory> factory;
	static inline std::filesystem::path files;
	static inline std::unique_ptr<iIMDShape> square;
	LogCapture log;

	static void SetUpTestSuite()
	{
		if (!getenv("DISPLAY") || !SDL_InitSubSystem(SDL_INIT_VIDEO))
			return;
		vxSDLPreWindowCreate_InitOpenGLAttributes(false, true);
		window = SDL_CreateWindow("vexmoor model test", 128, 96, SDL_WINDOW_OPENGL);
		if (!window || !PHYSFS_init(nullptr))
			return;
		std::string pattern = (std::filesystem::temp_directory_path() / "vxmodelXXXXXX").string();
		if (!mkdtemp(pattern.data()))
			return;
		files = pattern;
		PHYSFS_setWriteDir(files.c_str());
		PHYSFS_mount(files.c_str(), nullptr, 0);
		PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1);
		factory = std::make_unique<SDL_gfx_api_Impl_Factory>(window, SDL_gfx_api_Impl_Factory::Configuration{});
		context::shutdownContext();
		if (!context::initialize(*factory, 0, context::swap_interval_mode::sync_off, 0.5f, 64,
		                         backend_type::backend_gl))
			return;
		const auto size = context::get().getDrawableDimensions();
		pie_SetRenderWidth(static_cast<int>(size.first));
		pie_SetRenderHeight(static_cast<int>(size.second));
		pie_LoadShaders(3, false);
		pie_Initialise();

		// A white page and a mask that is full everywhere: the team colour shows as it is.
		PHYSFS_mkdir("texpages");
		iV_saveImage_PNG("texpages/page-7-test.png", solidImage(2, 2, 4, 255));
		iV_saveImage_PNG("texpages/page-7_tcmask.png", solidImage(2, 2, 4, 255));
		square = iV_ProcessIMD("square.pie", squareModel, squareModel + strlen(squareModel), false, false);
	}

	static void TearDownTestSuite()
	{
		square.reset();
		if (context::isInitialized())
		{
			pie_ShutdownMeshRenderer();
			pie_TexShutDown();
			pie_ReleaseRectBuffer();
		}
		context::shutdownContext();
		if (window)
			SDL_DestroyWindow(window);
		window = nullptr;
		if (PHYSFS_isInit())
			PHYSFS_deinit();
		if (!files.empty())
			std::filesystem::remove_all(files);
	}

	void SetUp() override
	{
		if (!getenv("DISPLAY"))
			GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
		ASSERT_TRUE(context::isInitialized());
		ASSERT_NE(square, nullptr);
		pal_Colours[1] = pal_RGBA(255, 255, 255, 255);
		pal_Colours[51] = pal_RGBA(255, 0, 0, 255); // team 0
		pal_Colours[52] = pal_RGBA(0, 0, 255, 255); // team 1
		// Only the scene colour lights: a pixel is its texture times its team colour.
		pie_InitLighting();
		const float one[4] = {1.f, 1.f, 1.f, 1.f}, none[4] = {0.f, 0.f, 0.f, 1.f};
		for (int i : {0, 4})
		{
			pie_SetLighting(i, one);
			for (int j = 1; j < 4; ++j)
				pie_SetLighting(i + j, none);
		}
		pie_setShadows(false);
		size_t calls = 0, polygons = 0;
		pie_TakeDrawStatistics(calls, polygons);
	}

	std::unique_ptr<iV_Image> screenshot()
	{
		std::unique_ptr<iV_Image> shot;
		EXPECT_TRUE(context::get().getScreenshot([&](std::unique_ptr<iV_Image> image) { shot = std::move(image); }));
		return shot;
	}

	// Red, green, blue at a point measured from the top left.
	static glm::ivec3 pixel(const iV_Image &image, unsigned x, unsigned y)
	{
		const uint8_t *p = image.bmp() + ((image.height() - 1 - y) * image.width() + x) * 3;
		return {p[0], p[1], p[2]};
	}

	static void expectColour(const glm::ivec3 &got, const glm::ivec3 &want, const char *where)
	{
		for (int c = 0; c < 3; ++c)
			EXPECT_NEAR(got[c], want[c], 6) << where << " channel " << c;
	}
};

TEST_F(ModelDrawGL, QueuedModelsDrawInstancedWithTheirTeamColours)
{
	ASSERT_TRUE(pie_MeshRendererInstanced());
	const int w = pie_GetRenderWidth(), h = pie_GetRenderHeight();
	const glm::mat4 left = glm::translate(glm::mat4(1.f), glm::vec3(-300.f, 0.f, 3000.f));
	const glm::mat4 right = glm::translate(glm::mat4(1.f), glm::vec3(300.f, 0.f, 3000.f));
	const glm::mat4 view(1.f);

	context &ctx = context::get();
	ctx.beginRenderPass();
	pie_SetLightPosition(pie_DefaultLightPosition());
	pie_ClearMeshQueue();
	const PIELIGHT white = pal_RGBA(255, 255, 255, 255);
	EXPECT_TRUE(pie_Draw3DShape(square.get(), 0, 0, white, 0, 0, left, view));
	EXPECT_TRUE(pie_Draw3DShape(square.get(), 0, 1, white, 0, 0, right, view));
	pie_FinalizeMeshes();
	pie_DrawAllMeshes(1, pie_PerspectiveGet(), view, glm::vec3(0.f), ShadowCascadesInfo{}, false);
	// Both copies share one level and one flag set: one instanced draw call.
	EXPECT_EQ(pie_DrawCallCount(), 1u);
	auto shot = screenshot();
	ASSERT_NE(shot, nullptr);
	expectColour(pixel(*shot, w / 4, h / 2), {255, 0, 0}, "left (team 0)");
	expectColour(pixel(*shot, 3 * w / 4, h / 2), {0, 0, 255}, "right (team 1)");
	expectColour(pixel(*shot, w / 2, h / 2), {0, 0, 0}, "between the models");
	ctx.endRenderPass();

	size_t calls = 0, polygons = 0;
	pie_TakeDrawStatistics(calls, polygons);
	EXPECT_EQ(calls, 2u);
	EXPECT_EQ(polygons, 4u);
	EXPECT_EQ(pie_DrawCallCount(), 0u);
	EXPECT_FALSE(log.contains("could not load"));
}

// The queue's lists grow past the largest block of the renderer's pool and are emptied for the next frame: each
// frame draws exactly what it queued, in one instanced call.
TEST_F(ModelDrawGL, AQueueLargerThanThePoolBlocksIsDrawnAndEmptiedFrameAfterFrame)
{
	ASSERT_TRUE(pie_MeshRendererInstanced());
	const int w = pie_GetRenderWidth(), h = pie_GetRenderHeight();
	const glm::mat4 left = glm::translate(glm::mat4(1.f), glm::vec3(-300.f, 0.f, 3000.f));
	const glm::mat4 right = glm::translate(glm::mat4(1.f), glm::vec3(300.f, 0.f, 3000.f));
	const glm::mat4 view(1.f);
	const PIELIGHT white = pal_RGBA(255, 255, 255, 255);
	context &ctx = context::get();

	struct Frame
	{
		int copies, team;
		const glm::mat4 &matrix;
		glm::ivec3 leftColour, rightColour;
	};
	const Frame frames[] = {
	    {2000, 0, left, {255, 0, 0}, {0, 0, 0}}, // 2000 records of 96 bytes: past the pool's 65536-byte blocks
	    {1, 1, right, {0, 0, 0}, {0, 0, 255}},
	    {700, 0, left, {255, 0, 0}, {0, 0, 0}},
	};
	for (const Frame &frame : frames)
	{
		ctx.beginRenderPass();
		pie_SetLightPosition(pie_DefaultLightPosition());
		pie_ClearMeshQueue();
		for (int i = 0; i < frame.copies; ++i)
			pie_Draw3DShape(square.get(), 0, frame.team, white, 0, 0, frame.matrix, view);
		pie_FinalizeMeshes();
		pie_DrawAllMeshes(1, pie_PerspectiveGet(), view, glm::vec3(0.f), ShadowCascadesInfo{}, false);
		EXPECT_EQ(pie_DrawCallCount(), 1u) << frame.copies;
		auto shot = screenshot();
		ASSERT_NE(shot, nullptr);
		expectColour(pixel(*shot, w / 4, h / 2), frame.leftColour, "left");
		expectColour(pixel(*shot, 3 * w / 4, h / 2), frame.rightColour, "right");
		ctx.endRenderPass();
		size_t calls = 0, polygons = 0;
		pie_TakeDrawStatistics(calls, polygons);
		EXPECT_EQ(calls, size_t(frame.copies));
	}
}

// With only the diffuse light, a face turned to the light shows its colour and the same face with the light behind
// it stays dark: the light's direction reaches the shading.
TEST_F(ModelDrawGL, AFaceTurnedToTheDiffuseLightIsLitAndTurnedAwayIsDark)
{
	const float one[4] = {1.f, 1.f, 1.f, 1.f}, none[4] = {0.f, 0.f, 0.f, 1.f};
	for (int i = 0; i < 4; ++i)
		pie_SetLighting(i, i == 2 ? one : none);
	const int w = pie_GetRenderWidth(), h = pie_GetRenderHeight();
	const glm::mat4 model = glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, 3000.f));
	const PIELIGHT white = pal_RGBA(255, 255, 255, 255);
	context &ctx = context::get();
	glm::ivec3 seen[2];
	const glm::vec3 lights[2] = {glm::vec3(0.f, 0.f, 2500.f), glm::vec3(0.f, 0.f, -2500.f)};
	for (int i = 0; i < 2; ++i)
	{
		ctx.beginRenderPass();
		pie_SetLightPosition(lights[i]);
		pie_ClearMeshQueue();
		pie_Draw3DShape(square.get(), 0, 0, white, 0, 0, model, glm::mat4(1.f));
		pie_FinalizeMeshes();
		pie_DrawAllMeshes(1, pie_PerspectiveGet(), glm::mat4(1.f), glm::vec3(0.f), ShadowCascadesInfo{}, false);
		auto shot = screenshot();
		ASSERT_NE(shot, nullptr);
		seen[i] = pixel(*shot, w / 2, h / 2);
		ctx.endRenderPass();
	}
	EXPECT_GT(seen[0].r, 200) << "the face turned to the light";
	EXPECT_LT(seen[1].r, 40) << "the same face with the light behind it";
	EXPECT_EQ(seen[0].g + seen[0].b + seen[1].g + seen[1].b, 0) << "team 0 is red";
}

TEST_F(ModelDrawGL, InterfaceModelsDrawAtOnceAndTranslucentOnesBlend)
{
	const int w = pie_GetRenderWidth(), h = pie_GetRenderHeight();
	context &ctx = context::get();
	ctx.beginRenderPass();
	pie_ClearMeshQueue();
	const glm::mat4 model = glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, 5000.f));
	pie_Draw3DShape(square.get(), 0, 1, pal_RGBA(255, 255, 255, 255), PIE_DRAW_INTERFACE, 0, model, glm::mat4(1.f));
	auto shot = screenshot();
	ASSERT_NE(shot, nullptr);
	expectColour(pixel(*shot, w / 2, h / 2), {0, 0, 255}, "interface model (team 1)");
	expectColour(pixel(*shot, 2, 2), {0, 0, 0}, "outside the model");

	// Translucent at half alpha (only the low byte of the flag data counts) over the blue model.
	pie_Draw3DShape(square.get(), 0, 0, pal_RGBA(255, 255, 255, 255), PIE_DRAW_TRANSLUCENT, 0x180,
	                glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, 4500.f)), glm::mat4(1.f));
	pie_FinalizeMeshes();
	pie_DrawAllMeshes(2, pie_UIPerspectiveGet(), glm::mat4(1.f), glm::vec3(0.f), ShadowCascadesInfo{}, false);
	shot = screenshot();
	ASSERT_NE(shot, nullptr);
	expectColour(pixel(*shot, w / 2, h / 2), {128, 0, 127}, "half red over blue");
	ctx.endRenderPass();
}
TEST_F(ModelDrawGL, SkyTrianglesAndRadarViewWindow)
{
	const int w = pie_GetRenderWidth(), h = pie_GetRenderHeight();
	iV_saveImage_PNG("texpages/sky-test.png", solidImage(4, 4, 4, 255));
	context &ctx = context::get();
	ctx.beginRenderPass();
	pie_CreateSkybox();
	pie_RenderSkybox(glm::mat4(1.f), glm::mat4(1.f), 1.f); // no texture yet: nothing drawn
	auto shot = screenshot();
	ASSERT_NE(shot, nullptr);
	expectColour(pixel(*shot, w / 2, h / 2), {0, 0, 0}, "sky without a texture");

	// The middle band of the front wall covers the centre; the top is open.
	pie_SetSkyboxTexture("texpages/sky-test.png");
	pie_RenderSkybox(glm::mat4(1.f), glm::mat4(1.f), 1.f);
	shot = screenshot();
	ASSERT_NE(shot, nullptr);
	expectColour(pixel(*shot, w / 2, h / 2), {255, 255, 255}, "sky");
	expectColour(pixel(*shot, w / 2, 2), {0, 0, 0}, "above the sky");
	// With fog switched on (active or not) the horizon fades into the fog colour.
	pie_EnableFog(true);
	pie_SetFogActive(false);
	pie_AssignFogColour(pal_RGBA(0, 0, 255, 255));
	pie_RenderSkybox(glm::mat4(1.f), glm::mat4(1.f), 1.f);
	shot = screenshot();
	ASSERT_NE(shot, nullptr);
	expectColour(pixel(*shot, w / 2, h / 2), {0, 0, 255}, "sky at the horizon in fog");
	pie_EnableFog(false);
	pie_ReleaseSkybox();
	ctx.endRenderPass();

	ctx.beginRenderPass();
	// The view window over the right half: fill at half alpha, outline at full alpha.
	const int l = w / 2 + 4, r = w - 4, t = 4, b = h - 4;
	// Corners top left, bottom left, top right, bottom right: 0 and 3 opposite.
	pie_SetRadarViewWindow({glm::ivec3{l, t, 0}, glm::ivec3{l, b, 0}, glm::ivec3{r, t, 0}, glm::ivec3{r, b, 0}},
	                       pal_RGBA(0, 255, 0, 255));
	pie_DrawRadarViewWindow(glm::ortho(0.f, float(w), float(h), 0.f));
	shot = screenshot();
	ASSERT_NE(shot, nullptr);
	expectColour(pixel(*shot, 3 * w / 4 + 8, h / 2 + 8), {0, 127, 0}, "view window fill");
	// The outline's column is one of the two pixels beside its edge, whichever the driver rounds to.
	EXPECT_NEAR(std::max(pixel(*shot, unsigned(r) - 1, h / 2).y, pixel(*shot, unsigned(r), h / 2).y), 255, 6)
	    << "view window outline";
	// Additive at 128/255 whatever the colour's alpha.
	// Wound so that it survives the front-face culling these pipelines share.
	const std::array<glm::vec3, 3> triangle = {glm::vec3{-400, -400, 0}, glm::vec3{0, 400, 0}, glm::vec3{400, -400, 0}};
	pie_DrawTranslucentTriangle(triangle, pal_RGBA(255, 0, 0, 0),
	                            glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, 2000.f)));
	shot = screenshot();
	ASSERT_NE(shot, nullptr);
	expectColour(pixel(*shot, w / 2 - 8, h / 2), {128, 0, 0}, "translucent triangle");
	ctx.endRenderPass();
	pie_ReleaseRadarViewWindow();
	pie_ReleaseRadarViewWindow();
}

// A line in the world behind a model is hidden where the model covers it and drawn beside it; in front of the
// model it is drawn over it. The line writes no depth: a model drawn after it still shows over it.
TEST_F(ModelDrawGL, WorldLinesAreHiddenWhereAModelIsNearerAndDrawnWhereNothingIs)
{
	const int w = pie_GetRenderWidth(), h = pie_GetRenderHeight();
	context &ctx = context::get();
	// Across the whole view, through its middle row; the driver may put the line on either row beside the middle.
	const auto greenAt = [&](const iV_Image &shot, int x)
	{ return std::max(pixel(shot, unsigned(x), unsigned(h / 2 - 1)).y, pixel(shot, unsigned(x), unsigned(h / 2)).y); };
	const auto redAt = [&](const iV_Image &shot, int x)
	{ return std::min(pixel(shot, unsigned(x), unsigned(h / 2 - 1)).x, pixel(shot, unsigned(x), unsigned(h / 2)).x); };
	const PIELIGHT green = pal_RGBA(0, 255, 0, 255);
	// The wall covers the right part of the view from the middle on.
	const int wall = 3 * w / 4;
	const auto drawWall = [&]
	{
		pie_ClearMeshQueue();
		pie_Draw3DShape(square.get(), 0, 0, pal_RGBA(255, 255, 255, 255), 0, 0,
		                glm::translate(glm::mat4(1.f), glm::vec3(300.f, 0.f, 3000.f)), glm::mat4(1.f));
		pie_FinalizeMeshes();
		pie_DrawAllMeshes(1, pie_PerspectiveGet(), glm::mat4(1.f), glm::vec3(0.f), ShadowCascadesInfo{}, false);
	};
	struct Case
	{
		float depth;
		bool seenOverTheWall;
	};
	for (const Case &c : {Case{5000.f, false}, Case{2000.f, true}})
	{
		ctx.beginRenderPass();
		drawWall();
		const std::array<glm::vec3, 2> line = {glm::vec3{-20000.f, 0.f, c.depth}, glm::vec3{20000.f, 0.f, c.depth}};
		pie_DrawWorldLines(line, green, glm::mat4(1.f));
		auto shot = screenshot();
		ASSERT_NE(shot, nullptr);
		EXPECT_GT(greenAt(*shot, 2), 200) << "beside the wall at depth " << c.depth;
		if (c.seenOverTheWall)
			EXPECT_GT(greenAt(*shot, wall), 200) << "over the wall";
		else
		{
			EXPECT_EQ(greenAt(*shot, wall), 0) << "behind the wall";
			EXPECT_GT(redAt(*shot, wall), 200) << "the wall (team 0)";
		}
		ctx.endRenderPass();
	}
	// A line in front drawn first, then the wall behind it: the line kept no depth, so the wall covers it.
	ctx.beginRenderPass();
	const std::array<glm::vec3, 2> near = {glm::vec3{-20000.f, 0.f, 2000.f}, glm::vec3{20000.f, 0.f, 2000.f}};
	pie_DrawWorldLines(near, green, glm::mat4(1.f));
	drawWall();
	auto shot = screenshot();
	ASSERT_NE(shot, nullptr);
	EXPECT_GT(redAt(*shot, wall), 200) << "the wall drawn after the line over it";
	EXPECT_GT(greenAt(*shot, 2), 200) << "the line beside the wall";
	ctx.endRenderPass();
}
} // namespace

namespace
{
TEST_F(ModelDrawGL, ShadowSettingsReachTheContext)
{
	for (uint32_t resolution : {0u, 1000u})
		EXPECT_FALSE(pie_setShadowMapResolution(resolution)) << resolution;
	EXPECT_TRUE(log.contains("Expecting power-of-2 resolution, received: 1000"));
	for (uint32_t resolution : {1024u, 4096u})
		EXPECT_TRUE(pie_setShadowMapResolution(resolution)) << resolution;
	EXPECT_EQ(pie_getShadowMapResolution(), 4096u);
	for (uint32_t count : {0u, 4u})
		EXPECT_FALSE(pie_setShadowCascades(count)) << count;
	EXPECT_TRUE(pie_setShadowCascades(2));
	ASSERT_TRUE(pie_setShadowMode(1)) << "llvmpipe draws instanced";
	pie_setShadows(true);
	EXPECT_EQ(context::get().getShadowConstants().shadowMode, 1);
	EXPECT_EQ(context::get().getShadowConstants().shadowCascadesCount, 2);
	EXPECT_EQ(context::get().numDepthPasses(), 2u);
	EXPECT_TRUE(pie_setShadowMode(0));
	EXPECT_EQ(context::get().getShadowConstants().shadowMode, 0);
	EXPECT_EQ(context::get().numDepthPasses(), 0u);
	EXPECT_TRUE(pie_setShadowCascades(3));
	pie_setShadows(false);
}

TEST_F(ModelDrawGL, StencilShadowVolumesDarkenWhatLiesInThem)
{
	const int w = pie_GetRenderWidth(), h = pie_GetRenderHeight();
	ASSERT_TRUE(pie_setShadowMode(0));
	pie_setShadows(true);
	context &ctx = context::get();
	ctx.beginRenderPass();
	// The light lies to the right and behind the caster: its volume reaches the wall right of the centre.
	pie_SetLightPosition(glm::vec3(300.f, 0.f, 2500.f));
	pie_ClearMeshQueue();
	const PIELIGHT white = pal_RGBA(255, 255, 255, 255);
	const glm::mat4 wall = glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, 5000.f)), glm::vec3(10.f));
	const glm::mat4 caster = glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, 3000.f)), glm::vec3(0.25f));
	pie_Draw3DShape(square.get(), 0, 0, white, 0, 0, wall, glm::mat4(1.f));
	pie_Draw3DShape(square.get(), 0, 1, white, PIE_DRAW_CASTS_SHADOW, 0, caster, glm::mat4(1.f));
	pie_FinalizeMeshes();
	pie_DrawAllMeshes(1, pie_PerspectiveGet(), glm::mat4(1.f), glm::vec3(0.f), ShadowCascadesInfo{}, false);
	auto shot = screenshot();
	ASSERT_NE(shot, nullptr);
	expectColour(pixel(*shot, w / 2, h / 2), {0, 0, 255}, "the caster itself");
	expectColour(pixel(*shot, w / 6, h / 2), {255, 0, 0}, "wall in the light");
	expectColour(pixel(*shot, 111 * w / 128, h / 2), {128, 0, 0}, "wall in the shadow");
	ctx.endRenderPass();
	pie_setShadows(false);
	pie_setShadowMode(1);
}
} // namespace
