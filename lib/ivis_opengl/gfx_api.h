// The backend-neutral renderer: the one context, its resources, the shared enumerations and the
// window-system hooks a backend is started on.
// Design principles:
// - drawing code talks to the GPU only through `gfx_api::context` and the resources it creates;
// - the renderer never touches the window system: the platform layer hands it a factory whose
//   objects (null, OpenGL, Vulkan) carry every window-system call a backend needs;
// - contract violations are assertions that log and skip the call, never crashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

#include <vulkan/vulkan_core.h>

#include "lib/ivis_opengl/perfpoint.h"

// Drawing code and backends meet in these declarations. Start-up hands a factory of window-system
// objects to context::initialize, and drawing code then fetches the context with context::get. It
// has the context create textures and buffers and build pipelines from a pipeline_create_info,
// binds them, sets constants and draws. Those resources come back as plain pointers that the
// caller has to delete. The enumerations name formats, states and vertex layouts without using the
// terms of one graphics API.
class iV_BaseImage;
class iV_Image;

// Blending of a pipeline.
enum class REND_MODE : uint32_t
{
	blend_alpha = 0,
	blend_add = 1,
	blend_none = 2,
	blend_multiply = 3,
	blend_premultiplied_alpha = 4,
	blend_premultiplied_text = 5,
};

// Testing and writing are separate choices, and each pairing has its value. In OpenGL, switching
// the depth test off also stops depth writes, so writing without a test there takes an enabled
// test that always passes.
enum class DEPTH_MODE : uint32_t
{
	depth_test_write = 0,
	depth_test_nowrite = 1,
	depth_notest_write = 2,
	depth_notest_nowrite = 3,
};

// The shader program of a pipeline; the numbers are shared with every backend's shader table.
enum SHADER_MODE : uint32_t
{
	SHADER_NONE = 0,
	SHADER_COMPONENT = 1,
	SHADER_COMPONENT_INSTANCED = 2,
	SHADER_COMPONENT_DEPTH_INSTANCED = 3,
	SHADER_NOLIGHT = 4,
	SHADER_NOLIGHT_INSTANCED = 5,
	SHADER_TERRAIN_DEPTH = 6,
	SHADER_TERRAIN_DEPTHMAP = 7,
	SHADER_WATER = 8,
	SHADER_RECT = 9,
	SHADER_RECT_INSTANCED = 10,
	SHADER_TEXRECT = 11,
	SHADER_GFX_COLOUR = 12,
	SHADER_GFX_TEXT = 13,
	SHADER_SKYBOX = 14,
	SHADER_GENERIC_COLOR = 15,
	SHADER_LINE = 16,
	SHADER_TEXT = 17,
	SHADER_TERRAIN_COMBINED_CLASSIC = 18,
	SHADER_TERRAIN_COMBINED_MEDIUM = 19,
	SHADER_TERRAIN_COMBINED_HIGH = 20,
	SHADER_WATER_CLASSIC = 21,
	SHADER_WATER_HIGH = 22,
	SHADER_WORLD_TO_SCREEN = 23,
	SHADER_DEBUG_TEXTURE2D_QUAD = 24,
	SHADER_DEBUG_TEXTURE2DARRAY_QUAD = 25,
};

namespace gfx_api
{
enum class backend_type : uint32_t
{
	backend_headless = 0,
	backend_gl = 1,
	backend_vk = 2,
};
// "Null backend", "GL backend", "Vulkan backend"; empty for any other value.
const char *backend_type_display_name(backend_type type);

// The values are indices into the format table in gfx_api.cpp, and 1 to 5 are the formats stored
// pixel by pixel. Reordering them would give formats the wrong name and size.
enum class pixel_format : uint32_t
{
	invalid = 0,
	RGBA8_UNORM = 1,
	BGRA8_UNORM = 2,
	RGB8_UNORM = 3,
	RG8_UNORM = 4,
	R8_UNORM = 5,
	RGB_BC1_UNORM = 6,
	RGBA_BC2_UNORM = 7,
	RGBA_BC3_UNORM = 8,
	R_BC4_UNORM = 9,
	RG_BC5_UNORM = 10,
	RGBA_BPTC_UNORM = 11,
	RGB8_ETC1 = 12,
	RGB8_ETC2 = 13,
	RGBA8_ETC2_EAC = 14,
	R11_EAC = 15,
	RG11_EAC = 16,
	ASTC_4x4_UNORM = 17,
};
// The highest valid value, not the number of values: an array indexed by pixel_format needs one
// entry more, 18 with invalid included.
constexpr size_t MAX_PIXEL_FORMAT = 17;

// The name of a format; logs and gives "" for an unknown one.
const char *format_to_str(pixel_format format);
// Bytes of one image of that size (block formats count partial 4x4 blocks whole); 0 for an unknown format.
size_t format_memory_size(pixel_format format, size_t width, size_t height);
// Also false for invalid and for values out of range, so false alone does not prove a block
// format.
bool is_uncompressed_format(pixel_format format);

enum class pixel_format_target : uint32_t
{
	texture_2d = 0,
	texture_2d_array = 1,
	depth_map = 2,
};

// The values are separate bits, so a sampled depth attachment is 1 | 4 = 5. Joining two flags
// yields an integer, which has to be cast back to flags before it is passed on.
struct pixel_format_usage
{
	enum flags : uint32_t
	{
		none = 0,
		sampled_image = 1,
		storage_image = 2,
		depth_stencil_attachment = 4,
	};
};

// What the picture is for decides its mip levels: calcMipmapCount gives interface_image a single
// level and every other kind a full chain.
enum class texture_type : uint32_t
{
	interface_image = 0,
	world_colour = 1,
	mask_from_alpha = 2,
	normals = 3,
	specular = 4,
	heights = 5,
};

enum class primitive_type : uint32_t
{
	line_list = 0,
	line_chain = 1,
	triangle_list = 2,
	triangle_chain = 3,
};

// With 16-bit indices a draw can name vertices 0 to 65535 at most; larger meshes need index32.
enum class index_type : uint32_t
{
	index16 = 0,
	index32 = 1,
};

struct lighting_constants
{
	int32_t shadowMode = 1;
	int32_t shadowFilterSize = 5;
	int32_t shadowCascadesCount = 3;
	bool pointLightsEnabled = false;

	// Compares all members, and a member added later joins the comparison by itself.
	bool operator==(const lighting_constants &) const = default;
};

// ---- Pipeline descriptions: the run-time form (compile-time helpers in gfx_api_pipeline.h).

enum class polygon_offset : uint8_t
{
	offset_off = 0,
	offset_on = 1,
};

enum class stencil_mode : uint32_t
{
	stencil_volume_count = 0,
	stencil_draw_where_set = 1,
	stencil_off = 2,
};

enum class cull_mode : uint32_t
{
	cull_gl_front = 0,
	cull_gl_back = 1,
	cull_shadow_back = 2,
	cull_off = 3,
};

enum class sampler_type : uint32_t
{
	linear_clamp = 0,
	linear_repeat = 1,
	linear_border = 2,
	trilinear_clamp = 3,
	nearest_clamp = 4,
	nearest_border = 5,
	trilinear_repeat = 6,
};

// Matters to the border samplers, which return this colour for lookups outside the texture;
// clamping and repeating samplers find a texel inside it instead.
enum class border_color : uint32_t
{
	border_unset = 0,
	border_clear_black = 1,
	border_solid_black = 2,
	border_solid_white = 3,
};

// Per-instance data moves on once for each instance, while per-vertex data starts again. The
// batched rectangles pair one set of four corners with one record per rectangle this way.
enum class vertex_attribute_input_rate : uint32_t
{
	per_vertex = 0,
	per_instance = 1,
};

enum class vertex_attribute_type : uint32_t
{
	floats2 = 0,
	floats3 = 1,
	floats4 = 2,
	// Normalised bytes reach the shader as fractions, 255 as 1.0, whereas the integer form keeps
	// the numbers 0 to 255.
	bytes4_normalised = 3,
	bytes4_integer = 4,
	int32_single = 5,
};

// The defaults suit plain opaque drawing: no blending, no depth test or write, no stencil and no
// culling. A pipeline has to state only what differs.
struct rasterizer_state_values
{
	REND_MODE blend_state = REND_MODE::blend_none;
	DEPTH_MODE depth_mode = DEPTH_MODE::depth_notest_nowrite;
	uint8_t output_mask = 255;
	polygon_offset offset = polygon_offset::offset_off;
	stencil_mode stencil = stencil_mode::stencil_off;
	cull_mode cull = cull_mode::cull_off;
};

struct vertex_attribute_description_values
{
	size_t id = 0;
	vertex_attribute_type type = vertex_attribute_type::floats2;
	size_t offset = 0;
};

struct vertex_buffer_description_values
{
	size_t stride = 0;
	vertex_attribute_input_rate rate = vertex_attribute_input_rate::per_vertex;
	std::vector<vertex_attribute_description_values> attributes;
};

struct texture_input
{
	size_t id = 0;
	sampler_type sampler = sampler_type::linear_clamp;
	pixel_format_target target = pixel_format_target::texture_2d;
	border_color border = border_color::border_unset;
};

// Holds its lists by value, so a description can be stored and used again after the code that
// filled it has returned.
struct pipeline_create_info
{
	rasterizer_state_values state;
	SHADER_MODE shader = SHADER_NONE;
	primitive_type primitive = primitive_type::triangle_list;
	// Identifies the types of the constant blocks and holds none of their data. A type_index has
	// meaning only within the running process, so it cannot be saved and compared in a later run.
	std::vector<std::type_index> uniform_blocks;
	std::vector<texture_input> texture_desc;
	std::vector<vertex_buffer_description_values> attribute_descriptions;
};

// ---- Resources: created by the context, owned and deleted by the caller.

class abstract_texture
{
public:
	virtual void bind() = 0;
	virtual bool isArray() const = 0;
	virtual void flush() = 0;
	virtual size_t backend_internal_value() const = 0;
	// Has to be virtual because the context hands out base-class pointers, and deleting one must
	// run the backend's own destructor.
	virtual ~abstract_texture() = default;
};

class texture : public abstract_texture
{
public:
	// The result reports whether the upload worked; an ignored false leaves the caller drawing
	// with a level that was not filled.
	virtual bool upload(const size_t &mip_level, const iV_BaseImage &image) = 0;
	virtual bool upload_sub(const size_t &mip_level, const size_t &offset_x, const size_t &offset_y,
	                        const iV_Image &image) = 0;
	virtual unsigned id() = 0;
	virtual std::pair<size_t, size_t> get_dimensions() const = 0;
};

class texture_array : public abstract_texture
{
public:
	virtual bool upload_layer(const size_t &layer, const size_t &mip_level, const iV_BaseImage &image) = 0;
	virtual unsigned id() = 0;
};

// Created without contents. A caller fills it with upload, as the batched rectangles do before
// each bind of a freshly chosen buffer, and can then replace parts of it with update.
class buffer
{
public:
	enum class usage : uint32_t
	{
		vertex_buffer = 0,
		index_buffer = 1,
	};
	// Passed with every partial update; the OpenGL and headless backends ignore it.
	enum class update_flag
	{
		none,
		non_overlapping_updates_promise,
	};

	// The hint is a plain number because class context, which defines the hint type, is declared
	// only further down.
	buffer(usage u, uint32_t hint) : bufferUsage(u), hint(hint) {}
	virtual void upload(const size_t &size, const void *data) = 0;
	virtual void update(const size_t &start, const size_t &size, const void *data,
	                    update_flag flag = update_flag::none) = 0;
	virtual size_t current_buffer_size() = 0;
	virtual void bind() = 0;
	virtual ~buffer() = default;

	// Being const, the usage is fixed at creation; a buffer for another use has to be a new
	// object.
	const usage bufferUsage;
	const uint32_t hint; // a context::buffer_storage_hint
};

// Drawing code knows a built pipeline only by this base class: it gets the pointer from
// build_pipeline and hands it back to bind_pipeline.
class pipeline_state_object
{
public:
	virtual ~pipeline_state_object() = default;
	bool broken = false;
};

// Declared ahead because the context's start-up functions take the factory, while the interfaces
// themselves need context::swap_interval_mode and so must be defined after the context.
class backend_Null_Impl;
class backend_OpenGL_Impl;
class backend_Vulkan_Impl;
class backend_Impl_Factory;

// The static functions manage the one current object, the pure virtual ones are what each backend
// supplies, and the texture loaders are written once for all backends.
class context
{
public:
	enum class context_value : uint32_t
	{
		MAX_ELEMENTS_VERTICES = 0,
		MAX_ELEMENTS_INDICES = 1,
		MAX_TEXTURE_SIZE = 2,
		MAX_SAMPLES = 3,
		MAX_ARRAY_TEXTURE_LAYERS = 4,
		MAX_VERTEX_ATTRIBS = 5,
		MAX_VERTEX_OUTPUT_COMPONENTS = 6,
	};
	// The numbers follow the usual OpenGL swap interval: 0 does not wait for the display, 1 waits
	// for its refresh, and -1 waits unless the frame is already late.
	enum class swap_interval_mode : int32_t
	{
		sync_adaptive = -1,
		sync_off = 0,
		sync_on = 1,
	};
	// Tells the backend how often the contents will change. The batched rectangles pick
	// refill_per_frame, since each of their buffers is filled whole whenever its turn comes.
	enum class buffer_storage_hint : uint32_t
	{
		fill_once = 0,
		refill_per_frame = 1,
		update_often = 2,
	};

	// True also when the same backend is already running, and then the other arguments have no
	// effect. False means no start took place or the start failed.
	static bool initialize(const backend_Impl_Factory &impl, int32_t antialiasing, swap_interval_mode mode,
	                       std::optional<float> mipLodBias, uint32_t depthMapResolution, backend_type backend);
	// Before a start this returns a substitute null context. The reference ends with
	// shutdownContext, so fetch it again instead of keeping it.
	static context &get();
	// Already true while _initialize runs, because the context is stored first, and false again if
	// that start fails.
	static bool isInitialized();
	// Shuts the context down and deletes it at the end of the run (window-system teardown, tests).
	static void shutdownContext();
	// Counts the contexts made so far: what was built on an earlier context means nothing to the current one.
	static uint64_t generation();

	virtual ~context() = default;
	// The levels are fixed here, so the count should come from calcMipmapCount for the same size
	// and kind before the levels are uploaded.
	virtual texture *create_texture(const size_t &mipmap_count, const size_t &width, const size_t &height,
	                                const pixel_format &internal_format, const std::string &filename = "") = 0;
	virtual texture_array *create_texture_array(const size_t &mipmap_count, const size_t &layer_count,
	                                            const size_t &width, const size_t &height,
	                                            const pixel_format &internal_format,
	                                            const std::string &filename = "") = 0;
	// The new buffer belongs to the caller; putting it straight into a unique_ptr, as the batched
	// rectangles do, ensures it is deleted once.
	virtual buffer *create_buffer_object(const buffer::usage &usage, const buffer_storage_hint &hint,
	                                     const std::string &debugName = "") = 0;
	virtual pipeline_state_object *build_pipeline(pipeline_state_object *existing,
	                                              const pipeline_create_info &info) = 0;
	virtual void bind_pipeline(pipeline_state_object *pso, bool notextures) = 0;
	virtual void bind_index_buffer(buffer &buf, const index_type &type) = 0;
	virtual void unbind_index_buffer(buffer &buf) = 0;
	// Each entry is a buffer and a byte offset, and the first entry goes to slot first. The
	// batched rectangles bind the corners to slot 0 and the records to slot 1, starting at the
	// group's offset.
	virtual void bind_vertex_buffers(const size_t &first,
	                                 const std::vector<std::tuple<buffer *, size_t>> &buffers_and_offsets) = 0;
	virtual void unbind_vertex_buffers(const size_t &first,
	                                   const std::vector<std::tuple<buffer *, size_t>> &buffers_and_offsets) = 0;
	virtual void disable_all_vertex_buffers() = 0;
	virtual void bind_streamed_vertex_buffers(const void *data, const size_t size) = 0;
	virtual void bind_textures(const std::vector<texture_input> &texture_descriptions,
	                           const std::vector<abstract_texture *> &textures) = 0;
	virtual void set_constants(const void *data, const size_t &size) = 0;
	// Each entry is an address and a size in bytes. The addresses are plain pointers, so the
	// blocks must exist at least until the call returns.
	virtual void set_uniforms(const size_t &first, const std::vector<std::tuple<const void *, size_t>> &blocks) = 0;
	// The count is in vertices, not in primitives: one rectangle is drawn with a count of 4.
	virtual void draw(const size_t &offset, const size_t &count, const primitive_type &primitive) = 0;
	virtual void draw_elements(const size_t &offset, const size_t &count, const primitive_type &primitive,
	                           const index_type &index) = 0;
	virtual void set_polygon_offset(const float &offset, const float &slope) = 0;
	virtual void set_depth_range(const float &min, const float &max) = 0;
	// Ask for a limit before building something that depends on it, as
	// BatchedMultiRectRenderer::initialize does for attributes and outputs. The answer is signed,
	// so cast it before comparing it with unsigned sizes.
	virtual int32_t get_context_value(const context_value property) = 0;
	virtual uint32_t get_estimated_vram_mb(bool dedicatedOnly) = 0;
	virtual size_t numDepthPasses() = 0;
	virtual bool setDepthPassProperties(size_t numDepthPasses, size_t depthBufferResolution) = 0;
	// The matching end call takes no index, so one depth pass is open at a time: begin, draw, end,
	// then go on to the next index, which must be below numDepthPasses.
	virtual void beginDepthPass(size_t idx) = 0;
	virtual size_t getDepthPassDimensions(size_t idx) = 0;
	virtual void endCurrentDepthPass() = 0;
	virtual abstract_texture *getDepthTexture() = 0;
	virtual void beginSceneRenderPass() = 0;
	virtual void endSceneRenderPass() = 0;
	virtual abstract_texture *getSceneTexture() = 0;
	virtual void beginRenderPass() = 0;
	virtual void endRenderPass() = 0;
	virtual void debugStringMarker(const char *str) = 0;
	virtual void debugSceneBegin(const char *descr) = 0;
	virtual void debugSceneEnd(const char *descr) = 0;
	virtual bool debugPerfAvailable() = 0;
	virtual bool debugPerfStart(size_t sample) = 0;
	virtual void debugPerfStop() = 0;
	virtual void debugPerfBegin(PERF_POINT pp, const char *descr) = 0;
	virtual void debugPerfEnd(PERF_POINT pp) = 0;
	virtual uint64_t debugGetPerfValue(PERF_POINT pp) = 0;
	virtual std::map<std::string, std::string> getBackendGameInfo() = 0;
	virtual const std::string &getFormattedRendererInfoString() const = 0;
	// The callback receives the image by unique_ptr and thereby owns it. Nothing here promises
	// when it runs, so whatever it captures must live long enough.
	virtual bool getScreenshot(std::function<void(std::unique_ptr<iV_Image>)> callback) = 0;
	virtual void handleWindowSizeChange(uint32_t oldWidth, uint32_t oldHeight, uint32_t newWidth,
	                                    uint32_t newHeight) = 0;
	virtual std::pair<uint32_t, uint32_t> getDrawableDimensions() = 0;
	// Clip-space y points down in Vulkan and up in OpenGL. Code that builds projections or reads
	// rendered textures has to allow for this.
	virtual bool clipSpaceYInverted() = 0;
	virtual bool shouldDraw() = 0;
	virtual void shutdown() = 0;
	// Returns a reference, so code that wants to remember a frame must copy the number; a stored
	// reference may show a later one.
	virtual const uint64_t &current_FrameNum() const = 0;
	virtual bool setSwapInterval(swap_interval_mode mode, const std::function<void()> &onSuccess = nullptr) = 0;
	virtual swap_interval_mode getSwapInterval() const = 0;
	// Support for block formats depends on the GPU: BC formats are common on desktops, ETC and
	// ASTC on mobile devices. Ask for the exact target and usage before creating a texture.
	virtual bool textureFormatIsSupported(pixel_format_target target, pixel_format format,
	                                      pixel_format_usage::flags usage) = 0;
	virtual bool supportsMipLodBias() const = 0;
	virtual bool supports2DTextureArrays() const = 0;
	virtual bool supportsIntVertexAttributes() const = 0;
	// Data rewritten by the CPU each frame needs one copy more than this number, which is how the
	// batched rectangles size their ring.
	virtual size_t maxFramesInFlight() const = 0;
	virtual lighting_constants getShadowConstants() = 0;
	virtual bool setShadowConstants(lighting_constants values) = 0;
	// Has to be asked before either instanced draw is used; on false the batched rectangles issue
	// one draw for each rectangle.
	virtual bool supportsInstancedRendering() = 0;
	// The count is the vertices of one instance: a count of 4 with 5 instances draws five
	// rectangles.
	virtual void draw_instanced(const size_t &offset, const size_t &count, const primitive_type &primitive,
	                            size_t instance_count) = 0;
	virtual void draw_elements_instanced(const size_t &offset, const size_t &count, const primitive_type &primitive,
	                                     const index_type &index, size_t instance_count) = 0;
	virtual bool debugRecompileAllPipelines() = 0;

	// ---- Texture loading (shared by every backend; gfx_api_texture.cpp and gfx_api_texture_array.cpp).
	texture *loadTextureFromFile(const char *filename, texture_type textureType, int maxWidth = -1, int maxHeight = -1,
	                             bool quietIfMissing = false);
	// Takes the image as an rvalue, so the caller gives it up with std::move and must not rely on
	// its contents afterwards.
	texture *loadTextureFromUncompressedImage(iV_Image &&image, texture_type textureType, const std::string &filename,
	                                          int maxWidth = -1, int maxHeight = -1);
	texture_array *loadTextureArrayFromFiles(
	    const std::vector<std::string> &filenames, texture_type textureType, int maxWidth, int maxHeight,
	    const std::function<std::unique_ptr<iV_Image>(int width, int height, int channels)> &defaultTextureGenerator,
	    const std::function<void()> &progressCallback, const std::string &debugName);
	bool loadTextureArrayLayerFromBaseImages(texture_array &array, size_t layer,
	                                         const std::vector<std::unique_ptr<iV_BaseImage>> &images,
	                                         const std::string &filename);
	// The answer can be empty, so test it before using it as a channel count.
	std::optional<unsigned int> getClosestSupportedUncompressedImageFormatChannels(pixel_format_target target,
	                                                                               unsigned int channels);
	texture *createTextureForCompatibleImageUploads(const size_t &mipmap_count, const iV_Image &image,
	                                                const std::string &filename);

	// Backend start-up, called only by initialize.
	virtual bool _initialize(const backend_Impl_Factory &impl, int32_t antialiasing, swap_interval_mode mode,
	                         std::optional<float> mipLodBias, uint32_t depthMapResolution) = 0;
};

// ---- What a backend needs from the window system (implemented by the platform layer).

using GLADloadproc = void *(*)(const char *name);

// With no graphics API behind it, this needs no function loader, surface or drawable size, only
// the swap calls.
class backend_Null_Impl
{
public:
	virtual ~backend_Null_Impl() = default;
	virtual void swapWindow() = 0;
	virtual bool setSwapInterval(context::swap_interval_mode mode) = 0;
	virtual context::swap_interval_mode getSwapInterval() const = 0;
};

class backend_OpenGL_Impl
{
public:
	virtual ~backend_OpenGL_Impl() = default;
	// glad looks up every OpenGL function by name through this pointer and needs a current context
	// while doing so, hence createGLContext has to succeed first.
	virtual GLADloadproc getGLGetProcAddress() = 0;
	virtual bool createGLContext() = 0;
	virtual bool destroyGLContext() = 0;
	virtual void swapWindow() = 0;
	// The size in pixels, which on high-density displays can be larger than the logical window
	// size; viewports need this one.
	virtual void getDrawableSize(int *width, int *height) = 0;
	virtual bool isOpenGLES() const = 0;
	virtual bool setSwapInterval(context::swap_interval_mode mode) = 0;
	virtual context::swap_interval_mode getSwapInterval() const = 0;
};

class backend_Vulkan_Impl
{
public:
	virtual ~backend_Vulkan_Impl() = default;
	// The entry point from which all other Vulkan functions are found. Without an instance it
	// yields only the global ones, such as vkCreateInstance.
	virtual PFN_vkGetInstanceProcAddr getVkGetInstanceProcAddr() = 0;
	// These extensions must be enabled when the instance is created, or createWindowSurface cannot
	// work. The list holds plain pointers, so the names must stay valid until then.
	virtual bool getRequiredInstanceExtensions(std::vector<const char *> &output) = 0;
	// The surface belongs to the given instance and has to be destroyed before it.
	virtual bool createWindowSurface(VkInstance instance, VkSurfaceKHR *surface) = 0;
	virtual void getDrawableSize(int *width, int *height) = 0;
	virtual bool allowImplicitLayers() const = 0;
};

// Passed by const reference through context::initialize to the backend, so the caller keeps the
// factory itself. Each object it creates belongs to whoever asked for it.
class backend_Impl_Factory
{
public:
	virtual ~backend_Impl_Factory() = default;
	virtual std::unique_ptr<backend_Null_Impl> createNullBackendImpl() const = 0;
	virtual std::unique_ptr<backend_OpenGL_Impl> createOpenGLBackendImpl() const = 0;
	virtual std::unique_ptr<backend_Vulkan_Impl> createVulkanBackendImpl() const = 0;
};

// ---- Format choice for compressed textures (gfx_api_image_compress_priv.cpp, gfx_api_image_basis_priv.cpp).
void initBestRealTimeCompressionFormats();
void initBasisTranscoder();

// ---- Texture files (gfx_api_texture.cpp).
bool loadTextureCompressionOverrides();
// No value means that no override applies, which is different from an override of false.
std::optional<bool> getMaxTextureCompressionLevelOverride(const std::string &path);
std::string imageLoadFilenameFromInputFilename(const std::string &filename);
bool checkImageFilesWouldLoadFromSameParentMountPath(const std::vector<std::string> &filenames, bool ignoreNotFound);
std::unique_ptr<iV_Image> loadUncompressedImageFromFile(const char *filename, pixel_format_target target,
                                                        texture_type textureType, int maxWidth = -1, int maxHeight = -1,
                                                        bool forceRGBA8 = false);
// Mip levels of an image of that size for a texture kind: 1 for interface images, else a full chain.
size_t calcMipmapCount(texture_type textureType, size_t width, size_t height);
} // namespace gfx_api

// Read by the OpenGL and Vulkan contexts when they are made ("gfxdebug" on the command line).
extern bool gfxBackendDebugEnabled;

// What the backends need of start-up and the platform layer above them; each hook may stay unset.
struct GfxPlatformHooks
{
	// Driver facts for crash reports.
	void (*appendCrashDumpLine)(const char *line) = nullptr;
	// Installed memory in MB, 0 when unknown.
	int (*systemRamMB)() = nullptr;
	// The blocking graphics-error dialog; the backend ends the process after it.
	void (*showFatalError)(const std::string &details) = nullptr;
	// Sets the antialiasing setting to 0 and saves the graphics settings.
	void (*resetAntialiasingSetting)() = nullptr;
	// The logical window size, for log lines.
	void (*logicalWindowSize)(int *width, int *height) = nullptr;
};
// One set for the whole process. The pointers start as null, so test a hook before each call.
extern GfxPlatformHooks gfxPlatformHooks;
