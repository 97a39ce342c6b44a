// The renderer interface on the headless backend: backend selection, format facts, contract checks,
// frames and pipeline descriptions, without a display.
#include "tests/ivis_opengl/gfx_fixture.h"

#include "lib/ivis_opengl/gfx_api_null.h"
#include "lib/ivis_opengl/gfx_api_uniforms.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace gfx_api;
using swap = context::swap_interval_mode;

namespace
{
// Gives each test a new headless context and keeps the factory within reach, so its record shows
// what the context asked of the platform.
class NullContextTest : public testing::Test
{
protected:
	FakeFactory factory;
	LogCapture log;
	void SetUp() override
	{
		// Another test may have left a context behind, and initialize would keep it instead of
		// using this factory.
		context::shutdownContext();
		ASSERT_TRUE(context::initialize(factory, 0, swap::sync_on, std::nullopt, 0, backend_type::backend_headless));
	}
	void TearDown() override { context::shutdownContext(); }
	context &ctx() { return context::get(); }
};

// Exposes the frame counter so its wrap can be reached.
struct WrappingNullContext : null_context
{
	// Setting the counter directly is the only practical way to reach the end of a 64-bit range.
	void setFrame(uint64_t value) { frameCounter = value; }
};

using RectPipeline = pipeline_state_helper<
    rasterizer_state<REND_MODE::blend_alpha, DEPTH_MODE::depth_notest_nowrite, 255, polygon_offset::offset_off,
                     stencil_mode::stencil_off, cull_mode::cull_off>,
    primitive_type::triangle_chain, index_type::index16, std::tuple<constant_buffer_type<SHADER_RECT>>,
    std::tuple<vertex_buffer_description<8, vertex_attribute_input_rate::per_vertex,
                                         vertex_attribute_description<0, vertex_attribute_type::floats2, 0>>>,
    std::tuple<texture_description<0, sampler_type::linear_clamp>>, SHADER_RECT>;
using OpaqueRectPipeline = pipeline_state_helper<
    rasterizer_state<REND_MODE::blend_none, DEPTH_MODE::depth_notest_nowrite, 255, polygon_offset::offset_off,
                     stencil_mode::stencil_off, cull_mode::cull_off>,
    primitive_type::triangle_chain, index_type::index16, std::tuple<constant_buffer_type<SHADER_RECT>>,
    std::tuple<vertex_buffer_description<8, vertex_attribute_input_rate::per_vertex,
                                         vertex_attribute_description<0, vertex_attribute_type::floats2, 0>>>,
    std::tuple<>, SHADER_RECT>;
} // namespace

TEST(GfxBackendSelection, ReinitialiseAndUnknownTypes)
{
	LogCapture log;
	FakeFactory factory;
	context::shutdownContext();
	ASSERT_TRUE(context::initialize(factory, 0, swap::sync_on, std::nullopt, 0, backend_type::backend_headless));
	// The address identifies the context, so the comparisons below show that neither a repeated
	// nor a refused initialize replaces it.
	context *first = &context::get();
	EXPECT_TRUE(context::initialize(factory, 0, swap::sync_on, std::nullopt, 0, backend_type::backend_headless));
	EXPECT_EQ(&context::get(), first);
	// Asking for another backend while one is running fails and leaves the running one in place.
	EXPECT_FALSE(context::initialize(factory, 0, swap::sync_on, std::nullopt, 0, backend_type::backend_gl));
	EXPECT_EQ(&context::get(), first);
	EXPECT_TRUE(log.contains("currently unsupported"));
	context::shutdownContext();

	// The value 3 matches no backend. With no context running, a failed start must also leave none
	// behind.
	EXPECT_FALSE(context::initialize(factory, 0, swap::sync_on, std::nullopt, 0, static_cast<backend_type>(3)));
	EXPECT_FALSE(context::isInitialized());

	// The context is already gone at this point, so initialize really asks the factory and
	// receives null.
	factory.giveNull = false;
	EXPECT_FALSE(context::initialize(factory, 0, swap::sync_on, std::nullopt, 0, backend_type::backend_headless));
	EXPECT_FALSE(context::isInitialized());
	EXPECT_TRUE(log.contains("Failed to get Null / headless backend implementation"));
	EXPECT_TRUE(log.contains("Failed to initialize gfx_api::context for: Null backend"));
}

TEST(GfxFormats, MemorySizesNamesAndMipCounts)
{
	LogCapture log;
	// Compressed sizes round up to whole 4x4 blocks: 5 by 5 pixels need 2 * 2 blocks of 8 bytes,
	// which is 32.
	EXPECT_EQ(format_memory_size(pixel_format::RGB_BC1_UNORM, 5, 5), 32u);
	// Even a single pixel takes one full 16-byte BC3 block.
	EXPECT_EQ(format_memory_size(pixel_format::RGBA_BC3_UNORM, 1, 1), 16u);
	// Uncompressed rows carry no padding: 3 * 2 pixels of 3 bytes make 18.
	EXPECT_EQ(format_memory_size(pixel_format::RGB8_UNORM, 3, 2), 18u);
	EXPECT_EQ(format_memory_size(pixel_format::invalid, 4, 4), 0u);
	EXPECT_STREQ(format_to_str(pixel_format::ASTC_4x4_UNORM), "ASTC_4x4_UNORM");
	EXPECT_STREQ(format_to_str(pixel_format::invalid), "");
	// An unknown value gives an empty string, never null, and is logged.
	EXPECT_STREQ(format_to_str(static_cast<pixel_format>(18)), "");
	EXPECT_TRUE(log.contains("Unrecognised pixel format: 18"));
	EXPECT_EQ(calcMipmapCount(texture_type::world_colour, 1, 1), 1u);
	// The longer side decides: 256 halves eight times to reach 1, which makes 9 levels. The
	// shorter side of 64 alone would give only 7.
	EXPECT_EQ(calcMipmapCount(texture_type::world_colour, 256, 64), 9u);
	// Interface images get a single level whatever their size.
	EXPECT_EQ(calcMipmapCount(texture_type::interface_image, 256, 64), 1u);
}

TEST_F(NullContextTest, AnswersQueriesWithFixedValues)
{
	// Listed in the numeric order of context_value, since the loop turns the index into the
	// enumerator. Reordering that enum means reordering this list.
	const int32_t expected[] = {32000, 32000, 4096, 0, 2048, 16, 64};
	for (int i = 0; i < 7; ++i)
		EXPECT_EQ(ctx().get_context_value(static_cast<context::context_value>(i)), expected[i]) << i;
	// An enumerator value past the last known one answers 0.
	EXPECT_EQ(ctx().get_context_value(static_cast<context::context_value>(7)), 0);
	EXPECT_EQ(ctx().getFormattedRendererInfoString(), "Null backend (Headless mode)");
	EXPECT_EQ(ctx().getBackendGameInfo(), (std::map<std::string, std::string>{{"null_gfx_backend", "true"}}));
	EXPECT_FALSE(ctx().shouldDraw());
	// The call must return false without running the callback, which would fail the test.
	EXPECT_FALSE(ctx().getScreenshot([](std::unique_ptr<iV_Image>) { FAIL() << "no screenshot headless"; }));
	// The headless backend ignores the values passed in: reading them back gives its fixed
	// constants, with the last flag false.
	ctx().setShadowConstants({0, 2, 1, true});
	EXPECT_EQ(ctx().getShadowConstants(), (lighting_constants{1, 5, 3, false}));
}

TEST_F(NullContextTest, FramesAdvanceSwapAndForgetThePipeline)
{
	// The raw pointer belongs to the test, which deletes it once the frame checks are done.
	auto *pso = ctx().build_pipeline(nullptr, OpaqueRectPipeline::create_info());
	ctx().bind_pipeline(pso, false);
	constant_buffer_type<SHADER_RECT> block{};
	ctx().set_constants(&block, sizeof(block));
	EXPECT_FALSE(log.contains("current_program == NULL"));
	ctx().endRenderPass();
	// The count is 1 only after the first frame has ended, whereas the OpenGL backend already
	// reports 1 at start-up.
	EXPECT_EQ(ctx().current_FrameNum(), 1u);
	EXPECT_EQ(factory.record->swaps, 1);
	// Ending the frame dropped the bound pipeline, so the same call that was accepted before is
	// now reported. Pipelines have to be bound again in each frame.
	ctx().set_constants(&block, sizeof(block));
	EXPECT_TRUE(log.contains("current_program == NULL"));
	delete pso;

	WrappingNullContext wrapping;
	// One more frame would overflow the counter to 0, but 1 is expected, so 0 is not reported
	// after a wrap.
	wrapping.setFrame(std::numeric_limits<uint64_t>::max());
	wrapping.endRenderPass();
	EXPECT_EQ(wrapping.current_FrameNum(), 1u);
}

TEST_F(NullContextTest, UploadChecks)
{
	// A mip count of 0 is accepted silently for a plain texture, while the array created further
	// down logs it.
	std::unique_ptr<texture> tex(ctx().create_texture(0, 4, 4, pixel_format::RGBA8_UNORM, "t"));
	EXPECT_FALSE(log.contains("mipmap_count"));
	iV_Image rgb = solidImage(8, 8, 3);
	EXPECT_FALSE(tex->upload(0, rgb));
	EXPECT_TRUE(log.contains("Uploading image to texture with different format"));
	RawImage empty;
	empty.bytes = {1, 2, 3, 4};
	// A size of 0 with data present is only reported, and the upload still counts as done.
	EXPECT_TRUE(tex->upload(0, empty));
	EXPECT_TRUE(log.contains("width or height of 0"));
	RawImage none;
	none.w = none.h = 1;
	// The reverse case, one pixel without bytes, makes data() return null and is refused.
	EXPECT_FALSE(tex->upload(0, none));
	// The message is matched in two pieces because the text between them is not checked here.
	EXPECT_TRUE(log.contains("[upload:"));
	EXPECT_TRUE(log.contains("] Attempt to upload image without data"));
	std::unique_ptr<texture_array> array(ctx().create_texture_array(0, 2, 4, 4, pixel_format::R8_UNORM, "a"));
	EXPECT_NE(array, nullptr);
	EXPECT_TRUE(log.contains("mipmap_count must be > 0"));
	EXPECT_FALSE(array->upload_layer(0, 0, none));
	EXPECT_TRUE(log.contains("[upload_layer:"));

	std::unique_ptr<buffer> vertices(
	    ctx().create_buffer_object(buffer::usage::vertex_buffer, context::buffer_storage_hint::fill_once, "v"));
	EXPECT_EQ(vertices->current_buffer_size(), 0u);
	char bytes[16] = {};
	vertices->upload(16, bytes);
	EXPECT_EQ(vertices->current_buffer_size(), 16u);
	// Offset 16 equals the length, so it is already past the end, and 16 + 4 = 20 also overruns
	// it. Both messages are expected.
	vertices->update(16, 4, bytes);
	EXPECT_TRUE(log.contains("Starting offset (16) is past end of buffer (length: 16)"));
	EXPECT_TRUE(log.contains("Attempt to write past end of buffer"));
	// The zero-byte update is looked for with the warning category switched on.
	debugPartEnabled[LOG_WARNING] = true;
	vertices->update(0, 0, bytes);
	EXPECT_TRUE(log.contains("Attempt to update buffer with 0 bytes of new data"));
}

TEST_F(NullContextTest, BindingContracts)
{
	std::unique_ptr<buffer> indices(
	    ctx().create_buffer_object(buffer::usage::index_buffer, context::buffer_storage_hint::fill_once, "i"));
	// This has to run before any pipeline is bound, because it checks the report for binding
	// without one.
	ctx().bind_index_buffer(*indices, index_type::index16);
	EXPECT_TRUE(log.contains("current_program == NULL"));
	auto *pso = ctx().build_pipeline(nullptr, RectPipeline::create_info());
	ctx().bind_pipeline(pso, true);
	// An index buffer is passed on purpose where a vertex buffer is required.
	ctx().bind_vertex_buffers(0, {{indices.get(), 0}});
	EXPECT_TRUE(log.contains("bind_vertex_buffers called with non-vertex-buffer"));
	// RectPipeline describes one texture, so a list of two is too long even though both entries
	// are null.
	ctx().bind_textures(RectPipeline::create_info().texture_desc, {nullptr, nullptr});
	EXPECT_TRUE(log.contains("Received more textures than expected"));
	ctx().bind_streamed_vertex_buffers(nullptr, 0);
	EXPECT_TRUE(log.contains("bind_streamed_vertex_buffers called with size 0"));
	delete pso;
}

TEST_F(NullContextTest, SwapIntervalCallsBackOnlyWhenAccepted)
{
	int called = 0;
	EXPECT_TRUE(ctx().setSwapInterval(swap::sync_off, [&] { ++called; }));
	// The callback has already run when setSwapInterval returns.
	EXPECT_EQ(called, 1);
	EXPECT_EQ(ctx().getSwapInterval(), swap::sync_off);
	factory.record->acceptSwapInterval = false;
	// On refusal the call returns false and skips the callback, so the counter stays at 1.
	EXPECT_FALSE(ctx().setSwapInterval(swap::sync_adaptive, [&] { ++called; }));
	EXPECT_EQ(called, 1);
}

TEST(GfxPipelineDescriptions, CreateInfoCarriesTheDescription)
{
	// create_info turns the template arguments into a run-time description, so each check here
	// matches one argument of the alias.
	const pipeline_create_info rect = RectPipeline::create_info();
	EXPECT_EQ(rect.shader, SHADER_RECT);
	EXPECT_EQ(rect.state.blend_state, REND_MODE::blend_alpha);
	EXPECT_EQ(rect.primitive, primitive_type::triangle_chain);
	ASSERT_EQ(rect.uniform_blocks.size(), 1u);
	// A uniform block is identified by its C++ type, not by a name or number.
	EXPECT_EQ(rect.uniform_blocks[0], std::type_index(typeid(constant_buffer_type<SHADER_RECT>)));
	ASSERT_EQ(rect.attribute_descriptions.size(), 1u);
	EXPECT_EQ(rect.attribute_descriptions[0].stride, 8u);
	ASSERT_EQ(rect.texture_desc.size(), 1u);
	EXPECT_EQ(rect.texture_desc[0].sampler, sampler_type::linear_clamp);
	EXPECT_TRUE(OpaqueRectPipeline::create_info().texture_desc.empty());
}

TEST_F(NullContextTest, EachDescriptionIsBuiltOnceAndUsed)
{
	// Same shader mode, other rasterizer state: two pipelines, each built on first use.
	RectPipeline::instance().use();
	// Used last, so this is the pipeline bound for the constants and the draw below.
	OpaqueRectPipeline::instance().use();
	// The two instances have unrelated types, so their addresses can be compared only as void
	// pointers.
	EXPECT_NE(&RectPipeline::instance(), static_cast<void *>(&OpaqueRectPipeline::instance()));
	EXPECT_TRUE(RectPipeline::instance().built());
	constant_buffer_type<SHADER_RECT> block{};
	OpaqueRectPipeline::instance().set_constants(block);
	OpaqueRectPipeline::instance().draw(0, 4);
	EXPECT_FALSE(log.contains("current_program == NULL"));
}
