// Draws 10,000 textured quads per frame through the renderer interface and reports the frame time, so that
// backends can be measured against each other in one run (argument: the backend type; 0 headless, 1 OpenGL,
// 2 Vulkan);
// a screen of interface text (48 lines in Latin, Arabic and Japanese) drawn every frame; and 1,000 models
// through the model draw queue, drawn instanced with team colours.
// Needs a display for the OpenGL backend: run under `xvfb-run -a` on machines without one.
#include <benchmark/benchmark.h>

#include "lib/ivis_opengl/gfx_api_uniforms.h"
#include "lib/ivis_opengl/imdload.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/tex.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"

#include <SDL3/SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <physfs.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

namespace
{
constexpr int QUADS = 10000;

using QuadPipeline = gfx_api::pipeline_state_helper<
    gfx_api::rasterizer_state<REND_MODE::blend_alpha, DEPTH_MODE::depth_notest_nowrite, 255,
                              gfx_api::polygon_offset::offset_off, gfx_api::stencil_mode::stencil_off,
                              gfx_api::cull_mode::cull_off>,
    gfx_api::primitive_type::triangle_chain, gfx_api::index_type::index16,
    std::tuple<gfx_api::constant_buffer_type<SHADER_TEXRECT>>,
    std::tuple<gfx_api::vertex_buffer_description<
        8, gfx_api::vertex_attribute_input_rate::per_vertex,
        gfx_api::vertex_attribute_description<0, gfx_api::vertex_attribute_type::floats2, 0>>>,
    std::tuple<gfx_api::texture_description<0, gfx_api::sampler_type::linear_clamp>>, SHADER_TEXRECT>;

// CPU time of the calling (drawing) thread, in milliseconds: the renderer's own cost per frame, apart from a
// software driver's rasterising threads.
double threadCpuMs()
{
	timespec t{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void countCpu(benchmark::State &state, double startMs)
{
	state.counters["cpu_ms_per_frame"] =
	    state.iterations() ? (threadCpuMs() - startMs) / double(state.iterations()) : 0.0;
}

// The benchmark's window, none for the headless backend; false (the benchmark skipped) without a display.
bool openWindow(benchmark::State &state, gfx_api::backend_type backend, SDL_Window *&window)
{
	window = nullptr;
	if (backend == gfx_api::backend_type::backend_headless)
		return true;
	if (!getenv("DISPLAY") || !SDL_InitSubSystem(SDL_INIT_VIDEO))
	{
		state.SkipWithError("no display: run under xvfb-run -a");
		return false;
	}
	vxSDLPreWindowCreate_InitOpenGLAttributes(false, false);
	window = SDL_CreateWindow("renderer benchmark", 1024, 768,
	                          backend == gfx_api::backend_type::backend_vk ? SDL_WINDOW_VULKAN : SDL_WINDOW_OPENGL);
	if (!window)
	{
		state.SkipWithError("no window");
		return false;
	}
	return true;
}

void BM_TexturedQuads(benchmark::State &state)
{
	const auto backend = static_cast<gfx_api::backend_type>(state.range(0));
	SDL_Window *window = nullptr;
	if (!openWindow(state, backend, window))
		return;
	PHYSFS_init(nullptr);
	PHYSFS_mount(VX_TEST_SOURCE_DIR "/data/base", nullptr, 1);
	SDL_gfx_api_Impl_Factory factory(window, {});
	if (!gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_off, std::nullopt, 0,
	                                  backend))
	{
		state.SkipWithError("the backend did not start");
		return;
	}
	gfx_api::context &ctx = gfx_api::context::get();
	iV_Image pixels;
	pixels.allocate(64, 64, 4, false);
	for (size_t i = 0; i < pixels.data_size(); ++i)
		pixels.bmp_w()[i] = static_cast<uint8_t>(i * 7);
	std::unique_ptr<gfx_api::texture> tex(ctx.create_texture(1, 64, 64, gfx_api::pixel_format::RGBA8_UNORM, "quad"));
	tex->upload(0, pixels);
	const float square[] = {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f};
	std::unique_ptr<gfx_api::buffer> quad(ctx.create_buffer_object(
	    gfx_api::buffer::usage::vertex_buffer, gfx_api::context::buffer_storage_hint::fill_once, "quad"));
	quad->upload(sizeof(square), square);
	gfx_api::constant_buffer_type<SHADER_TEXRECT> block{};
	block.offset = glm::vec2(0.f);
	block.size = glm::vec2(1.f);
	block.colour = glm::vec4(1.f);
	const glm::mat4 projection = glm::ortho(0.f, 1024.f, 768.f, 0.f);
	// Built per run rather than through the description's one instance, which would outlive this context.
	const gfx_api::pipeline_create_info info = QuadPipeline::create_info();
	std::unique_ptr<gfx_api::pipeline_state_object> pipeline(ctx.build_pipeline(nullptr, info));

	const double cpuStart = threadCpuMs();
	for (auto _ : state)
	{
		ctx.beginRenderPass();
		ctx.bind_pipeline(pipeline.get(), false);
		ctx.bind_textures(info.texture_desc, {tex.get()});
		ctx.bind_vertex_buffers(0, {{quad.get(), 0}});
		for (int i = 0; i < QUADS; ++i)
		{
			const float x = static_cast<float>((i * 37) % 1000), y = static_cast<float>((i * 53) % 740);
			block.transform_matrix =
			    glm::scale(glm::translate(projection, glm::vec3(x, y, 0.f)), glm::vec3(24.f, 24.f, 1.f));
			ctx.set_constants(&block, sizeof(block));
			ctx.draw(0, 4, info.primitive);
		}
		ctx.unbind_vertex_buffers(0, {{quad.get(), 0}});
		ctx.endRenderPass();
	}
	countCpu(state, cpuStart);
	state.counters["quads_per_frame"] = QUADS;
	state.counters["frames_per_second"] =
	    benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
	pipeline.reset();
	tex.reset();
	quad.reset();
	gfx_api::context::shutdownContext();
	PHYSFS_deinit();
	if (window)
		SDL_DestroyWindow(window);
}
// A screen of interface text: 48 lines of VxText (Latin, Arabic and Japanese) rendered once and drawn every
// frame, as the widgets do.
void BM_ScreenOfText(benchmark::State &state)
{
	const auto backend = static_cast<gfx_api::backend_type>(state.range(0));
	SDL_Window *window = nullptr;
	if (!openWindow(state, backend, window))
		return;
	PHYSFS_init(nullptr);
	PHYSFS_permitSymbolicLinks(1);
	PHYSFS_mount(VX_TEST_SOURCE_DIR "/data/base", nullptr, 1);
	PHYSFS_mount("/usr/share/fonts/truetype/dejavu", "fonts", 1);
	// The installed CJK collection under the name the text code loads.
	static const std::string cjk = []
	{
		std::string dir = (std::filesystem::temp_directory_path() / "vxbenchfontsXXXXXX").string();
		if (mkdtemp(dir.data()))
			std::filesystem::create_symlink("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
			                                dir + "/NotoSansCJK-VF.otf.ttc");
		return dir;
	}();
	PHYSFS_mount(cjk.c_str(), "fonts", 1);
	SDL_gfx_api_Impl_Factory factory(window, {});
	if (!gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_off, std::nullopt, 0,
	                                  backend) ||
	    !iV_TextInit(100, 100))
	{
		state.SkipWithError("the backend or the fonts did not start");
		return;
	}
	pie_SetRenderWidth(1024);
	pie_SetRenderHeight(768);
	pie_LoadShaders(0, false);
	const char *samples[] = {"The quick brown fox jumps over the lazy dog, 0123456789",
	                         "مرحبا بالعالم، هذا نص تجريبي للعرض", "日本語のテキストを画面に表示します"};
	std::vector<VxText> lines;
	for (int i = 0; i < 48; ++i)
		lines.emplace_back(VxString::fromUtf8(samples[i % 3]), font_regular);
	PIELIGHT white;
	white.rgba = 0xFFFFFFFFu;
	const auto drawFrame = [&]()
	{
		gfx_api::context::get().beginRenderPass();
		for (int i = 0; i < 48; ++i)
			lines[static_cast<size_t>(i)].render(10.f + static_cast<float>((i % 2) * 500),
			                                     20.f + static_cast<float>(i / 2) * 31.f, white);
		gfx_api::context::get().endRenderPass();
	};
	drawFrame(); // builds the text pipeline outside the timed frames
	const double cpuStart = threadCpuMs();
	for (auto _ : state)
		drawFrame();
	countCpu(state, cpuStart);
	state.counters["lines_per_frame"] = 48;
	lines.clear();
	iV_TextShutdown();
	pie_ReleaseRectBuffer();
	gfx_api::context::shutdownContext();
	PHYSFS_deinit();
	if (window)
		SDL_DestroyWindow(window);
}
// 1,000 textured, team-coloured models queued every frame and drawn by the model queue (one instanced draw).
void BM_InstancedModels(benchmark::State &state)
{
	const auto backend = static_cast<gfx_api::backend_type>(state.range(0));
	SDL_Window *window = nullptr;
	if (!openWindow(state, backend, window))
		return;
	std::string files = (std::filesystem::temp_directory_path() / "vxbenchmodelXXXXXX").string();
	if (!mkdtemp(files.data()))
	{
		state.SkipWithError("no scratch folder");
		SDL_DestroyWindow(window);
		return;
	}
	PHYSFS_init(nullptr);
	PHYSFS_setWriteDir(files.c_str());
	PHYSFS_mount(files.c_str(), nullptr, 0);
	PHYSFS_mount(VX_TEST_SOURCE_DIR "/data/base", nullptr, 1);
	SDL_gfx_api_Impl_Factory factory(window, {});
	if (!gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_off, std::nullopt, 0,
	                                  backend))
	{
		state.SkipWithError("the backend did not start");
		return;
	}
	pie_SetRenderWidth(1024);
	pie_SetRenderHeight(768);
	pie_LoadShaders(0, false);
	pie_Initialise();
	pie_setShadows(false);
	pal_Init();

	iV_Image page;
	page.allocate(16, 16, 4, false);
	std::memset(page.bmp_w(), 255, page.data_size());
	PHYSFS_mkdir("texpages");
	iV_saveImage_PNG("texpages/page-90-bench.png", page);
	iV_saveImage_PNG("texpages/page-90_tcmask.png", page);
	const char *text = "PIE 3\nTYPE 10200\nTEXTURE 0 page-90-bench.png 16 16\nLEVELS 1\nLEVEL 1\n"
	                   "POINTS 4\n-20 -20 0\n20 -20 0\n20 20 0\n-20 20 0\n"
	                   "POLYGONS 4\n"
	                   "200 3 0 1 2 0 0 16 0 16 16\n200 3 0 2 3 0 0 16 16 0 16\n"
	                   "200 3 0 2 1 0 0 16 16 16 0\n200 3 0 3 2 0 0 0 16 16 16\n";
	std::unique_ptr<iIMDShape> model = iV_ProcessIMD("bench.pie", text, text + strlen(text), false, false);
	std::vector<glm::mat4> places;
	for (int i = 0; i < 1000; ++i)
	{
		places.push_back(
		    glm::translate(glm::mat4(1.f), glm::vec3(float(i % 40 - 20) * 50.f, float(i / 40 - 12) * 50.f, 3000.f)));
	}
	const PIELIGHT white = pal_RGBA(255, 255, 255, 255);
	const glm::mat4 view(1.f);
	gfx_api::context &ctx = gfx_api::context::get();
	size_t drawCalls = 0;
	const auto drawFrame = [&]()
	{
		ctx.beginRenderPass();
		pie_SetLightPosition(pie_DefaultLightPosition());
		pie_ClearMeshQueue();
		for (size_t i = 0; i < places.size(); ++i)
			pie_Draw3DShape(model.get(), 0, int(i % 8), white, 0, 0, places[i], view);
		pie_FinalizeMeshes();
		pie_DrawAllMeshes(1, pie_PerspectiveGet(), view, glm::vec3(0.f), ShadowCascadesInfo{}, false);
		ctx.endRenderPass();
		drawCalls = pie_DrawCallCount();
		size_t shapes = 0, polygons = 0; // the game loop takes these once a frame
		pie_TakeDrawStatistics(shapes, polygons);
	};
	drawFrame(); // builds the model pipelines outside the timed frames
	const double cpuStart = threadCpuMs();
	for (auto _ : state)
		drawFrame();
	countCpu(state, cpuStart);
	state.counters["models_per_frame"] = double(places.size());
	state.counters["draw_calls_per_frame"] = double(drawCalls);
	model.reset();
	pie_ShutdownMeshRenderer();
	pie_TexShutDown();
	pie_ReleaseRectBuffer();
	gfx_api::context::shutdownContext();
	PHYSFS_deinit();
	std::filesystem::remove_all(files);
	SDL_DestroyWindow(window);
}
} // namespace

// One registration per backend: headless (0), OpenGL (1) and Vulkan (2) in the same run.
BENCHMARK(BM_TexturedQuads)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
// Runs of fixed length; the 2D pipelines are built again on each new context.
BENCHMARK(BM_ScreenOfText)->Arg(1)->Arg(2)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
// Runs of fixed length on OpenGL and Vulkan; the model pipelines are built again on each new context.
BENCHMARK(BM_InstancedModels)->Arg(1)->Arg(2)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
