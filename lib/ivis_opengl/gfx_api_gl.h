// The OpenGL and OpenGL ES renderer context (private to the backend's files). Sections:
//   gfx_api_gl_state.cpp     state, capability flags, driver strings and GL error checks
//   gfx_api_gl_resources.cpp textures, texture arrays and buffers
//   gfx_api_gl_queries.cpp   limits, memory estimate, debug markers, GPU timing, shader language level
//   gl_program_table.cpp     the shader program of every shader mode
//   gfx_api_gl_shadersrc.cpp GLSL reading, includes, renaming and patched defines
//   gfx_api_gl_uniforms.cpp  uniform block uploads
//   gfx_api_gl_pipeline.cpp  shader programs and their fixed-function state
//   gfx_api_gl_draw.cpp      resource creation, binding and drawing
//   gfx_api_gl_passes.cpp    depth passes, the scene pass, presentation, screenshots
//   gfx_api_gl_init.cpp      start-up, capabilities, default textures, shutdown
#pragma once

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/gfx_api_pipeline.h"

#include <glad/gl.h>

#include <atomic>
#include <regex>
#include <unordered_set>

namespace gfx_api
{
class gl_context;

// ---- State helpers (gfx_api_gl_state.cpp)
std::vector<std::string> getGLExtensions();
bool checkGLErrorsAt(int line, const char *function);
// Expands where it is used, so the line and function reported are the caller's; the qualified name
// lets it be used outside the namespace as well.
#define checkGLErrors() gfx_api::checkGLErrorsAt(__LINE__, __func__)
// Drains and logs pending GL errors without a result.
void drainGLErrors(bool log, int line, const char *function);
std::string vxSafeGlGetString(GLenum name);
void vx_GetGLIntegerv(GLenum name, GLint *value);
GLenum to_gl_internalformat(pixel_format format, bool gles);
GLenum to_gl_format(pixel_format format, bool gles);
// One flag for the process rather than per context, atomic so that one thread can set it while
// another reads it without a lock.
extern std::atomic<bool> glOutOfMemoryDetected;

// ---- Shader language level and timer queries (gfx_api_gl_queries.cpp)
void glMakePerfQueries();
// The instanced draw entry points chosen at start-up (all three, or none).
void glSelectInstancedEntryPoints(PFNGLDRAWARRAYSINSTANCEDPROC drawArrays, PFNGLDRAWELEMENTSINSTANCEDPROC drawElements,
                                  PFNGLVERTEXATTRIBDIVISORPROC divisor);
void glDeletePerfQueries();
int getMaximumShaderVersionForCurrentGLContext(int minSupportedShaderVersion, int maxSupportedShaderVersion);
int getMaximumShaderVersionForCurrentGLESContext(int minSupportedShaderVersion, int maxSupportedShaderVersion);

// ---- The program table (gl_program_table.cpp)
struct gl_program_description
{
	std::string friendlyName;
	std::string vertexPath;
	std::string fragmentPath;
	// The order matters: renameDuplicateFragmentUniforms takes such a list and answers by
	// position, so its result lines up with these names.
	std::vector<std::string> uniformNames;
	std::vector<std::tuple<std::string, int>> samplersToBind;
};
// The row of a shader mode; throws std::out_of_range for a mode without one.
const gl_program_description &glProgramForShaderMode(SHADER_MODE mode);

// ---- GLSL preparation (gfx_api_gl_shadersrc.cpp)
bool replaceAllMatches(std::string &text, const std::regex &pattern, const std::string &replacement);
std::unordered_set<std::string> getUniformNamesFromSource(const char *shaderContents);
void patchFragmentShaderTextureLodBias(std::string &fragmentShaderContents, float mipLodBias);
// Renames the fragment copies of uniforms the vertex text declares too; returns the new name per position.
std::vector<std::string> renameDuplicateFragmentUniforms(const std::string &vertexText, std::string &fragmentText,
                                                         const std::vector<std::string> &uniformNames);
// Writes the lighting constants into the placeholder defines; reports which groups were present.
void patchFragmentShaderDefines(std::string &fragmentText, const lighting_constants &constants, bool &usesShadowDefines,
                                bool &usesPointLightDefines);
// The version (and, for ES fragments, precision) headers handed to the compiler before each shader.
std::pair<std::string, std::string> shaderHeadersForContext(bool gles);

// ---- Resources (gfx_api_gl_resources.cpp)
struct gl_texture final : public texture
{
	GLuint textureName = 0;
	size_t mip_count = 0;
	pixel_format internal_format = pixel_format::invalid;
	bool gles = false;
	size_t width = 0, height = 0;
	std::string debugName;

	gl_texture();
	~gl_texture() override;
	void bind() override;
	bool isArray() const override { return false; }
	void flush() override {}
	size_t backend_internal_value() const override { return 0; }
	bool upload(const size_t &mip_level, const iV_BaseImage &image) override;
	bool upload_sub(const size_t &mip_level, const size_t &offset_x, const size_t &offset_y,
	                const iV_Image &image) override;
	unsigned id() override { return textureName; }
	std::pair<size_t, size_t> get_dimensions() const override { return {width, height}; }

private:
	bool upload_internal(size_t mip_level, size_t offset_x, size_t offset_y, const iV_BaseImage &image);
};

// System-memory copy of one mip level with its layers in one block. memorySizePerLayer is the
// stride: at 64 bytes per layer, layer 2 starts at byte 128, and three layers need 192 bytes.
struct StagedMipLevel
{
	std::vector<uint8_t> data;
	size_t width = 0, height = 0;
	size_t memorySizePerLayer = 0;
};

struct TextureArrayStaging
{
	size_t mip_levels = 0, layer_count = 0, width = 0, height = 0;
	pixel_format internal_format = pixel_format::invalid;
	std::map<size_t, StagedMipLevel> levels;
	void copy_data_to_buffer(size_t mip_level, size_t layer, const uint8_t *data, size_t size);
};

struct gl_texture_array final : public texture_array
{
	GLuint textureName = 0;
	size_t mip_count = 0;
	size_t layer_count = 0;
	pixel_format internal_format = pixel_format::invalid;
	bool gles = false;
	std::string debugName;
	// Null until allocated, and separate from the GL texture's own fields so that the
	// system-memory copy can be released while the texture lives on.
	std::unique_ptr<TextureArrayStaging> staging;

	~gl_texture_array() override;
	void bind() override;
	bool isArray() const override { return true; }
	void flush() override;
	size_t backend_internal_value() const override { return 0; }
	bool upload_layer(const size_t &layer, const size_t &mip_level, const iV_BaseImage &image) override;
	unsigned id() override { return textureName; }
};

// Derives from abstract_texture rather than texture, so it offers no upload: its pixels come from
// rendering.
struct gl_gpurendered_texture final : public abstract_texture
{
	GLuint textureName = 0;
	bool gles = false;
	// Set at run time because one type serves both create_gpurendered_texture and
	// create_gpurendered_texture_array. It has to agree with the target the texture was first
	// bound to, since GL rejects binding a name to a different target later.
	bool isArrayTexture = false;
	std::string debugName;

	~gl_gpurendered_texture() override;
	void bind() override;
	bool isArray() const override { return isArrayTexture; }
	void flush() override {}
	size_t backend_internal_value() const override { return 0; }
};

struct gl_buffer final : public buffer
{
	GLuint bufferName = 0;
	size_t buffer_size = 0;
	uint64_t lastUploadedFrameNum = 0;

	gl_buffer(usage u, context::buffer_storage_hint hint);
	~gl_buffer() override;
	void upload(const size_t &size, const void *data) override;
	void update(const size_t &start, const size_t &size, const void *data, update_flag flag) override;
	size_t current_buffer_size() override { return buffer_size; }
	void bind() override;
};

// Every gl_texture alive, reported at shutdown when some were never deleted.
std::unordered_set<gl_texture *> &debugLiveTextures();

// ---- Pipelines (gfx_api_gl_pipeline.cpp, gfx_api_gl_uniforms.cpp)
using uniform_upload_function = std::function<void(const void *, size_t)>;
struct gl_pipeline_state_object;
// The upload function of one block type for a pipeline; empty (after an assertion) for an unknown type.
uniform_upload_function uniformUploadFunctionFor(gl_pipeline_state_object &pso, const std::type_index &blockType);

// One GL program together with the state set along with it. It owns GL object names, so copying is
// deleted: two copies would delete the same names twice. Its address matters too, since
// uniformUploadFunctionFor receives it by reference and gl_context::current_program points at it;
// the unique_ptr in PipelineEntry keeps that address fixed when the table grows.
struct gl_pipeline_state_object
{
	rasterizer_state_values rasterizer;
	GLuint program = 0;
	GLuint vertexShader = 0;
	GLuint fragmentShader = 0;
	std::vector<vertex_buffer_description_values> vertex_buffer_desc;
	// GL reports -1 for a uniform that is not active in the linked program and ignores an upload
	// to location -1, so an unused uniform can keep its position here.
	std::vector<GLint> locations;
	// A uniform declared in both shader texts has two names once the fragment copy is renamed, so
	// it needs a second location next to the one in locations; a new value has to reach both.
	std::vector<GLint> duplicateFragmentUniformLocations;
	// This flag and the next match the two reference results of patchFragmentShaderDefines and
	// tell which programs go out of date when the lighting constants change.
	bool usesShadowDefines = false;
	bool usesPointLightDefines = false;
	std::vector<uniform_upload_function> uniform_bind_functions;
	bool broken = false;

	gl_pipeline_state_object(gl_context &context, bool fragHighpFloatAvailable, bool fragHighpIntAvailable,
	                         bool patchMipLodBias, const pipeline_create_info &createInfo,
	                         std::optional<float> mipLodBias, const lighting_constants &shadowConstants);
	~gl_pipeline_state_object();
	gl_pipeline_state_object(const gl_pipeline_state_object &) = delete;
	gl_pipeline_state_object &operator=(const gl_pipeline_state_object &) = delete;
	void bind();

	// The registry entry of a named uniform block type: its type and this pipeline's upload function for it.
	template <typename T> std::pair<std::type_index, uniform_upload_function> uniform_setting_func()
	{
		// The type is turned into a run-time key here, which keeps the upload code out of the
		// header. For an unknown type the pair still has its key but an empty function, and
		// calling an empty std::function throws std::bad_function_call.
		return {std::type_index(typeid(T)), uniformUploadFunctionFor(*this, std::type_index(typeid(T)))};
	}
	// The registry entry of the uniform block of one shader mode.
	template <SHADER_MODE shader> std::pair<std::type_index, uniform_upload_function> uniform_binding_entry()
	{
		return uniform_setting_func<constant_buffer_type<shader>>();
	}

	// The ancestor list is passed by value, so each call works on its own copy. If A includes B
	// and then C, C's ancestors can hold A without B, and C may include B again without that
	// looking like a cycle.
	static std::string readShaderBuf(const std::string &name, std::vector<std::string> ancestorIncludePaths);
	static void patchShaderHandleIncludes(std::string &shaderContents, std::vector<std::string> ancestorIncludePaths);

private:
	// The GL order is fixed: compile both shaders, link, then look up uniforms. The headers come
	// separately from the paths because a #version directive has to precede all other shader code.
	void build_program(gl_context &context, bool fragHighpFloatAvailable, bool fragHighpIntAvailable,
	                   bool patchMipLodBias, const std::string &programName, const char *vertexHeader,
	                   const std::string &vertexPath, const char *fragmentHeader, const std::string &fragmentPath,
	                   const std::vector<std::string> &uniformNames,
	                   const std::vector<std::tuple<std::string, int>> &samplersToBind, std::optional<float> mipLodBias,
	                   const lighting_constants &shadowConstants);
	// Needs a linked program, because uniform locations do not exist before linking. It takes both
	// name lists since a renamed fragment copy is looked up under its new name.
	void fetch_uniforms(const std::vector<std::string> &uniformNames,
	                    const std::vector<std::string> &duplicateFragmentUniformNames, const std::string &programName);
	// A glUniform call affects the program in use, so the program must be linked and current
	// before sampler units are set that way.
	void getLocs(const std::vector<std::tuple<std::string, int>> &samplersToBind);
	void labelObject(gl_context &context, GLenum identifier, GLuint name, const std::string &label);
};

struct gl_pipeline_id final : public pipeline_state_object
{
	// Position in gl_context::pipelineTable. Callers hold this id and not the GL program, so an
	// entry's pso can be replaced by a rebuild while the id stays good; erasing or reordering
	// entries would make ids point at the wrong pipeline.
	size_t index = 0;
};

class gl_context final : public context
{
public:
	explicit gl_context(bool debug);
	~gl_context() override;

	// gfx_api_gl_draw.cpp
	texture *create_texture(const size_t &mipmap_count, const size_t &width, const size_t &height,
	                        const pixel_format &internal_format, const std::string &filename) override;
	texture_array *create_texture_array(const size_t &mipmap_count, const size_t &layer_count, const size_t &width,
	                                    const size_t &height, const pixel_format &internal_format,
	                                    const std::string &filename) override;
	buffer *create_buffer_object(const buffer::usage &usage, const buffer_storage_hint &hint,
	                             const std::string &debugName) override;
	gl_gpurendered_texture *create_gpurendered_texture(GLenum internalFormat, GLenum format, GLenum type, size_t width,
	                                                   size_t height, const std::string &name);
	gl_gpurendered_texture *create_gpurendered_texture_array(GLenum internalFormat, GLenum format, GLenum type,
	                                                         size_t width, size_t height, size_t layer_count,
	                                                         const std::string &name);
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
	void draw(const size_t &offset, const size_t &count, const primitive_type &primitive) override;
	void draw_elements(const size_t &offset, const size_t &count, const primitive_type &primitive,
	                   const index_type &index) override;
	// Needs hasInstancedRenderingSupport: the instanced entry points are selected together or not
	// at all, so callers ask supportsInstancedRendering first.
	void draw_instanced(const size_t &offset, const size_t &count, const primitive_type &primitive,
	                    size_t instance_count) override;
	void draw_elements_instanced(const size_t &offset, const size_t &count, const primitive_type &primitive,
	                             const index_type &index, size_t instance_count) override;
	void set_polygon_offset(const float &offset, const float &slope) override;
	void set_depth_range(const float &min, const float &max) override;

	// gfx_api_gl_queries.cpp
	int32_t get_context_value(const context_value property) override;
	uint32_t get_estimated_vram_mb(bool dedicatedOnly) override;
	void debugStringMarker(const char *str) override;
	void debugSceneBegin(const char *descr) override;
	void debugSceneEnd(const char *descr) override;
	bool debugPerfAvailable() override;
	bool debugPerfStart(size_t sample) override;
	void debugPerfStop() override;
	void debugPerfBegin(PERF_POINT pp, const char *descr) override;
	void debugPerfEnd(PERF_POINT pp) override;
	uint64_t debugGetPerfValue(PERF_POINT pp) override;

	// gfx_api_gl_passes.cpp
	size_t numDepthPasses() override { return depthFBO.size(); }
	bool setDepthPassProperties(size_t numDepthPasses, size_t depthBufferResolution) override;
	// idx must be below numDepthPasses(): with three framebuffers, 0 to 2. endCurrentDepthPass
	// takes no index, so one pass has to be ended before the next begins.
	void beginDepthPass(size_t idx) override;
	size_t getDepthPassDimensions(size_t) override { return depthBufferResolution; }
	void endCurrentDepthPass() override;
	abstract_texture *getDepthTexture() override { return depthTexture; }
	void beginSceneRenderPass() override;
	void endSceneRenderPass() override;
	abstract_texture *getSceneTexture() override { return sceneColorTexture; }
	void beginRenderPass() override {}
	void endRenderPass() override;
	bool getScreenshot(std::function<void(std::unique_ptr<iV_Image>)> callback) override;
	void handleWindowSizeChange(uint32_t, uint32_t, uint32_t, uint32_t) override;
	std::pair<uint32_t, uint32_t> getDrawableDimensions() override { return {drawableWidth, drawableHeight}; }
	bool clipSpaceYInverted() override { return false; }
	bool shouldDraw() override { return drawableWidth != 0 && drawableHeight != 0; }
	// Returns a reference to the live counter, so a caller that wants to remember a frame has to
	// copy the value.
	const uint64_t &current_FrameNum() const override { return currentFrameNumber; }
	bool setSwapInterval(swap_interval_mode mode, const std::function<void()> &onSuccess) override;
	swap_interval_mode getSwapInterval() const override;
	size_t maxFramesInFlight() const override { return 2; }

	// gfx_api_gl_state.cpp
	bool textureFormatIsSupported(pixel_format_target target, pixel_format format,
	                              pixel_format_usage::flags usage) override;
	bool supportsMipLodBias() const override;
	bool supports2DTextureArrays() const override { return textureArraysAvailable; }
	bool supportsIntVertexAttributes() const override;
	bool supportsInstancedRendering() override { return hasInstancedRenderingSupport; }
	lighting_constants getShadowConstants() override { return shadowConstants; }

	// gfx_api_gl_init.cpp
	bool _initialize(const backend_Impl_Factory &impl, int32_t antialiasing, swap_interval_mode mode,
	                 std::optional<float> mipLodBias, uint32_t depthMapResolution) override;
	void shutdown() override;
	std::map<std::string, std::string> getBackendGameInfo() override;
	const std::string &getFormattedRendererInfoString() const override { return rendererInfoText; }
	// The constants are written into the shader text before it is compiled, so new values take
	// effect once the pipelines using them are rebuilt.
	bool setShadowConstants(lighting_constants values) override;
	bool debugRecompileAllPipelines() override;

	// State read by the backend's objects (declaration order of the backend's state).
	std::unique_ptr<backend_OpenGL_Impl> backend_impl;
	// Borrowed from an entry of pipelineTable. Replacing that entry's pso leaves this pointer
	// dangling, so it has to be cleared or rebound then.
	gl_pipeline_state_object *current_program = nullptr;
	GLuint streamedVertexBuffer = 0;
	size_t streamedVertexBufferSize = 0;
	bool khrDebugAvailable = false;
	std::optional<float> mipLodBias;
	lighting_constants shadowConstants;
	bool contextIsGLES = false;
	bool fragHighpFloatAvailable = true;
	bool fragHighpIntAvailable = true;
	uint32_t drawableWidth = 0, drawableHeight = 0;
	// Mirror of which attribute arrays GL has enabled, by location. Changes have to go through
	// enableVertexAttribArray and disableVertexAttribArray, or the mirror and GL disagree and a
	// later disable can miss a location.
	std::vector<bool> enabledVertexAttribIndexes;
	uint64_t currentFrameNumber = 0;
	std::string rendererInfoText;
	std::vector<uint32_t> textureFormatsSupport[2];
	bool textureArraysAvailable = false;
	bool hasInstancedRenderingSupport = false;
	bool borderClampAvailable = false;
	GLint maxArrayTextureLayers = 0;
	float maxTextureAnisotropy = 0.f;
	// A core profile context rejects attribute setup and draws without a bound vertex array
	// object, so at least one is needed.
	GLuint defaultVAO = 0;
	// Keeps the create info beside the program, since rebuilding needs the same description again;
	// the info outlives a pso that is replaced.
	struct PipelineEntry
	{
		pipeline_create_info info;
		std::unique_ptr<gl_pipeline_state_object> pso;
	};
	// Declared after backend_impl, so it is destroyed before it: members go in reverse order, and
	// deleting GL programs needs a context that still exists.
	std::vector<PipelineEntry> pipelineTable;
	gl_texture *defaultTexture = nullptr;
	gl_texture_array *defaultTextureArray = nullptr;
	gl_gpurendered_texture *defaultDepthMap = nullptr;

	// Depth and scene passes (gfx_api_gl_passes.cpp).
	gl_gpurendered_texture *depthTexture = nullptr;
	// Holds one framebuffer per depth pass; its size is what numDepthPasses() reports, so that is
	// 0 until the framebuffers exist, whatever requestedDepthPasses says.
	std::vector<GLuint> depthFBO;
	// Side length in texels of a square map. Cost grows with the square: 4096 gives 16,777,216
	// texels per pass, 2048 a quarter of that.
	uint64_t depthBufferResolution = 4096;
	uint64_t requestedDepthPasses = 3;
	uint32_t sceneWidth = 0, sceneHeight = 0;
	GLenum msaaColorInternalFormat = GL_RGBA8;
	GLenum msaaColorBaseFormat = GL_RGBA;
	GLint maxMsaaSamples = 0;
	// Must not exceed maxMsaaSamples when storage is created, as GL rejects a larger sample count;
	// 0 asks for no multisampling.
	GLint requestedMsaaSamples = 0;
	gl_gpurendered_texture *sceneColorTexture = nullptr;
	std::vector<GLuint> sceneFramebuffers;
	// A multisampled renderbuffer cannot be sampled in a shader, so its pixels have to be resolved
	// into a texture such as sceneColorTexture first.
	std::vector<GLuint> sceneResolveFramebuffers;
	GLuint sceneMsaaColorRenderbuffer = 0;
	GLuint sceneDepthStencilRenderbuffer = 0;
	uint64_t sceneFramebufferIndex = 0;

	bool debugContext = false;

	bool initDepthPasses(size_t resolution);
	bool createSceneRenderpass();
	// Counterpart of createSceneRenderpass; attachments are allocated for one size, so a new scene
	// size means deleting and creating again.
	void deleteSceneRenderpass();
	// Texture parameters apply to the texture bound to target on the active unit, so the texture
	// has to be bound first.
	void applySampler(GLenum target, const texture_input &description);

private:
	bool initGLContext();
	void initPixelFormatsSupport();
	bool createDefaultTextures();
	bool isBlocklistedGraphicsDriver() const;
	bool enableDebugMessageCallbacks();
	std::string calculateFormattedRendererInfoString() const;
	uint32_t getSuggestedDefaultDepthBufferResolution() const;
	void chooseInstancedEntryPoints();
	void enableVertexAttribArray(GLuint location);
	void disableVertexAttribArray(GLuint location);
	// With onlyLightingDependent set, pipelines whose programs contain no lighting defines can be
	// left alone, which is what usesShadowDefines and usesPointLightDefines record.
	void rebuildPipelines(bool onlyLightingDependent);
};
} // namespace gfx_api
