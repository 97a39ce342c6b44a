// The Vulkan backend on a real driver (lavapipe under Xvfb, validation layers on): start-up, the programs that
// have SPIR-V, shader files that are missing or broken, and frames drawn on both backends, read back from each
// backend and compared.
#include "tests/ivis_opengl/gfx_fixture.h"

#include "lib/ivis_opengl/batchedrects.h"
#include "lib/ivis_opengl/imdload.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/gfx_api_vk.h"
#include "lib/ivis_opengl/gfx_api_vk_priv.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/ivis_opengl/tex.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"
#include "tests/framework/log_capture.h"
#include "tests/ivis_opengl/frame_readback.h"
#include "tests/ivis_opengl/rgb_png.h"
#include "tests/ivis_opengl/vk_validation.h"

#include <SDL3/SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <physfs.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iostream>
#include <unistd.h>

using namespace gfx_api;

namespace
{
// The platform's Vulkan side for a window that can lose its area, as minimised windows do on some systems (an X
// window keeps its size when minimised, so the test switches the area off here).
struct WindowArea
{
	bool none = false;
	bool noSurface = false; // the window system refuses a new surface
};

class AreaVulkanImpl final : public backend_Vulkan_Impl
{
public:
	AreaVulkanImpl(std::unique_ptr<backend_Vulkan_Impl> real, WindowArea &area) : real(std::move(real)), area(area) {}
	PFN_vkGetInstanceProcAddr getVkGetInstanceProcAddr() override { return real->getVkGetInstanceProcAddr(); }
	bool getRequiredInstanceExtensions(std::vector<const char *> &output) override
	{
		return real->getRequiredInstanceExtensions(output);
	}
	bool createWindowSurface(VkInstance instance, VkSurfaceKHR *surface) override
	{
		if (area.noSurface)
			return false;
		return real->createWindowSurface(instance, surface);
	}
	void getDrawableSize(int *width, int *height) override
	{
		real->getDrawableSize(width, height);
		if (area.none)
			*width = *height = 0;
	}
	bool allowImplicitLayers() const override { return real->allowImplicitLayers(); }

private:
	std::unique_ptr<backend_Vulkan_Impl> real;
	WindowArea &area;
};

class AreaFactory final : public backend_Impl_Factory
{
public:
	AreaFactory(const backend_Impl_Factory &real, WindowArea &area) : real(real), area(area) {}
	std::unique_ptr<backend_Null_Impl> createNullBackendImpl() const override { return real.createNullBackendImpl(); }
	std::unique_ptr<backend_OpenGL_Impl> createOpenGLBackendImpl() const override
	{
		return real.createOpenGLBackendImpl();
	}
	std::unique_ptr<backend_Vulkan_Impl> createVulkanBackendImpl() const override
	{
		return std::make_unique<AreaVulkanImpl>(real.createVulkanBackendImpl(), area);
	}

private:
	const backend_Impl_Factory &real;
	WindowArea &area;
};

// A window, a mounted data tree (with an override folder in front of it) and one started backend.
class BackendWindow
{
public:
	SDL_Window *window = nullptr;
	std::unique_ptr<SDL_gfx_api_Impl_Factory> factory;
	std::unique_ptr<AreaFactory> areaFactory;
	std::filesystem::path overrides;
	int width = 0, height = 0;

	bool open(backend_type backend, int w, int h, bool mountFonts = false, WindowArea *area = nullptr)
	{
		if (!SDL_InitSubSystem(SDL_INIT_VIDEO))
			return false;
		SDL_WindowFlags flags = 0;
		if (backend == backend_type::backend_gl)
		{
			vxSDLPreWindowCreate_InitOpenGLAttributes(false, true);
			flags = SDL_WINDOW_OPENGL;
		}
		else
		{
			vxSDLPreWindowCreate_InitVulkanLibrary();
			flags = SDL_WINDOW_VULKAN;
		}
		window = SDL_CreateWindow("vexmoor vulkan test", w, h, flags);
		if (!window || !PHYSFS_init(nullptr))
			return false;
		std::string pattern = (std::filesystem::temp_directory_path() / "vxvkXXXXXX").string();
		if (!mkdtemp(pattern.data()))
			return false;
		overrides = pattern;
		PHYSFS_setWriteDir(overrides.c_str());
		PHYSFS_mount(overrides.c_str(), nullptr, 0);
		PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1);
		if (mountFonts)
		{
			PHYSFS_permitSymbolicLinks(1);
			PHYSFS_mount("/usr/share/fonts/truetype/dejavu", "fonts", 1);
		}
		factory = std::make_unique<SDL_gfx_api_Impl_Factory>(window, SDL_gfx_api_Impl_Factory::Configuration{});
		context::shutdownContext();
		gfxBackendDebugEnabled = true;
		if (area)
			areaFactory = std::make_unique<AreaFactory>(*factory, *area);
		const backend_Impl_Factory &used = area ? static_cast<const backend_Impl_Factory &>(*areaFactory) : *factory;
		const bool started =
		    context::initialize(used, 0, context::swap_interval_mode::sync_off, std::nullopt, 64, backend);
		gfxBackendDebugEnabled = false;
		if (!started)
			return false;
		const auto size = context::get().getDrawableDimensions();
		width = static_cast<int>(size.first);
		height = static_cast<int>(size.second);
		return true;
	}

	// Opened with the renderer sized to the drawable; a failure to start is a test failure.
	bool openSized(backend_type backend, int w, int h, bool mountFonts = false)
	{
		if (!open(backend, w, h, mountFonts))
		{
			ADD_FAILURE() << "backend did not start";
			return false;
		}
		pie_SetRenderWidth(static_cast<unsigned>(width));
		pie_SetRenderHeight(static_cast<unsigned>(height));
		return true;
	}

	~BackendWindow()
	{
		if (context::isInitialized())
			pie_ReleaseRectBuffer();
		context::shutdownContext();
		if (window)
			SDL_DestroyWindow(window);
		if (PHYSFS_isInit())
			PHYSFS_deinit();
		if (!overrides.empty())
			std::filesystem::remove_all(overrides);
	}
};

// The frame both backends draw: fills, a bordered box, blending, a line, a batch of instanced rectangles and
// a line of text.
void drawScene(int width, int height, VxText &text)
{
	pie_FillBoxOpaque(0, 0, width, height, pal_RGBA(0, 0, 64, 255));
	pie_DrawBorderedBox(20, 20, 80, 70, 3, pal_RGBA(255, 255, 255, 255), pal_RGBA(255, 0, 0, 255), pal_RGBA(0, 200, 0, 0));
	pie_FillRectColour(130.f, 100.f, 100.f, 80.f, pal_RGBA(255, 255, 0, 128));
	pie_Line(100, 10, 150, 10, pal_RGBA(255, 0, 255, 255));
	BatchedMultiRectRenderer batch;
	batch.initialize();
	batch.resizeRectGroups(1);
	batch.addRect({170, 20, 190, 60, pal_RGBA(0, 255, 0, 255)}, 0);
	batch.addRect({195, 20, 215, 60, pal_RGBA(0, 128, 255, 255)}, 0);
	batch.drawRects(0, pie_ScreenOrthoMatrix());
	text.render(20.f, 110.f, pal_RGBA(255, 255, 255, 255));
	batch.reset();
}

std::unique_ptr<iV_Image> renderScene(backend_type backend, const char *pngName)
{
	BackendWindow win;
	if (!win.openSized(backend, 240, 140, true))
		return nullptr;
	EXPECT_TRUE(pie_LoadShaders(0, false));
	pal_Init();
	EXPECT_TRUE(iV_TextInit(100, 100));
	std::unique_ptr<iV_Image> shot;
	{
		VxText text(VxString::fromUtf8("Vexmoor 2D"), font_regular);
		// A few frames: the first ones upload, and two frames are in flight.
		for (int frame = 0; frame < 3; ++frame)
		{
			if (pie_FrameOpen())
				context::get().beginRenderPass();
			else
				pie_ScreenFrameRenderBegin();
			drawScene(win.width, win.height, text);
			if (frame < 2)
				pie_ScreenFrameRenderEnd();
			else
				shot = readBackendFrame(pie_ScreenFrameRenderEnd);
		}
	}
	iV_TextShutdown();
	if (shot)
		writeRgbPng(*shot, (std::string(VX_TEST_BINARY_DIR) + "/" + pngName).c_str());
	return shot;
}

// A textured square facing the camera, wound both ways so one of each pair survives face culling.
const char *vkSquareModel = "PIE 3\nTYPE 10200\nTEXTURE 0 page-7-test.png 2 2\nLEVELS 1\nLEVEL 1\n"
                          "POINTS 4\n-60 -75 0\n60 -75 0\n60 75 0\n-60 75 0\n"
                          "POLYGONS 4\n"
                          "200 3 0 1 2 0 0 1 0 1 1\n200 3 0 2 3 0 0 1 1 0 1\n"
                          "200 3 0 2 1 0 0 1 1 1 0\n200 3 0 3 2 0 0 0 1 1 1\n";

// The model renderer with its lights at a render size, and the textured square loaded.
std::unique_ptr<iIMDShape> startModelDrawing(int width, int height)
{
	pie_SetRenderWidth(width);
	pie_SetRenderHeight(height);
	pie_LoadShaders(3, false);
	pie_Initialise();
	pal_Init();
	PHYSFS_mkdir("texpages");
	iV_saveImage_PNG("texpages/page-7-test.png", solidImage(2, 2, 4, 220));
	std::unique_ptr<iIMDShape> square =
	    iV_ProcessIMD("square.pie", vkSquareModel, vkSquareModel + strlen(vkSquareModel), false, false);
	pie_InitLighting();
	return square;
}

// Models on both backends: two team-coloured squares through the instanced queue under the default lights, a
// tilted one beside them, and an interface model drawn at once with a translucent one over it.
std::unique_ptr<iV_Image> renderModels(backend_type backend, const char *pngName)
{
	BackendWindow win;
	if (!win.openSized(backend, 200, 150))
		return nullptr;
	pie_LoadShaders(3, false);
	pie_Initialise();
	pie_setShadows(false);
	pal_Init();
	pal_Colours[51] = pal_RGBA(255, 0, 0, 255);
	pal_Colours[52] = pal_RGBA(0, 0, 255, 255);
	PHYSFS_mkdir("texpages");
	iV_saveImage_PNG("texpages/page-7-test.png", solidImage(2, 2, 4, 220));
	iV_saveImage_PNG("texpages/page-7_tcmask.png", solidImage(2, 2, 4, 255));
	std::unique_ptr<iIMDShape> square =
	    iV_ProcessIMD("square.pie", vkSquareModel, vkSquareModel + strlen(vkSquareModel), false, false);
	if (!square)
	{
		ADD_FAILURE() << "model did not load";
		return nullptr;
	}
	pie_InitLighting();
	const glm::mat4 view(1.f);
	const PIELIGHT white = pal_RGBA(255, 255, 255, 255);
	std::unique_ptr<iV_Image> shot;
	for (int frame = 0; frame < 3; ++frame)
	{
		context::get().beginRenderPass();
		pie_SetLightPosition(pie_DefaultLightPosition());
		pie_ClearMeshQueue();
		pie_Draw3DShape(square.get(), 0, 0, white, 0, 0, glm::translate(glm::mat4(1.f), glm::vec3(-150.f, 60.f, 2500.f)),
		                view);
		pie_Draw3DShape(square.get(), 0, 1, white, 0, 0,
		                glm::rotate(glm::translate(glm::mat4(1.f), glm::vec3(150.f, 60.f, 2500.f)), 0.7f,
		                            glm::vec3(0.f, 1.f, 0.f)),
		                view);
		pie_FinalizeMeshes();
		pie_DrawAllMeshes(1, pie_PerspectiveGet(), view, glm::vec3(0.f), ShadowCascadesInfo{}, false);
		pie_ClearMeshQueue();
		pie_Draw3DShape(square.get(), 0, 1, white, PIE_DRAW_INTERFACE, 0,
		                glm::translate(glm::mat4(1.f), glm::vec3(0.f, -90.f, 4000.f)), view);
		pie_Draw3DShape(square.get(), 0, 0, white, PIE_DRAW_TRANSLUCENT, 0x180,
		                glm::translate(glm::mat4(1.f), glm::vec3(40.f, -110.f, 3800.f)), view);
		pie_FinalizeMeshes();
		pie_DrawAllMeshes(2, pie_UIPerspectiveGet(), view, glm::vec3(0.f), ShadowCascadesInfo{}, false);
		if (frame < 2)
			context::get().endRenderPass();
		else
			shot = readBackendFrame([] { context::get().endRenderPass(); });
	}
	square.reset();
	pie_ShutdownMeshRenderer();
	pie_TexShutDown();
	if (shot)
		writeRgbPng(*shot, (std::string(VX_TEST_BINARY_DIR) + "/" + pngName).c_str());
	return shot;
}

// Per-channel difference at most 8 on 99.5 % of the pixels and a PSNR of 35 dB. A line on a pixel border may
// light the row on either side of it (the two backends' y axes run opposite ways), so each pixel is compared
// with the OpenGL pixel at its place and the ones above and below.
void expectSameFrame(const iV_Image &gl, const iV_Image &vk)
{
	ASSERT_EQ(gl.width(), vk.width());
	ASSERT_EQ(gl.height(), vk.height());
	size_t close = 0, total = 0;
	double squared = 0;
	const int w = static_cast<int>(gl.width()), h = static_cast<int>(gl.height());
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
		{
			int best = INT32_MAX, bestSquared = 0;
			for (int dy = -1; dy <= 1; ++dy)
			{
				const int gy = std::clamp(y + dy, 0, h - 1);
				const uint8_t *p = gl.bmp() + (size_t(gy) * w + x) * 3, *q = vk.bmp() + (size_t(y) * w + x) * 3;
				int worst = 0, sum = 0;
				for (int c = 0; c < 3; ++c)
				{
					const int d = std::abs(int(p[c]) - int(q[c]));
					worst = std::max(worst, d);
					sum += d * d;
				}
				if (worst < best)
				{
					best = worst;
					bestSquared = sum;
				}
			}
			close += best <= 8;
			squared += bestSquared;
			++total;
		}
	const double mse = squared / (3.0 * total);
	const double psnr = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
	EXPECT_GE(double(close) / total, 0.995) << close << " of " << total << " pixels within 8";
	EXPECT_GE(psnr, 35.0);
}

// Rectangles at one depth with the depth test, one pipeline without and one with the polygon offset.
template <polygon_offset offset>
using DepthRectPSO = Pipeline2D<rasterizer_state<REND_MODE::blend_none, DEPTH_MODE::depth_test_write, 255, offset,
                                                 stencil_mode::stencil_off, cull_mode::cull_off>,
                                primitive_type::triangle_chain, SHADER_RECT>;

template <typename PSO> void drawDepthRect(int x0, int y0, int x1, int y1, glm::vec4 colour)
{
	auto &pipeline = PSO::instance();
	pipeline.use();
	constant_buffer_type<SHADER_RECT> block{};
	block.transform_matrix = pie_ScreenOrthoMatrix() *
	                         glm::translate(glm::mat4(1.f), glm::vec3(float(x0), float(y0), 0.f)) *
	                         glm::scale(glm::mat4(1.f), glm::vec3(float(x1 - x0), float(y1 - y0), 1.f));
	block.colour = colour;
	pipeline.set_constants(block);
	pipeline.bind_vertex_buffers(pie_internal::rectBuffer);
	pipeline.draw(0, 4);
	pipeline.unbind_vertex_buffers(pie_internal::rectBuffer);
}

// A red rectangle, then on its left half a green one offset by 8 depth units (set_polygon_offset(0, 8)) and on its
// right half a blue one offset by 8 times its depth slope (set_polygon_offset(8, 0)), all at one depth: the units
// push the green one behind the red, the slope of a rectangle facing the camera is 0 and leaves the blue one in
// front, as glPolygonOffset(factor, units) does.
// A 96 x 64 window with the 2D programs loaded, and three frames of a drawing in it, the last one read back (the
// first ones upload, and two frames are in flight). The set-up runs once the window is open and gives the drawing,
// which goes, with what it holds, before the window does.
std::unique_ptr<iV_Image> render2DFrames(backend_type backend, const std::function<std::function<void()>()> &setUp)
{
	BackendWindow win;
	if (!win.openSized(backend, 96, 64))
		return nullptr;
	EXPECT_TRUE(pie_LoadShaders(0, false));
	pal_Init();
	const std::function<void()> draw = setUp();
	context &ctx = context::get();
	std::unique_ptr<iV_Image> shot;
	for (int frame = 0; frame < 3; ++frame)
	{
		ctx.beginRenderPass();
		draw();
		if (frame < 2)
			ctx.endRenderPass();
		else
			shot = readBackendFrame([&ctx] { ctx.endRenderPass(); });
	}
	return shot;
}

std::vector<int> rgbAt(const iV_Image &shot, int x, int y)
{
	const uint8_t *p = pixelAt(shot, x, y);
	return std::vector<int>(p, p + 3);
}

std::unique_ptr<iV_Image> renderPolygonOffsets(backend_type backend)
{
	return render2DFrames(backend, [] {
		return [] {
			context &ctx = context::get();
			pie_FillBoxOpaque(0, 0, 96, 64, pal_RGBA(0, 0, 0, 255));
			drawDepthRect<DepthRectPSO<polygon_offset::offset_off>>(8, 8, 88, 56, glm::vec4(1.f, 0.f, 0.f, 1.f));
			ctx.set_polygon_offset(0.f, 8.f);
			drawDepthRect<DepthRectPSO<polygon_offset::offset_on>>(8, 8, 48, 56, glm::vec4(0.f, 1.f, 0.f, 1.f));
			ctx.set_polygon_offset(8.f, 0.f);
			drawDepthRect<DepthRectPSO<polygon_offset::offset_on>>(48, 8, 88, 56, glm::vec4(0.f, 0.f, 1.f, 1.f));
			ctx.set_polygon_offset(0.f, 0.f);
		};
	});
}

// A green square drawn through 16-bit indices that start 8 bytes into their buffer, over a black background: the
// four indices before them make only empty triangles, so the square shows only when the offset counts bytes.
using IndexedRectPSO = Pipeline2D<Rasterizer2D<REND_MODE::blend_none, stencil_mode::stencil_off, cull_mode::cull_off>,
                                  primitive_type::triangle_list, SHADER_RECT>;

std::unique_ptr<iV_Image> renderIndexedAtByteOffset(backend_type backend)
{
	return render2DFrames(backend, [] {
		std::shared_ptr<buffer> indices(context::get().create_buffer_object(
		    buffer::usage::index_buffer, context::buffer_storage_hint::fill_once, "indexed rect"));
		const uint16_t values[] = {0, 0, 0, 0, 0, 1, 2, 2, 1, 3};
		indices->upload(sizeof(values), values);
		return [indices] {
			pie_FillBoxOpaque(0, 0, 96, 64, pal_RGBA(0, 0, 0, 255));
			auto &pipeline = IndexedRectPSO::instance();
			pipeline.use();
			constant_buffer_type<SHADER_RECT> block{};
			block.transform_matrix = pie_ScreenOrthoMatrix() *
			                         glm::translate(glm::mat4(1.f), glm::vec3(8.f, 8.f, 0.f)) *
			                         glm::scale(glm::mat4(1.f), glm::vec3(80.f, 48.f, 1.f));
			block.colour = glm::vec4(0.f, 1.f, 0.f, 1.f);
			pipeline.set_constants(block);
			pipeline.bind_vertex_buffers(pie_internal::rectBuffer);
			context::get().bind_index_buffer(*indices, index_type::index16);
			pipeline.draw_elements(8, 6);
			context::get().unbind_index_buffer(*indices);
			pipeline.unbind_vertex_buffers(pie_internal::rectBuffer);
		};
	});
}

class VulkanBackendTest : public testing::Test
{
protected:
	LogCapture log;
	size_t validationErrorsBefore = 0, messagesBefore = 0;

	static void SetUpTestSuite() { enableVulkanSyncAndBestPracticeChecks(); }

	void SetUp() override
	{
		if (!getenv("DISPLAY"))
			GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
		validationErrorsBefore = vkValidationErrorCount();
		messagesBefore = vkDebugMessageCount();
		debugPartEnabled[LOG_INFO] = true; // performance warnings arrive there
	}

	void TearDown() override
	{
		if (IsSkipped())
			return;
		EXPECT_EQ(vkValidationErrorCount(), validationErrorsBefore) << "the validation layers reported errors";
		EXPECT_EQ(vkDebugMessageCount(), messagesBefore) << "the validation layers reported warnings";
		for (const auto &line : log.lines)
			EXPECT_EQ(line.text.find("VXDebug"), std::string::npos) << line.text;
	}
};
} // namespace

TEST_F(VulkanBackendTest, StartsWithValidationAndBuildsEveryProgramThatHasSpirv)
{
	static std::vector<std::string> crashReport;
	crashReport.clear();
	gfxPlatformHooks.appendCrashDumpLine = [](const char *text) { crashReport.emplace_back(text); };
	debugPartEnabled[LOG_3D] = true;
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 128, 96));
	debugPartEnabled[LOG_3D] = false;
	gfxPlatformHooks.appendCrashDumpLine = nullptr;
	// The installation's description: in the 3d log and, whole, in the crash-report text.
	for (const char *heading : {"Global Instance Extensions:", "Instance Layers:", "VkPhysicalDeviceLimits:",
	                            "VkPhysicalDeviceFeatures:", "VkQueueFamilyProperties:", "Surface Present Modes:"})
		EXPECT_TRUE(log.contains(heading)) << heading;
	ASSERT_EQ(crashReport.size(), 4u) << "one text per dump";
	EXPECT_EQ(crashReport[2].rfind("Device Properties and Extensions:\n", 0), 0u);
	EXPECT_NE(crashReport[2].find("- maxImageDimension2D: "), std::string::npos);
	EXPECT_EQ(crashReport[3].rfind("Surface Information:\n", 0), 0u);
	EXPECT_TRUE(log.contains("Using sample count: 1"));
	EXPECT_TRUE(log.contains("Vulkan: Enabling validation layers")) << "vulkan-validationlayers is not installed";
	EXPECT_TRUE(log.contains("Picking device: "));
	EXPECT_EQ(win.width, 128);
	EXPECT_EQ(win.height, 96);
	context &ctx = context::get();
	EXPECT_TRUE(ctx.clipSpaceYInverted());
	EXPECT_TRUE(ctx.shouldDraw());
	EXPECT_NE(ctx.getFormattedRendererInfoString().find("Vulkan"), std::string::npos);
	// Two screenshots asked for in one frame each receive the whole frame when it ends.
	std::unique_ptr<iV_Image> first, second;
	EXPECT_TRUE(ctx.getScreenshot([&](std::unique_ptr<iV_Image> image) { first = std::move(image); }));
	EXPECT_TRUE(ctx.getScreenshot([&](std::unique_ptr<iV_Image> image) { second = std::move(image); }));
	EXPECT_EQ(first, nullptr) << "delivered before the frame ended";
	ctx.endRenderPass();
	for (const auto *shot : {first.get(), second.get()})
	{
		ASSERT_NE(shot, nullptr);
		EXPECT_EQ(shot->width(), 128u);
		EXPECT_EQ(shot->height(), 96u);
		EXPECT_EQ(shot->channels(), 3u);
	}
	EXPECT_TRUE(ctx.textureFormatIsSupported(pixel_format_target::texture_2d, pixel_format::RGBA8_UNORM,
	                                         pixel_format_usage::sampled_image));
	EXPECT_GT(ctx.get_context_value(context::context_value::MAX_TEXTURE_SIZE), 1024);

	// Every program whose GLSL has a Vulkan form builds; the others are reported broken, never a crash.
	const SHADER_MODE built[] = {SHADER_RECT,    SHADER_RECT_INSTANCED, SHADER_TEXRECT,       SHADER_GFX_COLOUR,
	                             SHADER_GFX_TEXT, SHADER_SKYBOX,        SHADER_GENERIC_COLOR, SHADER_LINE,
	                             SHADER_TEXT,    SHADER_WORLD_TO_SCREEN, SHADER_DEBUG_TEXTURE2D_QUAD,
	                             SHADER_DEBUG_TEXTURE2DARRAY_QUAD};
	for (SHADER_MODE mode : built)
	{
		pipeline_create_info info;
		info.shader = mode;
		info.primitive = primitive_type::triangle_chain;
		info.uniform_blocks = {typeid(int)};
		if (mode != SHADER_RECT && mode != SHADER_GENERIC_COLOR && mode != SHADER_LINE && mode != SHADER_GFX_COLOUR &&
		    mode != SHADER_RECT_INSTANCED)
			info.texture_desc = {{0, sampler_type::linear_clamp,
			                      mode == SHADER_DEBUG_TEXTURE2DARRAY_QUAD ? pixel_format_target::texture_2d_array
			                                                               : pixel_format_target::texture_2d,
			                      border_color::border_unset}};
		info.attribute_descriptions = {{8, vertex_attribute_input_rate::per_vertex,
		                                {{0, vertex_attribute_type::floats2, 0}}}};
		if (mode == SHADER_GFX_COLOUR)
			info.attribute_descriptions.push_back(
			    {4, vertex_attribute_input_rate::per_vertex, {{2, vertex_attribute_type::bytes4_normalised, 0}}});
		if (mode == SHADER_GFX_TEXT || mode == SHADER_SKYBOX)
			info.attribute_descriptions.push_back(
			    {8, vertex_attribute_input_rate::per_vertex, {{1, vertex_attribute_type::floats2, 0}}});
		if (mode == SHADER_RECT_INSTANCED)
			info.attribute_descriptions.push_back({96,
			                                       vertex_attribute_input_rate::per_instance,
			                                       {{5, vertex_attribute_type::floats4, 0},
			                                        {6, vertex_attribute_type::floats4, 16},
			                                        {7, vertex_attribute_type::floats4, 32},
			                                        {8, vertex_attribute_type::floats4, 48},
			                                        {9, vertex_attribute_type::floats4, 64},
			                                        {10, vertex_attribute_type::bytes4_normalised, 80}}});
		std::unique_ptr<pipeline_state_object> pso(ctx.build_pipeline(nullptr, info));
		ASSERT_NE(pso, nullptr);
		EXPECT_FALSE(pso->broken) << "shader mode " << mode;
	}
}

// Building an existing handle again makes only the current pass's pipeline anew, under a new handle for the same
// entry. A rebuild from a shader file that is missing, cut or foreign, or from a description the shaders do not fit,
// fails that rebuild only: the handle says so, the error part says why, and the pipeline in use stays.
TEST_F(VulkanBackendTest, MissingTruncatedOrForeignSpirvFailsThatPipelineOnly)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 64, 64));
	const std::filesystem::path vk = win.overrides / "shaders" / "vk";
	std::filesystem::create_directories(vk);
	std::ifstream original(std::string(VX_TEST_DATA_DIR) + "/base/shaders/vk/rect.vert.spv", std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
	ASSERT_GT(bytes.size(), 100u);
	pipeline_create_info info;
	info.shader = SHADER_RECT;
	info.uniform_blocks = {typeid(int)};
	info.attribute_descriptions = {{4, vertex_attribute_input_rate::per_vertex,
	                                {{0, vertex_attribute_type::bytes4_normalised, 0}}}};
	std::unique_ptr<pipeline_state_object> first(context::get().build_pipeline(nullptr, info));
	ASSERT_FALSE(first->broken);
	auto &root = static_cast<VkRoot &>(context::get());
	const size_t entry = static_cast<VkPSOId *>(first.get())->psoID;
	const auto &slot = root.createdPipelines[entry].renderPassPSOs[VkRoot::DEFAULT_RENDER_PASS_ID];
	const VkPSO *before = slot.get();
	ASSERT_NE(before, nullptr);
	EXPECT_EQ(root.createdPipelines[entry].renderPassPSOs[VkRoot::SCENE_RENDER_PASS_ID], nullptr);
	std::unique_ptr<pipeline_state_object> again(context::get().build_pipeline(first.get(), info));
	EXPECT_NE(again.get(), first.get());
	EXPECT_FALSE(again->broken);
	EXPECT_EQ(static_cast<VkPSOId *>(again.get())->psoID, entry);
	const VkPSO *kept = slot.get();
	EXPECT_NE(kept, before);

	const struct
	{
		const char *what;
		std::string contents;
	} cases[] = {
	    {"truncated to a partial word", bytes.substr(0, 22)},
	    {"empty", ""},
	    {"not SPIR-V", std::string(64, 'x')},
	    {"header only", bytes.substr(0, 20)},
	    {"cut inside an instruction", bytes.substr(0, 40)},
	};
	for (const auto &c : cases)
	{
		std::ofstream(vk / "rect.vert.spv", std::ios::binary | std::ios::trunc) << c.contents;
		std::unique_ptr<pipeline_state_object> pso(context::get().build_pipeline(again.get(), info));
		EXPECT_TRUE(pso->broken) << c.what;
		EXPECT_EQ(static_cast<VkPSOId *>(pso.get())->psoID, entry) << c.what;
		EXPECT_EQ(slot.get(), kept) << c.what;
	}
	// Recompiling every pipeline from the debug panel with that file broken goes on with the pipeline in use.
	EXPECT_TRUE(context::get().debugRecompileAllPipelines());
	EXPECT_EQ(slot.get(), kept);
	EXPECT_TRUE(log.contains("Failed to read shader: shaders/vk/rect.vert.spv"));
	std::filesystem::remove(vk / "rect.vert.spv");
	// A description whose layout lacks what the shaders read (models read three blocks and four textures).
	info.shader = SHADER_COMPONENT;
	std::unique_ptr<pipeline_state_object> mismatched(context::get().build_pipeline(again.get(), info));
	EXPECT_TRUE(mismatched->broken);
	EXPECT_TRUE(log.contains("Shader shaders/vk/tcmask.vert.spv uses set "));
	EXPECT_TRUE(log.contains("which the pipeline does not provide"));
	// A shader mode the table has no program for fails that build with the lookup's own words.
	info.shader = SHADER_NONE;
	std::unique_ptr<pipeline_state_object> unknown(context::get().build_pipeline(again.get(), info));
	EXPECT_TRUE(unknown->broken);
	EXPECT_TRUE(log.contains("Failed to build pipeline, with error: map::at:  key not found"));
	EXPECT_EQ(slot.get(), kept);
	for (const CapturedLine &line : log.lines)
		EXPECT_NE(line.part, LOG_FATAL) << line.text;
	// Drawing with a handle whose rebuild failed uses the pipeline kept.
	context::get().bind_pipeline(unknown.get(), false);
	EXPECT_EQ(root.currentPSO, kept);
	context::get().endRenderPass();
}

TEST_F(VulkanBackendTest, TwoDimensionalFrameMatchesOpenGL)
{
	const auto gl = renderScene(backend_type::backend_gl, "vk_compare_gl.png");
	const auto vk = renderScene(backend_type::backend_vk, "vk_compare_vk.png");
	ASSERT_NE(gl, nullptr);
	ASSERT_NE(vk, nullptr);
	expectSameFrame(*gl, *vk);
	// Anchors: a wrong y, culling or blending shows here first.
	auto at = [&](const iV_Image &img, int x, int y) { return img.bmp() + (size_t(y) * img.width() + x) * 3; };
	const struct
	{
		const char *what;
		int x, y;
		uint8_t r, g, b;
	} anchors[] = {{"background", 5, 5, 0, 0, 64},     {"box fill", 50, 45, 0, 200, 0},
	               {"blended fill", 115, 90, 128, 128, 32}, {"instanced rect", 180, 40, 0, 255, 0},
	               {"second rect", 205, 40, 0, 128, 255}};
	for (const auto &a : anchors)
	{
		const uint8_t *p = at(*vk, a.x, a.y);
		EXPECT_NEAR(p[0], a.r, 3) << a.what;
		EXPECT_NEAR(p[1], a.g, 3) << a.what;
		EXPECT_NEAR(p[2], a.b, 3) << a.what;
	}
}

TEST_F(VulkanBackendTest, PolygonOffsetMeansWhatItDoesOnOpenGL)
{
	const auto gl = renderPolygonOffsets(backend_type::backend_gl);
	const auto vk = renderPolygonOffsets(backend_type::backend_vk);
	ASSERT_NE(gl, nullptr);
	ASSERT_NE(vk, nullptr);
	for (const iV_Image *shot : {gl.get(), vk.get()})
	{
		EXPECT_EQ(rgbAt(*shot, 28, 32), (std::vector<int>{255, 0, 0})) << "pushed back by the units";
		EXPECT_EQ(rgbAt(*shot, 68, 32), (std::vector<int>{0, 0, 255})) << "no slope, no offset";
	}
}

TEST_F(VulkanBackendTest, AnIndexedDrawsOffsetCountsBytesAsOnOpenGL)
{
	const auto gl = renderIndexedAtByteOffset(backend_type::backend_gl);
	const auto vk = renderIndexedAtByteOffset(backend_type::backend_vk);
	ASSERT_NE(gl, nullptr);
	ASSERT_NE(vk, nullptr);
	for (const iV_Image *shot : {gl.get(), vk.get()})
	{
		EXPECT_EQ(rgbAt(*shot, 48, 32), (std::vector<int>{0, 255, 0}));
		EXPECT_EQ(rgbAt(*shot, 2, 2), (std::vector<int>{0, 0, 0}));
	}
}

TEST_F(VulkanBackendTest, ModelFrameMatchesOpenGL)
{
	const auto gl = renderModels(backend_type::backend_gl, "vk_models_gl.png");
	const auto vk = renderModels(backend_type::backend_vk, "vk_models_vk.png");
	ASSERT_NE(gl, nullptr);
	ASSERT_NE(vk, nullptr);
	expectSameFrame(*gl, *vk);
	// The left square is team 0 (red), the interface model team 1 (blue): nothing mirrored or culled away.
	const uint8_t *left = vk->bmp() + (size_t(75) * vk->width() + 30) * 3;
	EXPECT_GT(left[0], 100);
	EXPECT_LT(left[2], 40);
}

TEST_F(VulkanBackendTest, TexturesArraysAndBadUploads)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 64, 64));
	context &ctx = context::get();
	std::unique_ptr<texture> tex(ctx.create_texture(3, 8, 4, pixel_format::RGBA8_UNORM, "test texture"));
	ASSERT_NE(tex, nullptr);
	EXPECT_EQ(tex->get_dimensions(), (std::pair<size_t, size_t>(8, 4)));
	EXPECT_EQ(tex->backend_internal_value(), 1u);
	EXPECT_TRUE(tex->upload(0, solidImage(8, 4, 4)));
	EXPECT_TRUE(tex->upload(1, solidImage(4, 2, 4)));
	EXPECT_TRUE(tex->upload(2, solidImage(2, 1, 4)));
	EXPECT_TRUE(tex->upload_sub(0, 2, 1, solidImage(3, 2, 4)));
	std::unique_ptr<texture_array> array(ctx.create_texture_array(2, 3, 4, 4, pixel_format::RGBA8_UNORM, "array"));
	ASSERT_NE(array, nullptr);
	EXPECT_TRUE(array->isArray());
	EXPECT_EQ(array->backend_internal_value(), 2u);
	for (size_t layer = 0; layer < 3; ++layer)
	{
		EXPECT_TRUE(array->upload_layer(layer, 0, solidImage(4, 4, 4)));
		EXPECT_TRUE(array->upload_layer(layer, 1, solidImage(2, 2, 4)));
	}
	array->flush();
	// A smaller image fills the corner of a level.
	EXPECT_TRUE(tex->upload(0, solidImage(4, 4, 4)));
	std::unique_ptr<texture> glyphs(ctx.create_texture(1, 16, 16, pixel_format::R8_UNORM, "glyphs"));
	ASSERT_NE(glyphs, nullptr);
	EXPECT_TRUE(glyphs->upload(0, solidImage(16, 16, 1)));
	EXPECT_EQ(ctx.getDepthTexture()->backend_internal_value(), 3u);
	EXPECT_EQ(ctx.getSceneTexture()->backend_internal_value(), 4u);

	// Wrong sizes, levels, layers, formats and missing data are refused and leave the textures usable.
	RawImage noData;
	noData.w = 8;
	noData.h = 4;
	const struct
	{
		const char *what;
		bool uploaded;
	} refused[] = {
	    {"an image larger than level 0", tex->upload(0, solidImage(16, 4, 4))},
	    {"a level the texture does not have", tex->upload(3, solidImage(1, 1, 4))},
	    {"a sub-image past the edge", tex->upload_sub(0, 6, 0, solidImage(4, 4, 4))},
	    {"a three-channel image into RGBA", tex->upload(0, solidImage(8, 4, 3))},
	    {"an image without pixels", tex->upload(0, noData)},
	    {"a layer past the end", array->upload_layer(3, 0, solidImage(4, 4, 4))},
	};
	for (const auto &r : refused)
		EXPECT_FALSE(r.uploaded) << r.what;
	EXPECT_EQ(ctx.create_texture(1, 0, 4, pixel_format::RGBA8_UNORM, "empty"), nullptr);
	EXPECT_EQ(ctx.create_texture_array(1, 100000, 4, 4, pixel_format::RGBA8_UNORM, "too many layers"), nullptr);

	// Buffers: sized, resized, updated in part; updates out of range are refused.
	std::unique_ptr<buffer> buf(ctx.create_buffer_object(buffer::usage::vertex_buffer,
	                                                     context::buffer_storage_hint::update_often, "buf"));
	const std::vector<uint8_t> bytes(128, 7);
	// Two writes of one range in a frame: the later must win, so its copy waits for the earlier one (the
	// synchronisation checks report a write-after-write hazard when only a frame's first update has a barrier).
	buf->upload(64, bytes.data());
	buf->upload(64, bytes.data());
	buf->upload(128, nullptr);
	EXPECT_EQ(buf->current_buffer_size(), 128u);
	buf->update(64, 64, bytes.data());
	buf->update(100, 64, bytes.data());
	buf->update(200, 4, bytes.data());
	// A few frames recycle the staging memory and the deferred deletions.
	for (int frame = 0; frame < 4; ++frame)
		ctx.endRenderPass();
}

TEST_F(VulkanBackendTest, ResizingTheWindowRecreatesTheSwapchain)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 96, 64));
	pie_SetRenderWidth(96);
	pie_SetRenderHeight(64);
	ASSERT_TRUE(pie_LoadShaders(0, false));
	context &ctx = context::get();
	ctx.endRenderPass();
	debugPartEnabled[LOG_3D] = true;
	SDL_SetWindowSize(win.window, 160, 120);
	SDL_SyncWindow(win.window);
	std::unique_ptr<iV_Image> shot;
	for (int frame = 0; frame < 3; ++frame)
	{
		ctx.beginRenderPass();
		pie_SetRenderWidth(ctx.getDrawableDimensions().first);
		pie_SetRenderHeight(ctx.getDrawableDimensions().second);
		pie_FillBoxOpaque(0, 0, 160, 120, pal_RGBA(200, 40, 0, 255));
		if (frame < 2)
			ctx.endRenderPass();
		else
			shot = readBackendFrame([&ctx] { ctx.endRenderPass(); });
	}
	EXPECT_EQ(ctx.getDrawableDimensions(), (std::pair<uint32_t, uint32_t>(160, 120)));
	debugPartEnabled[LOG_3D] = false;
	EXPECT_TRUE(log.contains(
	    "[1] Drawable size (160 x 120) does not match swapchainSize (96 x 64) - must re-create swapchain"));
	// The new set: a scene framebuffer per frame in flight, a default one per swapchain image.
	auto &root = static_cast<VkRoot &>(ctx);
	EXPECT_EQ(root.renderPasses[VkRoot::SCENE_RENDER_PASS_ID].fbo.size(), ctx.maxFramesInFlight());
	EXPECT_EQ(root.renderPasses[VkRoot::DEFAULT_RENDER_PASS_ID].fbo.size(), root.swapchainImageView.size());
	EXPECT_TRUE(root.colorImage && root.depthStencilImage && root.sceneDepthStencilImage);
	ASSERT_NE(shot, nullptr);
	ASSERT_EQ(shot->width(), 160u);
	ASSERT_EQ(shot->height(), 120u);
	const uint8_t *corner = shot->bmp() + (size_t(115) * 160 + 155) * 3;
	EXPECT_NEAR(corner[0], 200, 3) << "the new bottom right corner is drawn";
	EXPECT_NEAR(corner[1], 40, 3);
}

namespace
{
// In a death test's child: log lines go to stderr, and the offer of another backend the player gets before the
// process ends is written there too.
void logToStderrAndOfferAnotherBackend()
{
	debug_register_callback(debug_callback_stderr, nullptr, nullptr, nullptr);
	vkPromptToChangeBackend = [](const std::string &details) {
		fprintf(stderr, "offered another backend: %s\n", details.c_str());
		return true;
	};
}
} // namespace

TEST_F(VulkanBackendTest, AnAllocationTheDeviceCannotMakeEndsWithTheGraphicsError)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
	    {
		    logToStderrAndOfferAnotherBackend();
		    BackendWindow win;
		    if (!win.open(backend_type::backend_vk, 32, 32))
			    return;
		    std::unique_ptr<buffer> huge(context::get().create_buffer_object(
		        buffer::usage::vertex_buffer, context::buffer_storage_hint::fill_once, "huge"));
		    huge->upload(size_t(1) << 42, nullptr);
	    },
	    "Vulkan backend encountered error: ErrorOutOfDeviceMemory(.|\n)*offered another backend: Failed with error: "
	    "ErrorOutOfDeviceMemory");
	// A descriptor set the device cannot make while a frame is drawn: thrown from inside the drawing code, nothing
	// there would catch it and the game would end without a word.
	EXPECT_DEATH(
	    {
		    logToStderrAndOfferAnotherBackend();
		    BackendWindow win;
		    if (!win.open(backend_type::backend_vk, 32, 32))
			    return;
		    if (!pie_LoadShaders(0, false))
			    return;
		    pal_Init();
		    VULKAN_HPP_DEFAULT_DISPATCHER.vkAllocateDescriptorSets = [](VkDevice, const VkDescriptorSetAllocateInfo *,
		                                                                VkDescriptorSet *) {
			    return VK_ERROR_OUT_OF_DEVICE_MEMORY;
		    };
		    context::get().beginRenderPass();
		    pie_FillBoxOpaque(0, 0, 32, 32, pal_RGBA(0, 0, 64, 255));
		    context::get().endRenderPass();
		    fprintf(stderr, "the frame went on\n");
	    },
	    "allocateDescriptorSets: ErrorOutOfDeviceMemory(.|\n)*"
	    "Vulkan backend encountered error: ErrorOutOfDeviceMemory(.|\n)*offered another backend");
}

// A description that cannot be built the first time leaves nothing to draw it with: the fatal part says why and the
// renderer ends with the graphics error, a shader mode without a program as an unknown error.
TEST_F(VulkanBackendTest, APipelineThatCannotBeBuiltTheFirstTimeEndsWithTheGraphicsError)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const struct
	{
		const char *what;
		SHADER_MODE shader;
		const char *expected;
	} cases[] = {
	    {"a shader file that is not SPIR-V", SHADER_RECT,
	     "fatal +\\|[^\n]*Failed to build pipeline, with error: ErrorInitializationFailed(.|\n)*"
	     "Vulkan backend encountered error: ErrorInitializationFailed(.|\n)*"
	     "offered another backend: Failed with error: ErrorInitializationFailed"},
	    {"a shader mode without a program", SHADER_NONE,
	     "fatal +\\|[^\n]*Failed to build pipeline, with error: map::at:  key not found(.|\n)*"
	     "Vulkan backend encountered error: ErrorUnknown(.|\n)*offered another backend"},
	};
	for (const auto &c : cases)
	{
		const auto buildOnce = [&c]
		{
			logToStderrAndOfferAnotherBackend();
			BackendWindow win;
			if (!win.open(backend_type::backend_vk, 32, 32))
				return;
			std::filesystem::create_directories(win.overrides / "shaders" / "vk");
			std::ofstream(win.overrides / "shaders" / "vk" / "rect.vert.spv", std::ios::binary) << std::string(64, 'x');
			pipeline_create_info info;
			info.shader = c.shader;
			info.uniform_blocks = {typeid(int)};
			info.attribute_descriptions = {{4, vertex_attribute_input_rate::per_vertex,
			                                {{0, vertex_attribute_type::bytes4_normalised, 0}}}};
			std::unique_ptr<pipeline_state_object> pso(context::get().build_pipeline(nullptr, info));
			fprintf(stderr, "the game went on\n");
		};
		EXPECT_DEATH(buildOnce(), c.expected) << c.what;
	}
}

TEST_F(VulkanBackendTest, ShadowCascadesDrawIntoTheLayersOfTheDepthMap)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 96, 64));
	context &ctx = context::get();
	EXPECT_TRUE(ctx.setDepthPassProperties(3, 256));
	EXPECT_EQ(ctx.numDepthPasses(), 3u);
	EXPECT_EQ(ctx.getDepthPassDimensions(0), 256u);
	ASSERT_NE(ctx.getDepthTexture(), nullptr);
	EXPECT_EQ(ctx.getDepthTexture()->backend_internal_value(), 3u);
	std::unique_ptr<iIMDShape> square = startModelDrawing(96, 64);
	ASSERT_NE(square, nullptr);
	const glm::mat4 view(1.f);
	for (int frame = 0; frame < 3; ++frame)
	{
		pie_ClearMeshQueue();
		pie_Draw3DShape(square.get(), 0, 0, pal_RGBA(255, 255, 255, 255), 0, 0,
		                glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, 2500.f)), view);
		pie_FinalizeMeshes();
		for (size_t cascade = 0; cascade < ctx.numDepthPasses(); ++cascade)
		{
			ctx.beginDepthPass(cascade);
			pie_DrawAllMeshes(1, pie_PerspectiveGet(), view, glm::vec3(0.f), ShadowCascadesInfo{}, true);
			ctx.endCurrentDepthPass();
		}
		pie_DrawAllMeshes(1, pie_PerspectiveGet(), view, glm::vec3(0.f), ShadowCascadesInfo{}, false);
		ctx.endRenderPass();
	}
	// Fewer cascades of another size make the depth map again; the depth pass itself, and the pipelines built for
	// it, stay.
	auto &root = static_cast<VkRoot &>(ctx);
	const vk::RenderPass depthPass = root.renderPasses[VkRoot::DEPTH_RENDER_PASS_ID].rp;
	EXPECT_TRUE(ctx.setDepthPassProperties(2, 128));
	EXPECT_EQ(ctx.numDepthPasses(), 2u);
	EXPECT_EQ(root.renderPasses[VkRoot::DEPTH_RENDER_PASS_ID].rp, depthPass);
	EXPECT_EQ(root.renderPasses[VkRoot::DEPTH_RENDER_PASS_ID].fbo.size(), 2u);
	ctx.beginDepthPass(1);
	ctx.endCurrentDepthPass();
	ctx.endRenderPass();
	// Neither the count nor the size is limited here.
	EXPECT_TRUE(ctx.setDepthPassProperties(8, 64));
	EXPECT_EQ(ctx.numDepthPasses(), 8u);
	EXPECT_EQ(ctx.getDepthPassDimensions(0), 64u);
	EXPECT_EQ(root.renderPasses[VkRoot::DEPTH_RENDER_PASS_ID].fbo.size(), 8u);
	ctx.beginDepthPass(7);
	ctx.endCurrentDepthPass();
	ctx.endRenderPass();
	// A depth map the device cannot make is refused, not thrown at the options screen that asked for it.
	auto &dispatch = VULKAN_HPP_DEFAULT_DISPATCHER;
	const PFN_vkCreateFramebuffer createFramebuffer = dispatch.vkCreateFramebuffer;
	dispatch.vkCreateFramebuffer = [](VkDevice, const VkFramebufferCreateInfo *, const VkAllocationCallbacks *,
	                                  VkFramebuffer *) { return VK_ERROR_OUT_OF_DEVICE_MEMORY; };
	bool made = true;
	EXPECT_NO_THROW(made = ctx.setDepthPassProperties(4, 64));
	dispatch.vkCreateFramebuffer = createFramebuffer;
	EXPECT_FALSE(made);
	EXPECT_TRUE(log.contains("Failed to make the depth passes"));
	// Without shadows there is no depth map at all: the scene samples the small stand-in.
	EXPECT_TRUE(ctx.setDepthPassProperties(0, 4096));
	EXPECT_EQ(ctx.getDepthTexture(), nullptr);
	EXPECT_TRUE(root.renderPasses[VkRoot::DEPTH_RENDER_PASS_ID].fbo.empty());
	EXPECT_EQ(root.renderPasses[VkRoot::DEPTH_RENDER_PASS_ID].rp, depthPass);
	for (int frame = 0; frame < 3; ++frame)
	{
		pie_ClearMeshQueue();
		pie_Draw3DShape(square.get(), 0, 0, pal_RGBA(255, 255, 255, 255), 0, 0,
		                glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, 2500.f)), view);
		pie_FinalizeMeshes();
		pie_DrawAllMeshes(1, pie_PerspectiveGet(), view, glm::vec3(0.f), ShadowCascadesInfo{}, false);
		ctx.endRenderPass();
	}
	EXPECT_TRUE(ctx.setDepthPassProperties(3, 256));
	ASSERT_NE(ctx.getDepthTexture(), nullptr);
	square.reset();
	pie_ShutdownMeshRenderer();
	pie_TexShutDown();
}

namespace
{
VkRoot &vkContext()
{
	return static_cast<VkRoot &>(context::get());
}

// A frame filled with one colour, read back; null when the frame is not shown.
std::unique_ptr<iV_Image> solidFrame(PIELIGHT colour)
{
	context &ctx = context::get();
	ctx.beginRenderPass();
	const auto size = ctx.getDrawableDimensions();
	pie_SetRenderWidth(size.first);
	pie_SetRenderHeight(size.second);
	pie_FillBoxOpaque(0, 0, int(size.first), int(size.second), colour);
	if (!ctx.shouldDraw())
	{
		ctx.endRenderPass();
		return nullptr;
	}
	return readBackendFrame([&ctx] { ctx.endRenderPass(); });
}

void expectColour(const iV_Image *shot, int r, int g, const char *what)
{
	ASSERT_NE(shot, nullptr) << what;
	const uint8_t *p = shot->bmp() + (size_t(shot->height() / 2) * shot->width() + shot->width() / 2) * 3;
	EXPECT_NEAR(p[0], r, 3) << what;
	EXPECT_NEAR(p[1], g, 3) << what;
}

// Staging blocks and deferred destructions held by the frames in flight.
size_t heldStagingBlocks()
{
	size_t blocks = 0;
	for (const auto &frame : buffering_mechanism::perFrameResources)
		blocks += frame->stagingBufferAllocator.blockCount();
	return blocks;
}

size_t heldDeletions()
{
	size_t deletions = 0;
	for (const auto &frame : buffering_mechanism::perFrameResources)
		deletions += frame->buffer_to_delete.size() + frame->image_to_delete.size() +
		             frame->image_view_to_delete.size() + frame->vmamemory_to_free.size() +
		             frame->pso_to_delete.size() + frame->framebuffer_to_delete.size();
	return deletions;
}
} // namespace

// A draw before any pipeline is bound in the pass would reach the driver with no pipeline at all, which Vulkan
// leaves undefined; it is dropped, as the indexed draws are, and the frame goes on.
TEST_F(VulkanBackendTest, DrawsBeforeAPipelineIsBoundAreDropped)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 64, 64));
	context &ctx = context::get();
	ctx.beginRenderPass();
	ASSERT_EQ(vkContext().currentPSO, nullptr);
	ctx.draw(0, 3, primitive_type::triangle_list);
	ctx.draw_instanced(0, 3, primitive_type::triangle_list, 2);
	ctx.endRenderPass();
}

TEST_F(VulkanBackendTest, DestroyedObjectsWaitInTheFramesDeferredLists)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 32, 32));
	context &ctx = context::get();
	struct Counts
	{
		size_t buffers, images, views, allocations;
		bool operator==(const Counts &) const = default;
	};
	auto counts = []() {
		const perFrameResources_t &frame = buffering_mechanism::get_current_resources();
		return Counts{frame.buffer_to_delete.size(), frame.image_to_delete.size(), frame.image_view_to_delete.size(),
		              frame.vmamemory_to_free.size()};
	};
	auto delta = [](const Counts &after, const Counts &before) {
		return Counts{after.buffers - before.buffers, after.images - before.images, after.views - before.views,
		              after.allocations - before.allocations};
	};
	std::unique_ptr<buffer> buf(ctx.create_buffer_object(buffer::usage::index_buffer,
	                                                     context::buffer_storage_hint::fill_once, "deferred"));
	const std::vector<uint8_t> bytes(128, 1);
	buf->upload(64, bytes.data());
	std::unique_ptr<texture> tex(ctx.create_texture(2, 4, 4, pixel_format::RGBA8_UNORM, "deferred texture"));
	std::unique_ptr<texture_array> array(ctx.create_texture_array(1, 2, 4, 4, pixel_format::RGBA8_UNORM, "deferred"));
	ASSERT_NE(tex, nullptr);
	ASSERT_NE(array, nullptr);
	const struct
	{
		const char *what;
		std::function<void()> act;
		Counts deferred;
	} cases[] = {
	    {"the same size again keeps the buffer", [&] { buf->upload(64, bytes.data()); }, {0, 0, 0, 0}},
	    {"a new size retires the old buffer", [&] { buf->upload(128, bytes.data()); }, {1, 0, 0, 1}},
	    {"a destroyed buffer", [&] { buf.reset(); }, {1, 0, 0, 1}},
	    {"a destroyed texture", [&] { tex.reset(); }, {0, 1, 1, 1}},
	    {"a destroyed texture array", [&] { array.reset(); }, {0, 1, 1, 1}},
	    {"two cascades retire the depth map of three, its view and its three cascade views",
	     [&] { ctx.setDepthPassProperties(2, 32); }, {0, 1, 4, 1}},
	    {"a new resolution retires the two-cascade map", [&] { ctx.setDepthPassProperties(2, 16); }, {0, 1, 3, 1}},
	};
	for (const auto &c : cases)
	{
		const Counts before = counts();
		c.act();
		EXPECT_TRUE(delta(counts(), before) == c.deferred) << c.what;
	}
	// Each waiting view is still held by its handle, to be destroyed once, when the frame comes round.
	for (const auto &view : buffering_mechanism::get_current_resources().image_view_to_delete)
		EXPECT_TRUE(view);
	// Recycling the frame destroys them all.
	for (size_t frame = 0; frame < VkRoot::MAX_FRAMES_IN_FLIGHT; ++frame)
		ctx.endRenderPass();
	EXPECT_TRUE(counts() == (Counts{0, 0, 0, 0}));
}

TEST_F(VulkanBackendTest, SamplerSettingsFollowTheTextureInput)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 32, 32));
	VkRoot &root = vkContext();
	const uint32_t supportBefore = root.mipLodBiasSupport;
	const std::optional<float> biasBefore = root.mipLodBias;
	root.mipLodBiasSupport = 2;
	root.mipLodBias = 0.5f;
	VkPSO pso;
	pso.root = &root;
	const auto depth = pixel_format_target::depth_map, plain = pixel_format_target::texture_2d;
	const struct
	{
		sampler_type type;
		pixel_format_target target;
		border_color border;
		vk::Filter filter;
		vk::SamplerAddressMode address;
		float maxLod, bias;
		bool compare;
		vk::BorderColor borderColor;
	} cases[] = {
	    {sampler_type::linear_clamp, depth, border_color::border_solid_white, vk::Filter::eLinear,
	     vk::SamplerAddressMode::eClampToEdge, 0.f, 0.f, false, vk::BorderColor::eFloatTransparentBlack},
	    {sampler_type::linear_border, depth, border_color::border_solid_white, vk::Filter::eLinear,
	     vk::SamplerAddressMode::eClampToBorder, 0.f, 0.f, true, vk::BorderColor::eFloatOpaqueWhite},
	    {sampler_type::linear_border, plain, border_color::border_solid_black, vk::Filter::eLinear,
	     vk::SamplerAddressMode::eClampToBorder, 0.f, 0.f, false, vk::BorderColor::eFloatOpaqueBlack},
	    {sampler_type::nearest_border, depth, border_color::border_unset, vk::Filter::eNearest,
	     vk::SamplerAddressMode::eClampToBorder, 0.f, 0.f, true, vk::BorderColor::eFloatTransparentBlack},
	    {sampler_type::trilinear_repeat, plain, border_color::border_solid_white, vk::Filter::eLinear,
	     vk::SamplerAddressMode::eRepeat, 1000.f, 0.5f, false, vk::BorderColor::eFloatTransparentBlack},
	    {sampler_type::trilinear_clamp, depth, border_color::border_unset, vk::Filter::eLinear,
	     vk::SamplerAddressMode::eClampToEdge, 1000.f, 0.5f, false, vk::BorderColor::eFloatTransparentBlack},
	    {sampler_type::nearest_clamp, plain, border_color::border_unset, vk::Filter::eNearest,
	     vk::SamplerAddressMode::eClampToEdge, 0.f, 0.f, false, vk::BorderColor::eFloatTransparentBlack},
	};
	for (const auto &c : cases)
	{
		const vk::SamplerCreateInfo info = pso.to_vk(c.type, c.target, c.border);
		const std::string what = "sampler type " + std::to_string(static_cast<int>(c.type));
		EXPECT_EQ(info.magFilter, c.filter) << what;
		EXPECT_EQ(info.addressModeU, c.address) << what;
		EXPECT_EQ(info.maxLod, c.maxLod) << what;
		EXPECT_EQ(info.mipLodBias, c.bias) << what;
		EXPECT_EQ(bool(info.compareEnable), c.compare) << what;
		EXPECT_EQ(info.borderColor, c.borderColor) << what;
	}
	root.mipLodBiasSupport = supportBefore;
	root.mipLodBias = biasBefore;
}

TEST_F(VulkanBackendTest, AttachmentImagesTakeDeviceMemoryOfTheirOwnOrSayWhyNot)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 32, 32));
	VkRoot &root = vkContext();
	const vk::PhysicalDeviceMemoryProperties real = root.physDeviceMemoryProperties;
	vk::PhysicalDeviceMemoryProperties emptyHeaps = real;
	for (uint32_t i = 0; i < emptyHeaps.memoryHeapCount; ++i)
		emptyHeaps.memoryHeaps[i].size = 0;
	const struct
	{
		const char *what;
		vk::PhysicalDeviceMemoryProperties memprops;
		vk::ImageUsageFlags usage;
		bool made;
	} cases[] = {
	    {"a depth-stencil image", real, vk::ImageUsageFlagBits::eDepthStencilAttachment, true},
	    {"a transient colour image", real,
	     vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eTransientAttachment, true},
	    {"no heap with memory", emptyHeaps, vk::ImageUsageFlagBits::eColorAttachment, false},
	};
	for (const auto &c : cases)
	{
		vk::Image image;
		vk::DeviceMemory memory;
		vk::ImageView view;
		bool made = true;
		try
		{
			createGPUImageAndViewInternal(c.memprops, root.dev, 16, 16, vk::SampleCountFlagBits::e1,
			                              c.usage & vk::ImageUsageFlagBits::eDepthStencilAttachment
			                                  ? root.depthBufferFormat
			                                  : vk::Format::eR8G8B8A8Unorm,
			                              c.usage,
			                              c.usage & vk::ImageUsageFlagBits::eDepthStencilAttachment
			                                  ? vk::ImageAspectFlagBits::eDepth
			                                  : vk::ImageAspectFlagBits::eColor,
			                              image, memory, view, nullptr);
		}
		catch (const vk::OutOfDeviceMemoryError &)
		{
			made = false;
		}
		EXPECT_EQ(made, c.made) << c.what;
		EXPECT_TRUE(image) << c.what << ": the image is handed out at once, for the caller to destroy";
		EXPECT_EQ(bool(memory), c.made) << c.what;
		EXPECT_EQ(bool(view), c.made) << c.what;
		if (view)
			root.dev.destroyImageView(view);
		if (image)
			root.dev.destroyImage(image);
		if (memory)
			root.dev.freeMemory(memory);
	}
	EXPECT_TRUE(log.contains("Ignoring memoryType[0] pointing to memoryHeap["));
	EXPECT_TRUE(log.contains("Unable to find memory type index that matches: (memoryTypeBits: "));
}

TEST_F(VulkanBackendTest, AWindowWithoutAnAreaSkipsFramesUntilItHasOneAgain)
{
	WindowArea area;
	area.none = true; // started minimised
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 96, 64, false, &area));
	context &ctx = context::get();
	EXPECT_FALSE(ctx.shouldDraw());
	EXPECT_EQ(ctx.getDrawableDimensions(), (std::pair<uint32_t, uint32_t>(1, 1)));
	// The textures that stand in for a missing one belong to a swapchain: none yet.
	const auto defaultTextures = [] {
		return std::make_pair(vkContext().defaultTexture != nullptr, vkContext().defaultArrayTexture != nullptr);
	};
	EXPECT_EQ(defaultTextures(), std::make_pair(false, false));
	ASSERT_TRUE(pie_LoadShaders(0, false));
	pal_Init();
	std::unique_ptr<buffer> buf(
	    ctx.create_buffer_object(buffer::usage::vertex_buffer, context::buffer_storage_hint::update_often, "buf"));
	std::unique_ptr<texture> tex(ctx.create_texture(1, 64, 64, pixel_format::RGBA8_UNORM, "tex"));
	const std::vector<uint8_t> bytes(4096, 9);
	// Uploads, replaced buffers and draws go on while nothing is shown: the frames still submit their copies and
	// recycle their memory, at most one frame every 8 ms.
	const auto before = std::chrono::steady_clock::now();
	for (int frame = 0; frame < 30; ++frame)
	{
		buf->upload(2048 + size_t(frame % 2) * 1024, bytes.data());
		EXPECT_TRUE(tex->upload(0, solidImage(64, 64, 4, uint8_t(frame))));
		EXPECT_EQ(solidFrame(pal_RGBA(0, 0, 255, 255)), nullptr);
		EXPECT_LE(heldStagingBlocks(), 2u);
		// A replaced buffer (buffer and allocation) per frame, and once the start-up's depth map with its four
		// cascade views and framebuffers.
		EXPECT_LE(heldDeletions(), 12u);
	}
	EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(29 * 8));

	// The window gets its area back: the next frame end builds the swapchain, and frames are shown again.
	area.none = false;
	solidFrame(pal_RGBA(0, 0, 255, 255));
	EXPECT_TRUE(ctx.shouldDraw());
	EXPECT_EQ(ctx.getDrawableDimensions(), (std::pair<uint32_t, uint32_t>(96, 64)));
	EXPECT_EQ(defaultTextures(), std::make_pair(true, true));
	expectColour(solidFrame(pal_RGBA(255, 0, 0, 255)).get(), 255, 0, "after the first restore");
	// Minimised and restored again, this time from a running swapchain.
	area.none = true;
	solidFrame(pal_RGBA(0, 0, 255, 255));
	EXPECT_FALSE(ctx.shouldDraw());
	EXPECT_EQ(defaultTextures(), std::make_pair(false, false));
	EXPECT_EQ(solidFrame(pal_RGBA(0, 0, 255, 255)), nullptr);
	area.none = false;
	solidFrame(pal_RGBA(0, 0, 255, 255));
	expectColour(solidFrame(pal_RGBA(0, 255, 0, 255)).get(), 0, 255, "after the second restore");
}

TEST_F(VulkanBackendTest, ALostSurfaceIsMadeAgainOnTheSameDevice)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 96, 64));
	ASSERT_TRUE(pie_LoadShaders(0, false));
	pal_Init();
	expectColour(solidFrame(pal_RGBA(255, 0, 0, 255)).get(), 255, 0, "before");
	const vk::Device device = vkContext().dev;
	const vk::SurfaceKHR before = vkContext().surface;
	// What the frame end does when presenting or acquiring reports the surface lost.
	vkContext().endRenderPass_RecreateSwapchain(vk::Result::eErrorSurfaceLostKHR);
	EXPECT_EQ(vkContext().dev, device);
	EXPECT_NE(vkContext().surface, before);
	EXPECT_TRUE(context::get().shouldDraw());
	expectColour(solidFrame(pal_RGBA(0, 255, 0, 255)).get(), 0, 255, "on the new surface");
}

// A surface lost at presentation or at the next image whose recovery fails, or a rebuild the driver refuses, leaves
// no swapchain to draw to: each ends with the graphics error instead of the game going on without a picture.
TEST_F(VulkanBackendTest, AFailedRecoveryOfTheSwapchainEndsWithTheGraphicsError)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	struct Case
	{
		const char *what;
		void (*fail)(BackendWindow &, WindowArea &);
		const char *expected;
	};
	const Case cases[] = {
	    {"a surface lost at presentation that cannot be made again",
	     [](BackendWindow &, WindowArea &area) {
		     area.noSurface = true;
		     VULKAN_HPP_DEFAULT_DISPATCHER.vkQueuePresentKHR = [](VkQueue, const VkPresentInfoKHR *) {
			     return VK_ERROR_SURFACE_LOST_KHR;
		     };
	     },
	     "vk::Queue::presentKHR: ErrorSurfaceLostKHR - must recreate surface \\+ swapchain(.|\n)*"
	     "backend_impl->createWindowSurface\\(\\) failed(.|\n)*"
	     "createSurface\\(\\) failed(.|\n)*"
	     "handleSurfaceLost failed: ErrorInitializationFailed: createSurface\\(\\) failed(.|\n)*"
	     "Vulkan backend encountered error: ErrorInitializationFailed(.|\n)*"
	     "offered another backend: Failed with error: ErrorInitializationFailed"},
	    {"a surface lost at the next image that cannot be made again",
	     [](BackendWindow &, WindowArea &area) {
		     area.noSurface = true;
		     VULKAN_HPP_DEFAULT_DISPATCHER.vkAcquireNextImageKHR = [](VkDevice, VkSwapchainKHR, uint64_t, VkSemaphore,
		                                                              VkFence, uint32_t *) {
			     return VK_ERROR_SURFACE_LOST_KHR;
		     };
	     },
	     "vk::Device::acquireNextImageKHR: ErrorSurfaceLostKHR - must recreate surface \\+ swapchain(.|\n)*"
	     "handleSurfaceLost failed: ErrorInitializationFailed: createSurface\\(\\) failed(.|\n)*"
	     "acquireNextSwapchainImage failed: ErrorInitializationFailed(.|\n)*"
	     "Vulkan backend encountered error: ErrorInitializationFailed"},
	    {"a rebuild for a new window size that the driver refuses",
	     [](BackendWindow &win, WindowArea &) {
		     VULKAN_HPP_DEFAULT_DISPATCHER.vkCreateSwapchainKHR = [](VkDevice, const VkSwapchainCreateInfoKHR *,
		                                                             const VkAllocationCallbacks *, VkSwapchainKHR *) {
			     return VK_ERROR_INITIALIZATION_FAILED;
		     };
		     SDL_SetWindowSize(win.window, 96, 80);
		     SDL_SyncWindow(win.window);
	     },
	     "createSwapchain\\(\\) failed - unrecoverable Vulkan error: ErrorInitializationFailed(.|\n)*"
	     "createNewSwapchainAndSwapchainSpecificStuff failed: ErrorInitializationFailed(.|\n)*"
	     "Vulkan backend encountered error: ErrorInitializationFailed"},
	    {"a rebuild whose frame semaphores cannot be made",
	     [](BackendWindow &win, WindowArea &) {
		     VULKAN_HPP_DEFAULT_DISPATCHER.vkCreateSemaphore = [](VkDevice, const VkSemaphoreCreateInfo *,
		                                                          const VkAllocationCallbacks *, VkSemaphore *) {
			     return VK_ERROR_INITIALIZATION_FAILED;
		     };
		     SDL_SetWindowSize(win.window, 96, 80);
		     SDL_SyncWindow(win.window);
	     },
	     "buffering_mechanism init: ErrorInitializationFailed(.|\n)*"
	     "Vulkan backend encountered error: ErrorInitializationFailed"},
	};
	for (const Case &c : cases)
	{
		EXPECT_DEATH(
		    {
			    logToStderrAndOfferAnotherBackend();
			    WindowArea area;
			    BackendWindow win;
			    if (!win.open(backend_type::backend_vk, 64, 64, false, &area))
				    return;
			    context &ctx = context::get();
			    ctx.beginRenderPass();
			    ctx.endRenderPass();
			    debugPartEnabled[LOG_3D] = true;
			    c.fail(win, area);
			    for (int frame = 0; frame < 3; ++frame)
			    {
				    ctx.beginRenderPass();
				    ctx.endRenderPass();
			    }
			    fprintf(stderr, "the frames went on\n");
		    },
		    c.expected)
		    << c.what;
	}
}

// A rebuild whose first image comes back suboptimal is the one failure a later frame may get past: the swapchain
// shrinks to 1 x 1 and nothing is drawn until a frame end finds the sizes different and builds it again. The rebuild
// starts either from a new window size (the frame is not shown, the next frame end rebuilds) or from a suboptimal
// next image after a shown frame (the frame end shrinks the swapchain rather than rebuilding again at once, and its
// second size check rebuilds).
TEST_F(VulkanBackendTest, ARebuildWithASuboptimalFirstImageIsTriedAgainOnALaterFrame)
{
	struct Case
	{
		const char *what;
		int width, height; // the window's new size
		bool firstFrameShown;
		std::vector<const char *> lines;
	};
	const Case cases[] = {
	    {"a new window size",
	     112,
	     80,
	     false,
	     {"createNewSwapchainAndSwapchainSpecificStuff failed: SuboptimalKHR",
	      "[1] Drawable size (112 x 80) does not match swapchainSize (1 x 1) - must re-create swapchain"}},
	    {"a suboptimal next image",
	     96,
	     64,
	     true,
	     {"acquireNextSwapchainImage failed: SuboptimalKHR",
	      "[3] Drawable size (96 x 64) does not match swapchainSize (1 x 1) - re-create swapchain"}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		log.lines.clear();
		BackendWindow win;
		ASSERT_TRUE(win.open(backend_type::backend_vk, 96, 64));
		ASSERT_TRUE(pie_LoadShaders(0, false));
		pal_Init();
		expectColour(solidFrame(pal_RGBA(255, 0, 0, 255)).get(), 255, 0, "before");
		auto &dispatch = VULKAN_HPP_DEFAULT_DISPATCHER;
		static PFN_vkAcquireNextImageKHR realAcquire;
		realAcquire = dispatch.vkAcquireNextImageKHR;
		// The image is acquired, but reported suboptimal.
		dispatch.vkAcquireNextImageKHR = [](VkDevice device, VkSwapchainKHR swapchain, uint64_t timeout,
		                                    VkSemaphore semaphore, VkFence fence, uint32_t *index) {
			const VkResult result = realAcquire(device, swapchain, timeout, semaphore, fence, index);
			return result == VK_SUCCESS ? VK_SUBOPTIMAL_KHR : result;
		};
		debugPartEnabled[LOG_3D] = true;
		SDL_SetWindowSize(win.window, c.width, c.height);
		SDL_SyncWindow(win.window);
		const auto first = solidFrame(pal_RGBA(0, 0, 255, 255));
		dispatch.vkAcquireNextImageKHR = realAcquire;
		EXPECT_EQ(first != nullptr, c.firstFrameShown);
		EXPECT_EQ(context::get().getDrawableDimensions(), (std::pair<uint32_t, uint32_t>(1, 1)));
		EXPECT_FALSE(context::get().shouldDraw());
		EXPECT_TRUE(vkContext().swapchain) << "kept, for the next one to take over from";
		EXPECT_EQ(solidFrame(pal_RGBA(0, 0, 255, 255)), nullptr);
		debugPartEnabled[LOG_3D] = false;
		for (const char *line : c.lines)
			EXPECT_TRUE(log.contains(line)) << line;
		EXPECT_EQ(context::get().getDrawableDimensions(),
		          (std::pair<uint32_t, uint32_t>(uint32_t(c.width), uint32_t(c.height))));
		expectColour(solidFrame(pal_RGBA(0, 255, 0, 255)).get(), 0, 255, "after the second rebuild");
	}
}

// A rebuild that fails with an exception that is no Vulkan error (here a surface that offers no formats) is logged
// and leaves nothing drawn, instead of escaping the frame end; once the surface offers formats again, a later frame
// builds the swapchain and shows the frames.
TEST_F(VulkanBackendTest, ARebuildFailingWithoutAVulkanErrorIsTriedAgainOnALaterFrame)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 96, 64));
	ASSERT_TRUE(pie_LoadShaders(0, false));
	pal_Init();
	expectColour(solidFrame(pal_RGBA(255, 0, 0, 255)).get(), 255, 0, "before");
	auto &dispatch = VULKAN_HPP_DEFAULT_DISPATCHER;
	const PFN_vkGetPhysicalDeviceSurfaceFormatsKHR formats = dispatch.vkGetPhysicalDeviceSurfaceFormatsKHR;
	dispatch.vkGetPhysicalDeviceSurfaceFormatsKHR = [](VkPhysicalDevice, VkSurfaceKHR, uint32_t *count,
	                                                   VkSurfaceFormatKHR *) {
		*count = 0;
		return VK_SUCCESS;
	};
	SDL_SetWindowSize(win.window, 112, 80);
	SDL_SyncWindow(win.window);
	EXPECT_NO_THROW(EXPECT_EQ(solidFrame(pal_RGBA(0, 0, 255, 255)), nullptr));
	EXPECT_NO_THROW(EXPECT_EQ(solidFrame(pal_RGBA(0, 0, 255, 255)), nullptr));
	dispatch.vkGetPhysicalDeviceSurfaceFormatsKHR = formats;
	EXPECT_TRUE(log.contains("createSwapchain() failed with an exception: Surface has no formats or present modes"));
	EXPECT_FALSE(context::get().shouldDraw());
	solidFrame(pal_RGBA(0, 0, 255, 255));
	EXPECT_EQ(context::get().getDrawableDimensions(), (std::pair<uint32_t, uint32_t>(112, 80)));
	expectColour(solidFrame(pal_RGBA(0, 255, 0, 255)).get(), 0, 255, "after the formats came back");
}

TEST_F(VulkanBackendTest, ASwapIntervalChangeRebuildsTheSwapchainAndCallsBackOnce)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 96, 64));
	ASSERT_TRUE(pie_LoadShaders(0, false));
	pal_Init();
	context &ctx = context::get();
	int called = 0;
	EXPECT_TRUE(ctx.setSwapInterval(context::swap_interval_mode::sync_on, [&called] { ++called; }));
	EXPECT_EQ(called, 0) << "applied when the frame ends";
	solidFrame(pal_RGBA(0, 0, 255, 255));
	EXPECT_EQ(called, 1);
	EXPECT_EQ(ctx.getSwapInterval(), context::swap_interval_mode::sync_on);
	EXPECT_EQ(vkContext().presentMode, vk::PresentModeKHR::eFifo);
	for (int frame = 0; frame < 3; ++frame)
		solidFrame(pal_RGBA(0, 0, 255, 255));
	EXPECT_EQ(called, 1);
	expectColour(solidFrame(pal_RGBA(255, 0, 0, 255)).get(), 255, 0, "with vsync");
	// The mode in use already: nothing is queued, nothing rebuilt, no call back.
	const vk::SwapchainKHR before = vkContext().swapchain;
	int again = 0;
	EXPECT_TRUE(ctx.setSwapInterval(context::swap_interval_mode::sync_on, [&again] { ++again; }));
	solidFrame(pal_RGBA(0, 0, 255, 255));
	EXPECT_EQ(again, 0);
	EXPECT_EQ(vkContext().swapchain, before);
	// Two requests before a frame end: the second replaces the first, and only its callback runs.
	const std::vector<vk::PresentModeKHR> modes =
	    vkContext().physicalDevice.getSurfacePresentModesKHR(vkContext().surface);
	const bool immediate = std::find(modes.begin(), modes.end(), vk::PresentModeKHR::eImmediate) != modes.end() ||
	                       std::find(modes.begin(), modes.end(), vk::PresentModeKHR::eMailbox) != modes.end();
	const bool relaxed = std::find(modes.begin(), modes.end(), vk::PresentModeKHR::eFifoRelaxed) != modes.end();
	int first = 0, second = 0;
	EXPECT_EQ(ctx.setSwapInterval(context::swap_interval_mode::sync_adaptive, [&first] { ++first; }), relaxed)
	    << "adaptive vsync is refused where the surface has no relaxed FIFO";
	EXPECT_EQ(ctx.setSwapInterval(context::swap_interval_mode::sync_off, [&second] { ++second; }), immediate);
	solidFrame(pal_RGBA(0, 0, 255, 255));
	EXPECT_EQ(first, 0);
	EXPECT_EQ(second, immediate ? 1 : 0);
	EXPECT_EQ(ctx.getSwapInterval(), immediate ? context::swap_interval_mode::sync_off : context::swap_interval_mode::sync_on)
	    << "the mode of the swapchain in use";
	expectColour(solidFrame(pal_RGBA(0, 255, 0, 255)).get(), 0, 255, "after the second change");
}

// A query of the present modes that fails refuses the change, logged, instead of throwing at the options screen
// that asked for it: nothing is queued and the frames go on.
TEST_F(VulkanBackendTest, ASwapIntervalChangeIsRefusedWhenThePresentModesCannotBeQueried)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 96, 64));
	ASSERT_TRUE(pie_LoadShaders(0, false));
	pal_Init();
	auto &dispatch = VULKAN_HPP_DEFAULT_DISPATCHER;
	const PFN_vkGetPhysicalDeviceSurfacePresentModesKHR query = dispatch.vkGetPhysicalDeviceSurfacePresentModesKHR;
	dispatch.vkGetPhysicalDeviceSurfacePresentModesKHR = [](VkPhysicalDevice, VkSurfaceKHR, uint32_t *,
	                                                        VkPresentModeKHR *) { return VK_ERROR_SURFACE_LOST_KHR; };
	int called = 0;
	bool accepted = true;
	EXPECT_NO_THROW(accepted = context::get().setSwapInterval(context::swap_interval_mode::sync_off,
	                                                          [&called] { ++called; }));
	dispatch.vkGetPhysicalDeviceSurfacePresentModesKHR = query;
	EXPECT_FALSE(accepted);
	EXPECT_TRUE(log.contains("Querying the surface's present modes failed"));
	EXPECT_FALSE(vkContext().pendingSwapIntervalChange.has_value());
	expectColour(solidFrame(pal_RGBA(0, 255, 0, 255)).get(), 0, 255, "after the refused change");
	EXPECT_EQ(called, 0);
}

// A pipeline that cannot be built for a new render pass keeps the one it had and fails the rebuild, so that the
// next one tries again; once the shader is back the rebuild replaces it.
TEST_F(VulkanBackendTest, AFailedRebuildForANewRenderPassKeepsThePipelineAndFails)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 64, 64));
	pipeline_create_info info;
	info.shader = SHADER_RECT;
	info.uniform_blocks = {typeid(int)};
	info.attribute_descriptions = {{4, vertex_attribute_input_rate::per_vertex,
	                                {{0, vertex_attribute_type::bytes4_normalised, 0}}}};
	std::unique_ptr<pipeline_state_object> handle(context::get().build_pipeline(nullptr, info));
	ASSERT_FALSE(handle->broken);
	VkRoot &root = vkContext();
	auto &slot = root.createdPipelines[static_cast<VkPSOId *>(handle.get())->psoID]
	                 .renderPassPSOs[VkRoot::DEFAULT_RENDER_PASS_ID];
	const VkPSO *before = slot.get();
	ASSERT_NE(before, nullptr);
	// As if the default pass had been made again unlike the one the pipeline was built for.
	slot->renderpass_compat = root.renderPasses[VkRoot::DEPTH_RENDER_PASS_ID].rp_compat_info;
	const std::filesystem::path vk = win.overrides / "shaders" / "vk";
	std::filesystem::create_directories(vk);
	std::ofstream(vk / "rect.vert.spv", std::ios::binary | std::ios::trunc) << "";
	root.dev.waitIdle();
	EXPECT_THROW(root.rebuildPipelinesIfNecessary(), vk::SystemError);
	EXPECT_EQ(slot.get(), before);
	std::filesystem::remove(vk / "rect.vert.spv");
	root.rebuildPipelinesIfNecessary();
	ASSERT_NE(slot.get(), nullptr);
	EXPECT_NE(slot.get(), before);
	EXPECT_FALSE(slot->broken);
	EXPECT_EQ(slot->renderpass_compat, root.renderPasses[VkRoot::DEFAULT_RENDER_PASS_ID].rp_compat_info);
	context::get().endRenderPass();
}

// Three swapchain images where the surface allows them (one shown, one queued, one drawn), each with its own
// render-finished semaphore, before and after a rebuild; the frames in flight stay two.
TEST_F(VulkanBackendTest, EachSwapchainImageHasItsOwnRenderFinishedSemaphore)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 96, 64));
	ASSERT_TRUE(pie_LoadShaders(0, false));
	pal_Init();
	VkRoot &root = vkContext();
	const vk::SurfaceCapabilitiesKHR caps = root.physicalDevice.getSurfaceCapabilitiesKHR(root.surface);
	uint32_t expected = std::max(3u, caps.minImageCount);
	if (caps.maxImageCount > 0)
		expected = std::min(expected, caps.maxImageCount);
	auto check = [&](const char *when) {
		EXPECT_EQ(root.swapchainImages.size(), expected) << when;
		ASSERT_EQ(buffering_mechanism::perSwapchainImageResources.size(), root.swapchainImages.size()) << when;
		std::vector<VkSemaphore> semaphores;
		for (const auto &image : buffering_mechanism::perSwapchainImageResources)
			semaphores.push_back(image->renderFinishedSemaphore);
		std::sort(semaphores.begin(), semaphores.end());
		EXPECT_EQ(std::unique(semaphores.begin(), semaphores.end()), semaphores.end()) << when;
		EXPECT_EQ(buffering_mechanism::perFrameResources.size(), VkRoot::MAX_FRAMES_IN_FLIGHT) << when;
	};
	check("at start-up");
	// More frames than images, so that every image is presented and its semaphore waited on.
	for (uint32_t frame = 0; frame < 2 * expected; ++frame)
		solidFrame(pal_RGBA(0, 0, 255, 255));
	SDL_SetWindowSize(win.window, 120, 80);
	SDL_SyncWindow(win.window);
	solidFrame(pal_RGBA(0, 0, 255, 255));
	EXPECT_EQ(root.getDrawableDimensions(), (std::pair<uint32_t, uint32_t>(120, 80)));
	check("after a rebuild");
	for (uint32_t frame = 0; frame < 2 * expected; ++frame)
		solidFrame(pal_RGBA(0, 0, 255, 255));
	expectColour(solidFrame(pal_RGBA(255, 0, 0, 255)).get(), 255, 0, "after the rebuild");
}

TEST_F(VulkanBackendTest, DescriptorSetsMoveToANewPoolWhenThePoolsAreFull)
{
	debugPartEnabled[LOG_INFO] = true;
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 96, 64, true));
	ASSERT_TRUE(pie_LoadShaders(0, false));
	pal_Init();
	ASSERT_TRUE(iV_TextInit(100, 100));
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	const auto sampler = vk::DescriptorType::eCombinedImageSampler;
	const uint32_t size = perFrameResources_t::descriptorPoolSize;
	const vk::DescriptorPool first = frame.getDescriptorPool(size - 2, sampler, size - 2);
	// Sets are left but descriptors are not: the request moves on to a new pool.
	const vk::DescriptorPool second = frame.getDescriptorPool(1, sampler, 3);
	EXPECT_NE(first, second);
	EXPECT_TRUE(log.contains("Creating new [1] descriptor pool of type: CombinedImageSampler"));
	EXPECT_EQ(frame.imageSamplerDescriptorPools.poolInfos.size(), 2u);
	{
		// A frame's textured text takes its sets from the new pool, and draws.
		VxText text(VxString::fromUtf8("pool"), font_regular);
		context::get().beginRenderPass();
		pie_FillBoxOpaque(0, 0, 96, 64, pal_RGBA(0, 0, 64, 255));
		text.render(10.f, 40.f, pal_RGBA(255, 255, 255, 255));
		EXPECT_GT(frame.imageSamplerDescriptorPools.poolInfos[1].setsAllocated, 1u);
		context::get().endRenderPass();
	}
	// Once the frame comes round again both pools stay, emptied, and the first serves again.
	solidFrame(pal_RGBA(0, 0, 255, 255));
	EXPECT_EQ(&buffering_mechanism::get_current_resources(), &frame);
	EXPECT_EQ(frame.imageSamplerDescriptorPools.poolInfos.size(), 2u);
	EXPECT_EQ(frame.imageSamplerDescriptorPools.currentPool, 0u);
	EXPECT_EQ(frame.getDescriptorPool(1, sampler, 1), first);
	iV_TextShutdown();
}

TEST_F(VulkanBackendTest, BlockAllocatorPiecesAndLearnedBlockSizes)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 32, 32));
	const VmaAllocator vma = vkContext().allocator;
	const auto vertex = vk::BufferUsageFlagBits::eVertexBuffer;
	{
		BlockBufferAllocator streamed(vma, 131072, vertex, VMA_MEMORY_USAGE_CPU_TO_GPU, true);
		EXPECT_EQ(streamed.alloc(100, 16).offset, 0u);
		EXPECT_EQ(streamed.alloc(100, 16).offset, 112u);
		EXPECT_EQ(streamed.blockSize(0), 131072u);
		// A piece that would end exactly at the block's end goes to a new block, at least as large as the first.
		const auto last = streamed.alloc(131072 - 224, 16);
		EXPECT_EQ(last.offset, 0u);
		EXPECT_EQ(streamed.blockCount(), 2u);
		streamed.flushAutomappedMemory();
		streamed.unmapAutomappedMemory();
		// Two blocks in a cycle: one block as large as both from then on.
		streamed.clean();
		EXPECT_EQ(streamed.preferredSize(), 2u * 131072u);
		EXPECT_EQ(streamed.blockCount(), 0u);
		const auto piece = streamed.alloc(64, 16);
		EXPECT_EQ(streamed.blockSize(0), 2u * 131072u);
		ASSERT_NE(piece.block, nullptr);
		EXPECT_NE(piece.block->pMappedMemory, nullptr) << "automapped";
		// Barely used cycles halve the preferred size; the block goes once the half is still above the minimum.
		streamed.unmapAutomappedMemory();
		streamed.clean();
		EXPECT_EQ(streamed.preferredSize(), 131072u);
		EXPECT_EQ(streamed.blockCount(), 1u) << "kept: the halved size is not above the minimum";
		EXPECT_NE(streamed.alloc(8, 4).block->pMappedMemory, nullptr) << "mapped again by clean";
		streamed.unmapAutomappedMemory();
	}
	{
		// The frame being recorded holds its blocks mapped (clean maps them for it); when that frame is cleaned
		// without a submission (the renderer's shutdown cleans it too) and its blocks go for a new size, they are
		// unmapped first: nothing is reported and no mapping outlives its block.
		BlockBufferAllocator streamed(vma, 131072, vertex, VMA_MEMORY_USAGE_CPU_TO_GPU, true);
		streamed.alloc(131072 - 16, 16);
		const auto second = streamed.alloc(64, 16);
		ASSERT_EQ(streamed.blockCount(), 2u);
		ASSERT_NE(second.block->pMappedMemory, nullptr);
		log.lines.clear();
		streamed.clean();
		EXPECT_EQ(streamed.blockCount(), 0u);
		EXPECT_EQ(streamed.preferredSize(), 2u * 131072u);
		for (const auto &line : log.lines)
			EXPECT_EQ(line.text.find("unmapAutomappedMemory"), std::string::npos) << line.text;
	}
	{
		BlockBufferAllocator staging(vma, 1048576, vk::BufferUsageFlagBits::eTransferSrc, VMA_MEMORY_USAGE_CPU_ONLY,
		                             false);
		staging.clean();
		EXPECT_EQ(staging.preferredSize(), 0u) << "a never-used allocator changes nothing";
		const auto big = staging.alloc(3 * 1048576, 2);
		EXPECT_EQ(staging.blockSize(0), 3u * 1048576u) << "a request larger than the minimum gets its own size";
		EXPECT_EQ(big.block->pMappedMemory, nullptr) << "staging is mapped only to write";
		const std::vector<uint8_t> bytes(16, 5);
		EXPECT_TRUE(staging.write(big, bytes.data(), bytes.size()));
	}
}

TEST_F(VulkanBackendTest, StagingOffsetsSuitTheTexelSizeAndTheDevice)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 32, 32));
	VkRoot &root = vkContext();
	const uint32_t device =
	    static_cast<uint32_t>(std::max<vk::DeviceSize>(root.physDeviceProperties.limits.optimalBufferCopyOffsetAlignment, 1));
	const struct
	{
		pixel_format format;
		uint32_t texel;
	} cases[] = {{pixel_format::RGB8_UNORM, 3},
	             {pixel_format::RGBA8_UNORM, 4},
	             {pixel_format::R8_UNORM, 1},
	             {pixel_format::RGB_BC1_UNORM, 8}};
	for (const auto &c : cases)
	{
		const uint32_t alignment = root.stagingAlignment(c.format);
		EXPECT_EQ(alignment % c.texel, 0u) << format_to_str(c.format);
		EXPECT_EQ(alignment % device, 0u) << format_to_str(c.format);
	}
	// An RGB texture uploaded after an odd-sized piece still copies from a valid offset (the layers check it).
	std::unique_ptr<texture> rgb(context::get().create_texture(1, 5, 3, pixel_format::RGB8_UNORM, "rgb"));
	if (rgb)
	{
		std::unique_ptr<buffer> buf(context::get().create_buffer_object(
		    buffer::usage::vertex_buffer, context::buffer_storage_hint::update_often, "odd"));
		const std::vector<uint8_t> bytes(7, 1);
		buf->upload(7, bytes.data());
		EXPECT_TRUE(rgb->upload(0, solidImage(5, 3, 3)));
		context::get().endRenderPass();
	}
}

TEST_F(VulkanBackendTest, LongRunKeepsMemoryFlat)
{
	// 10,000 frames take about 20 s under the software driver with the validation layers (VX_VK_LONG_RUN_FRAMES
	// sets another count, at least 2,000).
	const char *configured = getenv("VX_VK_LONG_RUN_FRAMES");
	const int frames = configured ? std::max(2000, atoi(configured)) : 10000;
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 64, 48, true));
	ASSERT_TRUE(pie_LoadShaders(0, false));
	pal_Init();
	ASSERT_TRUE(iV_TextInit(100, 100));
	context &ctx = context::get();
	std::unique_ptr<texture> tex(ctx.create_texture(1, 16, 16, pixel_format::RGBA8_UNORM, "changing"));
	std::unique_ptr<buffer> buf(
	    ctx.create_buffer_object(buffer::usage::vertex_buffer, context::buffer_storage_hint::update_often, "buf"));
	const std::vector<uint8_t> bytes(8192, 3);
	auto allocated = [] {
		VmaTotalStatistics stats;
		vmaCalculateStatistics(vkContext().allocator, &stats);
		return stats.total.statistics.blockBytes;
	};
	// The process's resident memory: the software driver's device memory is host memory too, and the frames'
	// host-side lists and caches would show there.
	auto resident = [] {
		std::ifstream statm("/proc/self/statm");
		size_t pages = 0, residentPages = 0;
		statm >> pages >> residentPages;
		return residentPages * size_t(sysconf(_SC_PAGESIZE));
	};
	VkDeviceSize settled = 0;
	size_t settledResident = 0;
	{
		VxText text(VxString::fromUtf8("memory"), font_regular);
		for (int frame = 0; frame < frames; ++frame)
		{
			ctx.beginRenderPass();
			// Streamed vertices, uniforms, staging for a buffer and a texture, a buffer replaced now and then.
			buf->upload((frame / 50) % 2 ? 4096 : 8192, bytes.data());
			tex->upload(0, solidImage(16, 16, 4, uint8_t(frame)));
			drawScene(64, 48, text);
			ctx.endRenderPass();
			if (frame == 199)
				settled = allocated();
			if (frame == 999)
				settledResident = resident();
		}
	}
	EXPECT_EQ(allocated(), settled) << "device and staging memory grew after the first 200 frames";
	const size_t endResident = resident();
	std::cout << "resident memory after 1,000 frames " << settledResident / 1024 << " KiB, after " << frames << " "
	          << endResident / 1024 << " KiB" << std::endl;
	// Without the validation layers the process stays the same to the KiB over 30,000 frames; the layers' own
	// records grow by about 150 bytes a frame, which the bound leaves room for.
	EXPECT_LT(endResident, settledResident + 6 * 1024 * 1024) << "the process grew after the first 1,000 frames";
	EXPECT_LE(heldStagingBlocks(), 2u);
	// At most the last frames' replaced buffer (buffer, allocation) and image (image, view, allocation).
	EXPECT_LE(heldDeletions(), 5u);
	iV_TextShutdown();
}

TEST_F(VulkanBackendTest, NewShadowConstantsRebuildOnlyThePipelinesBuiltWithThem)
{
	BackendWindow win;
	ASSERT_TRUE(win.open(backend_type::backend_vk, 64, 64));
	std::unique_ptr<iIMDShape> square = startModelDrawing(64, 64);
	ASSERT_NE(square, nullptr);
	// One frame with a model and a rectangle builds both kinds of pipeline.
	context::get().beginRenderPass();
	pie_ClearMeshQueue();
	pie_Draw3DShape(square.get(), 0, 0, pal_RGBA(255, 255, 255, 255), 0, 0,
	                glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, 2500.f)), glm::mat4(1.f));
	pie_FinalizeMeshes();
	pie_DrawAllMeshes(1, pie_PerspectiveGet(), glm::mat4(1.f), glm::vec3(0.f), ShadowCascadesInfo{}, false);
	pie_FillBoxOpaque(0, 0, 8, 8, pal_RGBA(255, 0, 0, 255));
	VkRoot &root = vkContext();
	auto built = [&root](SHADER_MODE mode) {
		std::vector<const VkPSO *> psos;
		for (const auto &created : root.createdPipelines)
			if (created.createInfo.shader == mode)
				for (const auto &pso : created.renderPassPSOs)
					if (pso)
						psos.push_back(pso.get());
		return psos;
	};
	const auto rects = built(SHADER_RECT), models = built(SHADER_COMPONENT_INSTANCED);
	ASSERT_FALSE(rects.empty());
	ASSERT_FALSE(models.empty());
	lighting_constants changed = root.getShadowConstants();
	changed.shadowFilterSize += 2;
	EXPECT_TRUE(root.setShadowConstants(changed));
	EXPECT_EQ(built(SHADER_RECT), rects) << "a pipeline without shadow constants stays";
	const auto rebuiltModels = built(SHADER_COMPONENT_INSTANCED);
	EXPECT_EQ(rebuiltModels.size(), models.size()) << "rebuilt at once, for the same passes";
	for (const VkPSO *pso : rebuiltModels)
		EXPECT_EQ(std::count(models.begin(), models.end(), pso), 0);
	// A rebuild that fails keeps the pipelines in use.
	const std::filesystem::path vk = win.overrides / "shaders" / "vk";
	std::filesystem::create_directories(vk);
	std::ofstream(vk / "tcmask_instanced.vert.spv", std::ios::binary | std::ios::trunc) << "";
	changed.shadowFilterSize += 2;
	EXPECT_TRUE(root.setShadowConstants(changed));
	std::filesystem::remove(vk / "tcmask_instanced.vert.spv");
	EXPECT_TRUE(log.contains("Failed to read shader: shaders/vk/tcmask_instanced.vert.spv"));
	EXPECT_EQ(built(SHADER_COMPONENT_INSTANCED), rebuiltModels);
	for (const VkPSO *pso : built(SHADER_COMPONENT_INSTANCED))
		EXPECT_FALSE(pso->broken);
	root.endRenderPass();
	square.reset();
	pie_ShutdownMeshRenderer();
	pie_TexShutDown();
}

TEST_F(VulkanBackendTest, TexturesLeftAtShutdownAreReportedAndFreed)
{
	std::unique_ptr<texture> leaked;
	{
		BackendWindow win;
		ASSERT_TRUE(win.open(backend_type::backend_vk, 32, 32));
		leaked.reset(context::get().create_texture(1, 4, 4, pixel_format::RGBA8_UNORM, "forgotten"));
		ASSERT_NE(leaked, nullptr);
		EXPECT_TRUE(leaked->upload(0, solidImage(4, 4, 4)));
		std::unique_ptr<texture> released(context::get().create_texture(1, 4, 4, pixel_format::RGBA8_UNORM, "gone"));
	}
	EXPECT_TRUE(log.contains("Texture resource not cleaned up: "));
	EXPECT_TRUE(log.contains("(name: forgotten)"));
	EXPECT_FALSE(log.contains("(name: gone)"));
	EXPECT_TRUE(log.contains("There are 1 textures that were not cleaned up."));
	EXPECT_TRUE(log.contains("(debugLiveTextures.empty())"));
	leaked.reset(); // an empty shell by now: nothing reaches the gone device
}

TEST(VulkanSwapchainChoices, SurfaceFormatFollowsThePreferenceOrderThenTheColourSpace)
{
	using F = vk::Format;
	using C = vk::ColorSpaceKHR;
	struct Case
	{
		std::vector<vk::SurfaceFormatKHR> offered;
		vk::SurfaceFormatKHR chosen;
	};
	const Case cases[] = {
	    {{{F::eUndefined, C::eDisplayP3NonlinearEXT}}, {F::eB8G8R8A8Unorm, C::eSrgbNonlinear}},
	    // The preference decides, not the surface's order, and the standard colour space first.
	    {{{F::eR8G8B8A8Unorm, C::eSrgbNonlinear}, {F::eA2B10G10R10UnormPack32, C::eSrgbNonlinear}},
	     {F::eA2B10G10R10UnormPack32, C::eSrgbNonlinear}},
	    {{{F::eA2B10G10R10UnormPack32, C::eHdr10St2084EXT}, {F::eB8G8R8A8Unorm, C::eSrgbNonlinear}},
	     {F::eB8G8R8A8Unorm, C::eSrgbNonlinear}},
	    {{{F::eR8G8B8A8Srgb, C::eSrgbNonlinear}, {F::eR8G8B8A8Unorm, C::eHdr10St2084EXT}},
	     {F::eR8G8B8A8Unorm, C::eHdr10St2084EXT}},
	    {{{F::eR8G8B8A8Srgb, C::eSrgbNonlinear}}, {F::eR8G8B8A8Srgb, C::eSrgbNonlinear}},
	};
	for (const Case &c : cases)
	{
		const vk::SurfaceFormatKHR chosen = gfx_api::chooseSwapSurfaceFormat(c.offered);
		EXPECT_EQ(chosen.format, c.chosen.format) << vk::to_string(c.offered.front().format);
		EXPECT_EQ(chosen.colorSpace, c.chosen.colorSpace) << vk::to_string(c.offered.front().format);
	}
}

// Frames are read back only from a swapchain whose surface lets its images be copied from.
TEST(VulkanSwapchainChoices, ImagesAreCopiedFromOnlyWhereTheSurfaceAllowsIt)
{
	using U = vk::ImageUsageFlagBits;
	EXPECT_EQ(gfx_api::swapchainImageUsage(U::eColorAttachment), vk::ImageUsageFlags(U::eColorAttachment));
	EXPECT_EQ(gfx_api::swapchainImageUsage(U::eColorAttachment | U::eTransferSrc | U::eStorage),
	          U::eColorAttachment | U::eTransferSrc);
}

TEST(VulkanSwapchainChoices, PresentModesServeTheSwapIntervalOrFallBackToFifo)
{
	using P = vk::PresentModeKHR;
	using M = context::swap_interval_mode;
	struct Case
	{
		std::vector<P> offered;
		int mode;
		bool found;
		P chosen;
	};
	const Case cases[] = {
	    {{P::eMailbox, P::eFifo}, int(M::sync_off), true, P::eMailbox},
	    {{P::eMailbox, P::eImmediate, P::eFifo}, int(M::sync_off), true, P::eImmediate},
	    {{P::eFifo, P::eMailbox}, int(M::sync_adaptive), false, P::eFifo},
	    {{P::eFifo, P::eFifoRelaxed}, int(M::sync_adaptive), true, P::eFifoRelaxed},
	    {{P::eImmediate, P::eFifo}, int(M::sync_on), true, P::eFifo},
	    {{P::eImmediate, P::eFifo}, 2, false, P::eFifo}, // a value the setting does not know
	};
	for (const Case &c : cases)
	{
		P chosen = P::eSharedDemandRefresh;
		EXPECT_EQ(gfx_api::findBestAvailablePresentModeForSwapMode(c.offered, M(c.mode), chosen), c.found) << c.mode;
		EXPECT_EQ(chosen, c.chosen) << c.mode;
	}
	EXPECT_STREQ(gfx_api::to_string(M(2)), "n/a");
	EXPECT_EQ(gfx_api::from_vk_presentmode(P::eMailbox), M::sync_off);
	EXPECT_EQ(gfx_api::from_vk_presentmode(P::eFifoRelaxed), M::sync_adaptive);
	LogCapture log;
	EXPECT_EQ(gfx_api::from_vk_presentmode(P::eSharedDemandRefresh), M::sync_on);
	EXPECT_TRUE(log.contains("Unhandled vk::PresentModeKHR value: SharedDemandRefresh"));
}

TEST(VulkanDeviceChoices, ShadowMapSizeFollowsTheLargestDeviceLocalHeap)
{
	struct Case
	{
		vk::PhysicalDeviceType type;
		uint32_t vendor;
		vk::DeviceSize heap;
		uint32_t size;
	};
	const vk::DeviceSize GiB = vk::DeviceSize(1) << 30;
	const Case cases[] = {
	    {vk::PhysicalDeviceType::eDiscreteGpu, 0x10DE, 8 * GiB, 4096},
	    {vk::PhysicalDeviceType::eDiscreteGpu, 0x10DE, 8 * GiB - 1, 2048},
	    {vk::PhysicalDeviceType::eIntegratedGpu, 0x106B, 16 * GiB, 4096},
	    {vk::PhysicalDeviceType::eIntegratedGpu, 0x106B, 16 * GiB - 1, 2048},
	    {vk::PhysicalDeviceType::eIntegratedGpu, 0x1002, 64 * GiB, 2048},
	};
	for (const Case &c : cases)
	{
		vk::PhysicalDeviceProperties properties;
		properties.deviceType = c.type;
		properties.vendorID = c.vendor;
		vk::PhysicalDeviceMemoryProperties memory;
		memory.memoryHeapCount = 2;
		memory.memoryHeaps[0].size = 256 * 1024 * 1024;
		memory.memoryHeaps[1].size = c.heap;
		// A host type naming the larger heap does not count, nor a type naming a heap that is not there.
		memory.memoryTypeCount = 4;
		memory.memoryTypes[0] = vk::MemoryType(vk::MemoryPropertyFlagBits::eDeviceLocal, 0);
		memory.memoryTypes[1] = vk::MemoryType(vk::MemoryPropertyFlagBits::eHostVisible, 1);
		memory.memoryTypes[2] = vk::MemoryType(vk::MemoryPropertyFlagBits::eDeviceLocal, 1);
		memory.memoryTypes[3] = vk::MemoryType(vk::MemoryPropertyFlagBits::eDeviceLocal, 7);
		EXPECT_EQ(gfx_api::getVKSuggestedDefaultDepthBufferResolution(properties, memory), c.size) << c.heap;
	}
}

TEST(VulkanBindingChoices, IndexTypesMapToVulkanOrToNoneWithAFatalLine)
{
	LogCapture log;
	const struct
	{
		uint32_t value;
		vk::IndexType expected;
		bool logged;
	} cases[] = {
	    {0, vk::IndexType::eUint16, false},
	    {1, vk::IndexType::eUint32, false},
	    {2, vk::IndexType::eNoneKHR, true},
	};
	for (const auto &c : cases)
	{
		log.lines.clear();
		EXPECT_EQ(gfx_api::to_vk(static_cast<index_type>(c.value)), c.expected) << c.value;
		const bool fatalLine = std::any_of(log.lines.begin(), log.lines.end(), [](const CapturedLine &line) {
			return line.part == LOG_FATAL && line.text.find("[to_vk:") != std::string::npos &&
			       line.text.find("Unsupported index_type") != std::string::npos;
		});
		EXPECT_EQ(fatalLine, c.logged) << c.value;
	}
}
