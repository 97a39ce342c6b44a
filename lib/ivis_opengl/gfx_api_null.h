// The headless renderer: resources that check their uploads and keep no data, draws that do nothing,
// fixed answers to every query, and frames paced by the platform's headless object.
#pragma once

#include "lib/ivis_opengl/gfx_api.h"

namespace gfx_api
{
// Implements the rendering context for runs without a display. Most operations are answered here
// with empty bodies or constants; creation, binding checks, frame advance and swap control are the
// parts with real work behind them. _initialize must succeed before swap control has a platform
// object to talk to. After that each frame goes through bind_pipeline, the other binds and
// endRenderPass, which share current_program and frameCounter.
class null_context : public context
{
public:
	null_context();
	~null_context() override;

	texture *create_texture(const size_t &mipmap_count, const size_t &width, const size_t &height,
	                        const pixel_format &internal_format, const std::string &filename) override;
	texture_array *create_texture_array(const size_t &mipmap_count, const size_t &layer_count, const size_t &width,
	                                    const size_t &height, const pixel_format &internal_format,
	                                    const std::string &filename) override;
	buffer *create_buffer_object(const buffer::usage &usage, const buffer_storage_hint &hint,
	                             const std::string &debugName) override;
	pipeline_state_object *build_pipeline(pipeline_state_object *existing, const pipeline_create_info &info) override;
	void bind_pipeline(pipeline_state_object *pso, bool notextures) override;
	void bind_index_buffer(buffer &buf, const index_type &type) override;
	void unbind_index_buffer(buffer &buf) override;
	void bind_vertex_buffers(const size_t &first,
	                         const std::vector<std::tuple<buffer *, size_t>> &buffers_and_offsets) override;
	void unbind_vertex_buffers(const size_t &first,
	                           const std::vector<std::tuple<buffer *, size_t>> &buffers_and_offsets) override;
	void disable_all_vertex_buffers() override;
	void bind_streamed_vertex_buffers(const void *data, const size_t size) override;
	void bind_textures(const std::vector<texture_input> &texture_descriptions,
	                   const std::vector<abstract_texture *> &textures) override;
	void set_constants(const void *data, const size_t &size) override;
	void set_uniforms(const size_t &first, const std::vector<std::tuple<const void *, size_t>> &blocks) override;
	// Draws need no bound pipeline and check nothing, unlike the bind calls.
	void draw(const size_t &, const size_t &, const primitive_type &) override {}
	void draw_elements(const size_t &, const size_t &, const primitive_type &, const index_type &) override {}
	void set_polygon_offset(const float &, const float &) override {}
	void set_depth_range(const float &, const float &) override {}
	int32_t get_context_value(const context_value property) override;
	uint32_t get_estimated_vram_mb(bool) override { return 0; }
	// With zero passes, a loop over the depth passes has no iterations; the dimensions and depth
	// texture below are correspondingly 0 and null.
	size_t numDepthPasses() override { return 0; }
	bool setDepthPassProperties(size_t, size_t) override { return false; }
	void beginDepthPass(size_t) override {}
	size_t getDepthPassDimensions(size_t) override { return 0; }
	void endCurrentDepthPass() override {}
	abstract_texture *getDepthTexture() override { return nullptr; }
	void beginSceneRenderPass() override {}
	void endSceneRenderPass() override {}
	// Callers must be ready for null here, as with getDepthTexture.
	abstract_texture *getSceneTexture() override { return nullptr; }
	void beginRenderPass() override {}
	void endRenderPass() override;
	void debugStringMarker(const char *) override {}
	void debugSceneBegin(const char *) override {}
	void debugSceneEnd(const char *) override {}
	bool debugPerfAvailable() override { return false; }
	// Profiling reports itself unavailable and refuses to start, so the perf values stay 0.
	bool debugPerfStart(size_t) override { return false; }
	void debugPerfStop() override {}
	void debugPerfBegin(PERF_POINT, const char *) override {}
	void debugPerfEnd(PERF_POINT) override {}
	uint64_t debugGetPerfValue(PERF_POINT) override { return 0; }
	std::map<std::string, std::string> getBackendGameInfo() override;
	// The reference is to a member and lasts as long as the context.
	const std::string &getFormattedRendererInfoString() const override { return rendererInfoText; }
	// False means no screenshot will arrive: the callback is dropped without being called.
	bool getScreenshot(std::function<void(std::unique_ptr<iV_Image>)>) override { return false; }
	void handleWindowSizeChange(uint32_t, uint32_t, uint32_t, uint32_t) override {}
	// Both dimensions are 0 whatever size was passed to handleWindowSizeChange, so code dividing
	// by them needs its own guard.
	std::pair<uint32_t, uint32_t> getDrawableDimensions() override { return {0, 0}; }
	bool clipSpaceYInverted() override { return false; }
	// Tells callers that drawing can be skipped altogether.
	bool shouldDraw() override { return false; }
	void shutdown() override {}
	// Returns a reference to the live counter, so its value changes at endRenderPass. Code that
	// wants to remember a frame must copy the number, as null_buffer does.
	const uint64_t &current_FrameNum() const override { return frameCounter; }
	bool setSwapInterval(swap_interval_mode mode, const std::function<void()> &onSuccess) override;
	swap_interval_mode getSwapInterval() const override;
	// Every format counts as supported for every target and usage. With this context and
	// compression enabled, initBestRealTimeCompressionFormats therefore settles on BC3 for RGBA
	// and BC1 for RGB in both rows.
	bool textureFormatIsSupported(pixel_format_target, pixel_format, pixel_format_usage::flags) override
	{
		return true;
	}
	bool supportsMipLodBias() const override { return true; }
	bool supports2DTextureArrays() const override { return true; }
	bool supportsIntVertexAttributes() const override { return true; }
	size_t maxFramesInFlight() const override { return 1; }
	// Gives default values each time: setShadowConstants reports success but stores nothing, so a
	// value set there is not read back.
	lighting_constants getShadowConstants() override { return lighting_constants{}; }
	bool setShadowConstants(lighting_constants) override { return true; }
	// Instancing is declined, unlike the texture array and integer attribute features above, and
	// the instanced draws below are empty.
	bool supportsInstancedRendering() override { return false; }
	void draw_instanced(const size_t &, const size_t &, const primitive_type &, size_t) override {}
	void draw_elements_instanced(const size_t &, const size_t &, const primitive_type &, const index_type &,
	                             size_t) override
	{
	}
	bool debugRecompileAllPipelines() override { return true; }
	bool _initialize(const backend_Impl_Factory &impl, int32_t antialiasing, swap_interval_mode mode,
	                 std::optional<float> mipLodBias, uint32_t depthMapResolution) override;

protected:
	// Advances the frame number, skipping 0 after it wraps.
	void advanceFrame();

	// Owned here and null until _initialize gets an object from the factory; the swap functions
	// and endRenderPass test it before use.
	std::unique_ptr<backend_Null_Impl> backend_impl;
	// Not owned. It is null between frames and until the first bind_pipeline.
	pipeline_state_object *current_program = nullptr;
	std::string rendererInfoText = "Null backend (Headless mode)";
	// Changed only by advanceFrame and exposed by reference through current_FrameNum.
	uint64_t frameCounter = 0;
};
} // namespace gfx_api
