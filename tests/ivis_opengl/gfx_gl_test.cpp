// The OpenGL backend on a real driver (Mesa under Xvfb): start-up, every program of the shader table,
// textures, buffers, a quad drawn through the scene pass and read back, depth passes, size changes,
// and shaders that do not compile.
#include "tests/ivis_opengl/gfx_fixture.h"

#include "lib/ivis_opengl/gfx_api_gl.h"
#include "lib/ivis_opengl/gfx_api_uniforms.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"
#include "tests/framework/log_capture.h"

#include <SDL3/SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace gfx_api;

namespace
{
// Lists the uniform block types a pipeline description needs for a mode, in the order they are
// declared to build_pipeline. A mode without a case here falls to the default and gets an empty
// list, so a new shader mode needs an entry before infoFor can describe it properly.
std::vector<std::type_index> blocksOf(SHADER_MODE mode)
{
	switch (mode)
	{
	case SHADER_COMPONENT:
	case SHADER_NOLIGHT:
		// The non-instanced model shaders take their constants in three blocks; the instanced ones
		// below have no per-instance block.
		return {typeid(Draw3DShapeGlobalUniforms), typeid(Draw3DShapePerMeshUniforms),
		        typeid(Draw3DShapePerInstanceUniforms)};
	case SHADER_COMPONENT_INSTANCED:
	case SHADER_NOLIGHT_INSTANCED:
		return {typeid(Draw3DShapeInstancedGlobalUniforms), typeid(Draw3DShapeInstancedPerMeshUniforms)};
	case SHADER_COMPONENT_DEPTH_INSTANCED:
		return {typeid(Draw3DShapeInstancedDepthOnlyGlobalUniforms)};
	case SHADER_TERRAIN_COMBINED_CLASSIC:
	case SHADER_TERRAIN_COMBINED_MEDIUM:
	case SHADER_TERRAIN_COMBINED_HIGH:
		return {typeid(TerrainCombinedUniforms)};
	case SHADER_TERRAIN_DEPTH:
		return {typeid(constant_buffer_type<SHADER_TERRAIN_DEPTH>)};
	case SHADER_TERRAIN_DEPTHMAP:
		return {typeid(constant_buffer_type<SHADER_TERRAIN_DEPTHMAP>)};
	case SHADER_WATER:
		return {typeid(constant_buffer_type<SHADER_WATER>)};
	case SHADER_RECT:
		return {typeid(constant_buffer_type<SHADER_RECT>)};
	case SHADER_RECT_INSTANCED:
		return {typeid(constant_buffer_type<SHADER_RECT_INSTANCED>)};
	case SHADER_TEXRECT:
		return {typeid(constant_buffer_type<SHADER_TEXRECT>)};
	case SHADER_GFX_COLOUR:
		return {typeid(constant_buffer_type<SHADER_GFX_COLOUR>)};
	case SHADER_GFX_TEXT:
		return {typeid(constant_buffer_type<SHADER_GFX_TEXT>)};
	case SHADER_SKYBOX:
		return {typeid(constant_buffer_type<SHADER_SKYBOX>)};
	case SHADER_GENERIC_COLOR:
		return {typeid(constant_buffer_type<SHADER_GENERIC_COLOR>)};
	case SHADER_LINE:
		return {typeid(constant_buffer_type<SHADER_LINE>)};
	case SHADER_TEXT:
		return {typeid(constant_buffer_type<SHADER_TEXT>)};
	case SHADER_WATER_CLASSIC:
		return {typeid(constant_buffer_type<SHADER_WATER_CLASSIC>)};
	case SHADER_WATER_HIGH:
		return {typeid(constant_buffer_type<SHADER_WATER_HIGH>)};
	case SHADER_WORLD_TO_SCREEN:
		return {typeid(constant_buffer_type<SHADER_WORLD_TO_SCREEN>)};
	case SHADER_DEBUG_TEXTURE2D_QUAD:
		return {typeid(constant_buffer_type<SHADER_DEBUG_TEXTURE2D_QUAD>)};
	case SHADER_DEBUG_TEXTURE2DARRAY_QUAD:
		return {typeid(constant_buffer_type<SHADER_DEBUG_TEXTURE2DARRAY_QUAD>)};
	default:
		return {};
	}
}

// Describes the smallest pipeline the tests need: one 2D texture in slot 0 and one vertex stream
// with a single attribute at offset 0. The default stride of 8 is two 4-byte floats. Tests edit
// the returned copy before building when they need other state.
pipeline_create_info infoFor(SHADER_MODE mode, vertex_attribute_type vertex = vertex_attribute_type::floats2,
                             size_t stride = 8)
{
	pipeline_create_info info;
	info.shader = mode;
	info.primitive = primitive_type::triangle_chain;
	info.uniform_blocks = blocksOf(mode);
	info.texture_desc = {{0, sampler_type::nearest_clamp, pixel_format_target::texture_2d, border_color::border_unset}};
	info.attribute_descriptions = {{stride, vertex_attribute_input_rate::per_vertex, {{0, vertex, 0}}}};
	return info;
}

// Gives each test its own window, file search path and GL context. The parameter is the
// antialiasing sample count handed to context::initialize.
class GLBackendTest : public testing::TestWithParam<int>
{
protected:
	SDL_Window *window = nullptr;
	// Passed to initialize by reference; as a member it lives until after TearDown has shut the
	// context down.
	std::unique_ptr<SDL_gfx_api_Impl_Factory> factory;
	std::filesystem::path overrides;
	LogCapture log;

	void SetUp() override
	{
		// A skip or a failed assertion ends SetUp early, yet TearDown still runs, so it has to
		// cope with a null window, PhysicsFS not started and an empty overrides path.
		if (!getenv("DISPLAY"))
			GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
		ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
		// SDL reads the GL attributes while it creates the window, so they have to be set first.
		vxSDLPreWindowCreate_InitOpenGLAttributes(false, true);
		window = SDL_CreateWindow("vexmoor renderer test", 128, 96, SDL_WINDOW_OPENGL);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		ASSERT_NE(PHYSFS_init(nullptr), 0);
		std::string pattern = (std::filesystem::temp_directory_path() / "vxglXXXXXX").string();
		// mkdtemp replaces the X characters in place, so pattern names a real directory only after
		// this succeeds. Assigning overrides afterwards keeps TearDown from removing a path that
		// was never created.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		overrides = pattern;
		// The last argument 0 puts the override directory at the front of the search path, and 1
		// below appends the base data. A file written under overrides therefore hides the base
		// file of the same name.
		ASSERT_NE(PHYSFS_mount(overrides.c_str(), nullptr, 0), 0);
		ASSERT_NE(PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1), 0);
		factory = std::make_unique<SDL_gfx_api_Impl_Factory>(window, SDL_gfx_api_Impl_Factory::Configuration{});
		// initialize keeps an existing context of the same type instead of starting a new one, so
		// a leftover from an earlier test has to go first.
		context::shutdownContext();
		// Switched on before initialize so the category is already active while the backend starts
		// and reads its shaders.
		debugPartEnabled[LOG_3D] = true;
		ASSERT_TRUE(context::initialize(*factory, GetParam(), context::swap_interval_mode::sync_off, 0.5f, 64,
		                                backend_type::backend_gl));
	}

	void TearDown() override
	{
		// The context goes first, while the window it draws to still exists. PhysicsFS is shut
		// down before the override directory it has mounted is deleted.
		context::shutdownContext();
		if (window)
			SDL_DestroyWindow(window);
		if (PHYSFS_isInit())
			PHYSFS_deinit();
		if (!overrides.empty())
			std::filesystem::remove_all(overrides);
		debugPartEnabled[LOG_3D] = false;
	}

	// The cast holds because SetUp asserts that the OpenGL backend was started. It gives tests
	// access to backend fields that the common interface does not offer.
	gl_context &gl() { return static_cast<gl_context &>(context::get()); }

	// Has to run before the pipeline that reads the file is built. A path such as
	// shaders/rect.frag also creates the shaders directory. The temporary stream closes at the end
	// of its statement, so the text is on disk when this returns.
	void writeOverride(const std::string &relative, const std::string &text)
	{
		std::filesystem::create_directories((overrides / relative).parent_path());
		std::ofstream(overrides / relative) << text;
	}
};

// Both squares list their corners as lower left, lower right, upper left, upper right, the order a
// triangle strip needs. This one runs from 0 to 1 and relies on a transform; screenSquare is
// already in clip space.
const float unitSquare[] = {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f};
const float screenSquare[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
} // namespace

TEST_P(GLBackendTest, StartsWithCapabilitiesAndDefaults)
{
	EXPECT_TRUE(log.contains("OpenGL Vendor: "));
	EXPECT_NE(context::get().getFormattedRendererInfoString().find("OpenGL "), std::string::npos);
	// This backend counts its first frame as 1 before any frame has ended.
	EXPECT_EQ(context::get().current_FrameNum(), 1u);
	EXPECT_TRUE(context::get().shouldDraw());
	EXPECT_TRUE(context::get().supports2DTextureArrays());
	EXPECT_TRUE(context::get().supportsInstancedRendering());
	EXPECT_TRUE(context::get().textureFormatIsSupported(pixel_format_target::texture_2d, pixel_format::RGBA8_UNORM,
	                                                    pixel_format_usage::sampled_image));
	// The value 18 names no known format. The query must answer false and log the index instead of
	// failing.
	EXPECT_FALSE(context::get().textureFormatIsSupported(pixel_format_target::texture_2d, static_cast<pixel_format>(18),
	                                                     pixel_format_usage::sampled_image));
	EXPECT_TRUE(log.contains("Invalid format index: 18"));
	EXPECT_GT(context::get().get_context_value(context::context_value::MAX_TEXTURE_SIZE), 1024);
	EXPECT_EQ(context::get().get_context_value(context::context_value::MAX_SAMPLES), gl().maxMsaaSamples);
	auto info = context::get().getBackendGameInfo();
	EXPECT_EQ(info.count("GL_EXTENSIONS"), 1u);
	// rfind with position 0 can match only at the very start, so this is a prefix test.
	EXPECT_EQ(info["openGL_vendor"].rfind("OpenGL Vendor: ", 0), 0u);
	EXPECT_EQ(context::get().numDepthPasses(), 3u);
	// This is the 64 that SetUp passed to initialize.
	EXPECT_EQ(context::get().getDepthPassDimensions(0), 64u);
	EXPECT_TRUE(checkGLErrors());
}

TEST_P(GLBackendTest, BuildsEveryProgramOfTheTable)
{
	// Walks the enumerators as consecutive integers. A mode placed outside these two bounds would
	// not be built here, and one added between them also needs a case in blocksOf.
	for (uint32_t mode = SHADER_COMPONENT; mode <= SHADER_DEBUG_TEXTURE2DARRAY_QUAD; ++mode)
	{
		// build_pipeline returns a raw pointer that the caller owns, so the handle is released at
		// the end of each iteration.
		std::unique_ptr<pipeline_state_object> pso(
		    context::get().build_pipeline(nullptr, infoFor(static_cast<SHADER_MODE>(mode))));
		EXPECT_FALSE(pso->broken) << "shader mode " << mode;
	}
	EXPECT_FALSE(log.contains("compilation has failed"));
	EXPECT_FALSE(log.contains("linkage has failed"));
	EXPECT_TRUE(log.contains("Reading...[directory: "));
	// Lighting-dependent programs are rebuilt in place when the constants change.
	EXPECT_TRUE(context::get().setShadowConstants({1, 3, 2, true}));
	EXPECT_TRUE(context::get().debugRecompileAllPipelines());
	EXPECT_TRUE(checkGLErrors());
	// The table has no entry for SHADER_NONE, and its lookup reports that by throwing.
	EXPECT_THROW(glProgramForShaderMode(SHADER_NONE), std::out_of_range);
}

TEST_P(GLBackendTest, DrawsATexturedQuadThroughTheScenePassAndReadsItBack)
{
	context &ctx = context::get();
	std::unique_ptr<texture> red(ctx.create_texture(1, 2, 2, pixel_format::RGBA8_UNORM, "red"));
	// The image starts as all zeros and only bytes 0 and 3 of each 4-byte pixel are raised, which
	// gives opaque red (255, 0, 0, 255).
	iV_Image pixels = solidImage(2, 2, 4, 0);
	for (size_t i = 0; i < pixels.data_size(); i += 4)
		pixels.bmp_w()[i] = 255, pixels.bmp_w()[i + 3] = 255;
	ASSERT_TRUE(red->upload(0, pixels));
	std::unique_ptr<buffer> quad(
	    ctx.create_buffer_object(buffer::usage::vertex_buffer, context::buffer_storage_hint::fill_once, "quad"));
	// The size is in bytes: eight floats make 32.
	quad->upload(sizeof(unitSquare), unitSquare);
	EXPECT_EQ(quad->current_buffer_size(), sizeof(unitSquare));

	pipeline_create_info rectInfo = infoFor(SHADER_TEXRECT);
	std::unique_ptr<pipeline_state_object> rect(ctx.build_pipeline(nullptr, rectInfo));
	pipeline_create_info screenInfo = infoFor(SHADER_WORLD_TO_SCREEN);
	// The same description is handed to bind_textures later, so the pipeline and the binding agree
	// on the sampler.
	screenInfo.texture_desc[0].sampler = sampler_type::linear_clamp;
	std::unique_ptr<pipeline_state_object> toScreen(ctx.build_pipeline(nullptr, screenInfo));
	ASSERT_FALSE(rect->broken);
	ASSERT_FALSE(toScreen->broken);
	// With antialiasing the scene is multisampled and resolved into the scene texture every frame.
	EXPECT_EQ(gl().sceneMsaaColorRenderbuffer != 0, std::min(gl().maxMsaaSamples, GetParam()) >= 1);

	// The scene is drawn into its own target first and that pass is closed before its texture is
	// sampled below. Sampling it while it is still being drawn to would be undefined in GL.
	ctx.beginRenderPass();
	ctx.beginSceneRenderPass();
	ctx.bind_pipeline(rect.get(), false);
	ctx.bind_textures(rectInfo.texture_desc, {red.get()});
	constant_buffer_type<SHADER_TEXRECT> rectBlock{};
	// The scale applies first, then the shift: 0 becomes 0 * 2 - 1 = -1 and 1 becomes 1 * 2 - 1 =
	// 1. The unit square thus covers the whole target, so the centre pixel must be red.
	rectBlock.transform_matrix = glm::translate(glm::mat4(1.f), glm::vec3(-1.f, -1.f, 0.f)) *
	                             glm::scale(glm::mat4(1.f), glm::vec3(2.f, 2.f, 1.f));
	rectBlock.offset = glm::vec2(0.f);
	rectBlock.size = glm::vec2(1.f);
	rectBlock.colour = glm::vec4(1.f);
	// Constants go to the pipeline bound at this moment, so this has to follow bind_pipeline.
	ctx.set_constants(&rectBlock, sizeof(rectBlock));
	ctx.bind_vertex_buffers(0, {{quad.get(), 0}});
	ctx.draw(0, 4, primitive_type::triangle_chain);
	ctx.unbind_vertex_buffers(0, {{quad.get(), 0}});
	ctx.endSceneRenderPass();

	ctx.bind_pipeline(toScreen.get(), false);
	ctx.bind_textures(screenInfo.texture_desc, {ctx.getSceneTexture()});
	constant_buffer_type<SHADER_WORLD_TO_SCREEN> gamma{1.f};
	ctx.set_constants(&gamma, sizeof(gamma));
	// These corners need no transform, so the scene texture is drawn over the whole window.
	ctx.bind_streamed_vertex_buffers(screenSquare, sizeof(screenSquare));
	ctx.draw(0, 4, primitive_type::triangle_chain);
	ctx.disable_all_vertex_buffers();

	std::unique_ptr<iV_Image> shot;
	// The callback has to run before getScreenshot returns, since shot is checked right after. The
	// picture is taken before endRenderPass because the back buffer is undefined once it has been
	// swapped.
	ASSERT_TRUE(ctx.getScreenshot([&](std::unique_ptr<iV_Image> image) { shot = std::move(image); }));
	ASSERT_NE(shot, nullptr);
	EXPECT_EQ(shot->channels(), 3u);
	ASSERT_EQ(shot->width(), ctx.getDrawableDimensions().first);
	// Rows are tightly packed at 3 bytes per pixel. In a 128 by 96 image the centre starts at byte
	// (48 * 128 + 64) * 3 = 18624.
	const uint8_t *centre = shot->bmp() + ((shot->height() / 2) * shot->width() + shot->width() / 2) * 3;
	// The margins of 5 leave room for rounding on the way through two draws and the read back.
	EXPECT_GE(centre[0], 250);
	EXPECT_LE(centre[1], 5);
	EXPECT_LE(centre[2], 5);
	EXPECT_TRUE(checkGLErrors());
	ctx.endRenderPass();
	EXPECT_EQ(ctx.current_FrameNum(), 2u);
	// An empty callback is refused with false and a log line.
	EXPECT_FALSE(ctx.getScreenshot(nullptr));
	EXPECT_TRUE(log.contains("Must provide a valid callback"));
}

TEST_P(GLBackendTest, DepthPassesAndTheirLimits)
{
	context &ctx = context::get();
	// Five passes are requested but three are kept, so the call succeeds with the count limited.
	EXPECT_TRUE(ctx.setDepthPassProperties(5, 32));
	EXPECT_EQ(ctx.numDepthPasses(), 3u);
	ASSERT_NE(ctx.getDepthTexture(), nullptr);
	EXPECT_TRUE(ctx.getDepthTexture()->isArray());
	pipeline_create_info depthInfo = infoFor(SHADER_TERRAIN_DEPTHMAP, vertex_attribute_type::floats2);
	// GL writes no depth while the depth test is off, so the state has to enable both.
	depthInfo.state.depth_mode = DEPTH_MODE::depth_test_write;
	// Nothing is bound to a texture slot in the loop below, so the slot that infoFor declares is
	// removed.
	depthInfo.texture_desc.clear();
	std::unique_ptr<pipeline_state_object> depth(ctx.build_pipeline(nullptr, depthInfo));
	for (size_t pass = 0; pass < ctx.numDepthPasses(); ++pass)
	{
		// Each pass is closed with endCurrentDepthPass before the next one opens, and the
		// pipeline, constants and vertices are set again inside each.
		ctx.beginDepthPass(pass);
		ctx.bind_pipeline(depth.get(), true);
		constant_buffer_type<SHADER_TERRAIN_DEPTHMAP> block{};
		block.transform_matrix = glm::mat4(1.f);
		ctx.set_constants(&block, sizeof(block));
		// Only x and y are supplied; GL fills a vertex attribute's absent z with 0 and w with 1.
		ctx.bind_streamed_vertex_buffers(screenSquare, sizeof(screenSquare));
		ctx.draw(0, 4, primitive_type::triangle_chain);
		ctx.disable_all_vertex_buffers();
		ctx.endCurrentDepthPass();
	}
	EXPECT_TRUE(checkGLErrors());
	// With three passes the valid indices are 0 to 2, so 3 is the first one out of range. It is
	// logged, not thrown.
	ctx.beginDepthPass(3);
	EXPECT_TRUE(log.contains("Invalid depth pass #: 3"));
	// Zero passes is a valid setting that turns depth passes off. The depth texture then reads as
	// null, so a caller has to check it before use.
	EXPECT_TRUE(ctx.setDepthPassProperties(0, 32));
	EXPECT_EQ(ctx.numDepthPasses(), 0u);
	EXPECT_EQ(ctx.getDepthTexture(), nullptr);
}

TEST_P(GLBackendTest, WindowSizeChangesFollowTheDrawable)
{
	// Turned on for the size message looked for below, and off again at the end of the test.
	debugPartEnabled[LOG_VX] = true;
	SDL_SetWindowSize(window, 160, 120);
	// A resize request is asynchronous, so this waits for the window system before the size is
	// queried.
	SDL_SyncWindow(window);
	// The test runs no event loop, so it reports the change itself, old size first and then the
	// new one.
	context::get().handleWindowSizeChange(128, 96, 160, 120);
	int w = 0, h = 0;
	// The expectation comes from the real pixel size, not from 160 by 120, since the window system
	// or the display scale may produce something else.
	SDL_GetWindowSizeInPixels(window, &w, &h);
	EXPECT_EQ(context::get().getDrawableDimensions(), (std::pair<uint32_t, uint32_t>(w, h)));
	// The scene target is kept at least 2 pixels wide even if the drawable is narrower.
	EXPECT_EQ(gl().sceneWidth, static_cast<uint32_t>(std::max(w, 2)));
	EXPECT_TRUE(log.contains("Logical Size: "));
	debugPartEnabled[LOG_VX] = false;
	EXPECT_TRUE(checkGLErrors());
}

TEST_P(GLBackendTest, TextureAndBufferContracts)
{
	context &ctx = context::get();
	std::unique_ptr<texture> rgb(ctx.create_texture(1, 4, 4, pixel_format::RGB8_UNORM, "rgb"));
	iV_Image rgba = solidImage(4, 4, 4);
	// A four-channel image does not match a three-channel texture and is refused, not converted.
	EXPECT_FALSE(rgb->upload(0, rgba));
	EXPECT_TRUE(log.contains("Uploading image to texture with different format"));
	std::unique_ptr<texture> bc1(ctx.create_texture(1, 8, 8, pixel_format::RGB_BC1_UNORM, "bc1"));
	RawImage blocks;
	blocks.w = blocks.h = 4;
	blocks.format = pixel_format::RGB_BC1_UNORM;
	// BC1 packs each 4x4 block into 8 bytes, so this 4x4 image is exactly one block.
	blocks.bytes.assign(8, 0);
	// Uncompressed pixels are refused for a compressed texture; only data already in the texture's
	// format goes in, as the next upload shows.
	EXPECT_FALSE(bc1->upload_sub(0, 4, 0, solidImage(4, 4, 3)));
	EXPECT_TRUE(bc1->upload(0, blocks));

	std::unique_ptr<texture_array> array(ctx.create_texture_array(1, 3, 2, 2, pixel_format::RGBA8_UNORM, "array"));
	EXPECT_TRUE(array->upload_layer(1, 0, solidImage(2, 2, 4)));
	RawImage wrongSize;
	wrongSize.w = wrongSize.h = 2;
	// Three bytes where 2 * 2 pixels of 4 bytes need 16.
	wrongSize.bytes.assign(3, 0);
	// A layer of the wrong size is reported and staged as zero bytes; the upload itself still succeeds.
	EXPECT_TRUE(array->upload_layer(0, 0, wrongSize));
	EXPECT_TRUE(log.contains("data_size (3) does not match expected format_memory_size(RGBA8_UNORM, 2, 2)=16"));
	EXPECT_TRUE(log.contains("Invalid data_size (3, expecting: 16)"));

	// Data shorter than its format and size need would be read past its end: a texture upload refuses it.
	std::unique_ptr<texture> full(ctx.create_texture(1, 64, 64, pixel_format::RGBA8_UNORM, "full"));
	RawImage shortRows;
	shortRows.w = shortRows.h = 64;
	shortRows.bytes.assign(16, 0);
	RawImage shortBlocks = blocks;
	// Half of the single 8-byte block.
	shortBlocks.bytes.assign(4, 0);
	EXPECT_FALSE(full->upload(0, shortRows));
	EXPECT_FALSE(bc1->upload(0, shortBlocks));
	EXPECT_TRUE(log.contains("data_size (4) does not match expected format_memory_size(RGB_BC1_UNORM, 4, 4)=8"));
	// The array was created with one mip level, so level 1 does not exist and the upload is
	// refused.
	EXPECT_FALSE(array->upload_layer(0, 1, solidImage(2, 2, 4)));
	// Layers are only staged by upload_layer, so the GL error check has to come after this flush
	// to cover them.
	array->flush();
	EXPECT_TRUE(checkGLErrors());
	// Longer data is reported and goes on: GL reads only what it needs. So does an empty image with data.
	RawImage longRows;
	longRows.w = longRows.h = 2;
	longRows.bytes.assign(20, 0);
	// Starts from an empty log, so the matches below can only come from the next uploads.
	log.lines.clear();
	EXPECT_TRUE(full->upload(0, longRows));
	EXPECT_TRUE(log.contains("data_size (20) does not match expected format_memory_size(RGBA8_UNORM, 2, 2)=16"));
	RawImage emptyWithData;
	// Width and height keep their default of 0 while four bytes are present.
	emptyWithData.bytes.assign(4, 0);
	EXPECT_TRUE(full->upload(0, emptyWithData));
	EXPECT_TRUE(log.contains("Attempt to upload texture with width or height of 0"));
	EXPECT_TRUE(checkGLErrors());

	std::unique_ptr<buffer> indices(
	    ctx.create_buffer_object(buffer::usage::index_buffer, context::buffer_storage_hint::update_often, "idx"));
	uint16_t values[4] = {0, 1, 2, 3};
	indices->upload(sizeof(values), values);
	// Writes bytes 2 to 5 of the 8-byte buffer, which fits.
	indices->update(2, 4, values);
	// An offset equal to the length already counts as past the end, so this update is only logged.
	indices->update(8, 4, values);
	EXPECT_TRUE(log.contains("Starting offset (8) is past end of buffer (length: 8)"));
	EXPECT_TRUE(checkGLErrors());
}

TEST_P(GLBackendTest, AShaderThatDoesNotCompileMarksItsPipelineBroken)
{
	// The text uses an undeclared name on purpose. It has to be written before the build, where it
	// is found ahead of the base shader.
	writeOverride("shaders/rect.frag", "out vec4 FragColor;\nvoid main()\n{\n\tFragColor = undeclared;\n}\n");
	std::unique_ptr<pipeline_state_object> rect(context::get().build_pipeline(nullptr, infoFor(SHADER_RECT)));
	// A failed build still returns an object. The broken flag is the only sign of failure, so
	// callers have to test it and not the pointer.
	EXPECT_TRUE(rect->broken);
	EXPECT_TRUE(log.contains("Fragment shader compilation has failed [shaders/rect.frag]"));
	EXPECT_TRUE(log.contains("Shader info log: "));
	EXPECT_TRUE(log.contains("undeclared"));
	// Binding and uploading to it do nothing harmful.
	context::get().bind_pipeline(rect.get(), true);
	constant_buffer_type<SHADER_RECT> block{};
	context::get().set_constants(&block, sizeof(block));
	// One byte short of the block's 96 bytes: the size must match exactly, and the mismatch is
	// reported even on a broken pipeline.
	context::get().set_constants(&block, sizeof(block) - 1);
	EXPECT_TRUE(log.contains("Unexpected buffer size; received 95, expecting 96"));
	EXPECT_TRUE(log.contains("(buflen == sizeof(const gfx_api::constant_buffer_type<shader>))"));

	// An empty file still hides the base shader of that name. The failure shows up here as the
	// uniform named from not being found.
	writeOverride("shaders/line.vert", "");
	std::unique_ptr<pipeline_state_object> line(context::get().build_pipeline(nullptr, infoFor(SHADER_LINE)));
	EXPECT_TRUE(line->broken);
	EXPECT_TRUE(log.contains("[line program]: Did not find uniform: from"));
}

TEST_P(GLBackendTest, TexturesFromFilesAndGpuTiming)
{
	context &ctx = context::get();
	// PhysicsFS writes only below its write directory. Using the mounted override directory makes
	// the saved image readable by name straight away.
	ASSERT_EQ(PHYSFS_setWriteDir(overrides.c_str()), 1);
	// The save function returns an error text, so an empty string means success.
	ASSERT_EQ(internal_saveImage_PNG("world.png", solidImage(64, 32, 4), 6 /* RGBA */, false), "");
	std::unique_ptr<texture> world(ctx.loadTextureFromFile("world.png", texture_type::world_colour));
	ASSERT_NE(world, nullptr);
	EXPECT_EQ(world->get_dimensions(), (std::pair<size_t, size_t>(64, 32)));
	std::vector<std::string> layers = {"world.png", "missing.png"};
	// The first image is 64 by 32 while the array asks for 64 by 64, and this test never writes
	// the second one. The array must be created anyway. The callback supplies an image of whatever
	// size and channel count it is asked for.
	std::unique_ptr<texture_array> array(ctx.loadTextureArrayFromFiles(
	    layers, texture_type::world_colour, 64, 64,
	    [](int w, int h, int c)
	    { return std::make_unique<iV_Image>(solidImage(unsigned(w), unsigned(h), unsigned(c))); },
	    nullptr, "ground"));
	EXPECT_NE(array, nullptr);
	EXPECT_TRUE(checkGLErrors());

	// GPU timing depends on the driver, so this part runs only where it is available.
	if (ctx.debugPerfAvailable())
	{
		EXPECT_TRUE(ctx.debugPerfStart(1));
		ctx.debugSceneBegin("scene");
		// The markers nest: the timed section opens inside the debug scene and closes before it.
		ctx.debugPerfBegin(PERF_START, "Start 3D scene");
		ctx.beginSceneRenderPass();
		ctx.endSceneRenderPass();
		ctx.debugPerfEnd(PERF_START);
		ctx.debugSceneEnd("scene");
		ctx.debugPerfStop();
		// The result is not compared, since a GPU time differs from run to run.
		ctx.debugGetPerfValue(PERF_START);
		EXPECT_EQ(ctx.debugGetPerfValue(PERF_GUI), 0u); // never measured
	}
	EXPECT_TRUE(checkGLErrors());
}

// A program built or rebuilt mid-frame becomes GL's current one; binding the earlier pipeline again must rebind it.
TEST_P(GLBackendTest, APipelineBuiltMidFrameDoesNotStealTheNextBind)
{
	context &ctx = context::get();
	std::unique_ptr<pipeline_state_object> rect(ctx.build_pipeline(nullptr, infoFor(SHADER_RECT)));
	std::unique_ptr<pipeline_state_object> component(
	    ctx.build_pipeline(nullptr, infoFor(SHADER_COMPONENT_INSTANCED)));
	// Looks the program name up again on each call, because a rebuild may give the same pipeline a
	// new one.
	auto programOf = [&](pipeline_state_object *p)
	{ return GLint(gl().pipelineTable[static_cast<gl_pipeline_id *>(p)->index].pso->program); };
	auto currentProgram = []()
	{
		GLint program = 0;
		// Asks GL itself and not the context's own record, because a difference between the two is
		// what this test looks for.
		glGetIntegerv(GL_CURRENT_PROGRAM, &program);
		return program;
	};
	// Without a program that depends on the shadow settings, the change further down would rebuild
	// nothing and the second check would prove nothing.
	ASSERT_TRUE(gl().pipelineTable[static_cast<gl_pipeline_id *>(component.get())->index].pso->usesShadowDefines);

	ctx.bind_pipeline(rect.get(), false);
	std::unique_ptr<pipeline_state_object> line(ctx.build_pipeline(nullptr, infoFor(SHADER_LINE)));
	// rect was the last pipeline bound, so a bind that skips on an unchanged pipeline would leave
	// the program of line in use.
	ctx.bind_pipeline(rect.get(), false);
	EXPECT_EQ(currentProgram(), programOf(rect.get())) << "after building a new pipeline";

	ctx.bind_pipeline(rect.get(), false);
	lighting_constants changed = ctx.getShadowConstants();
	// The value has to differ from the current one, otherwise there is no change to cause a
	// rebuild.
	changed.shadowFilterSize += 2;
	ASSERT_TRUE(ctx.setShadowConstants(changed));
	ctx.bind_pipeline(rect.get(), false);
	EXPECT_EQ(currentProgram(), programOf(rect.get())) << "after the shadow setting rebuilt the lit programs";
	EXPECT_TRUE(checkGLErrors());
}

TEST_P(GLBackendTest, UniformBlocksReachTheirPositions)
{
	context &ctx = context::get();
	std::unique_ptr<pipeline_state_object> depth(ctx.build_pipeline(nullptr, infoFor(SHADER_TERRAIN_DEPTH)));
	ctx.bind_pipeline(depth.get(), false);
	// Refers to the state of the pipeline bound just above, so the bind has to come first.
	gl_pipeline_state_object &pso = *gl().current_program;
	ASSERT_EQ(pso.locations.size(), 9u);
	ASSERT_NE(pso.locations[1], -1);
	EXPECT_EQ(pso.locations[1], pso.locations[4]); // "paramx2" listed twice
	EXPECT_EQ(pso.locations[2], pso.locations[5]);
	constant_buffer_type<SHADER_TERRAIN_DEPTH> block{};
	block.transform_matrix = glm::mat4(1.f);
	// The two fields feed the same location with different values, 1 and 2, so the value read back
	// tells which one was written last.
	block.paramX = glm::vec4(1.f);
	block.paramXLight = glm::vec4(2.f);
	ctx.set_constants(&block, sizeof(block));
	GLfloat value[4] = {};
	glGetUniformfv(pso.program, pso.locations[1], value);
	EXPECT_EQ(value[0], 2.f); // positions are uploaded in ascending order, so the later field wins
	EXPECT_TRUE(checkGLErrors());
}

// Runs each test twice: 0 draws without multisampling, 4 requests four samples.
INSTANTIATE_TEST_SUITE_P(Antialiasing, GLBackendTest, testing::Values(0, 4));
