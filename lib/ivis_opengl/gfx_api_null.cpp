// The headless renderer's resources and operations.
#include "lib/ivis_opengl/gfx_api_null.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/ivimage.h"

namespace
{
// The same contract checks and texts as the OpenGL backend, written out where they run so that the log names the
// upload operation that failed them.
#define NULL_BACKEND_UPLOAD_CHECKS(image, format)                                                                  \
	do                                                                                                             \
	{                                                                                                              \
		ASSERT_OR_RETURN(false, (image).data() != nullptr, "Attempt to upload image without data");               \
		ASSERT_OR_RETURN(false, (image).pixel_format() == (format),                                                \
		                 "Uploading image to texture with different format");                                      \
		ASSERT((image).width() > 0 && (image).height() > 0,                                                        \
		       "Attempt to upload texture with width or height of 0 (width: %zu, height: %zu)",                    \
		       static_cast<size_t>((image).width()), static_cast<size_t>((image).height()));                       \
	} while (0)

// Stands in for a graphics backend without drawing: resources check what they are given and record
// formats or sizes, but store no pixel or buffer contents. The context's create functions allocate
// these resources and hand raw pointers to the caller. A pipeline has to be bound before index
// buffers, vertex buffers, textures or constants, because those calls check current_program, and
// endRenderPass clears it again. endRenderPass also advances the frame number that buffers record
// on upload, and lets the platform object pace the frame.
class null_texture final : public gfx_api::texture
{
public:
	null_texture(gfx_api::pixel_format format, size_t width, size_t height)
	    : internal_format(format), width(width), height(height)
	{
	}
	void bind() override {}
	bool isArray() const override { return false; }
	void flush() override {}
	size_t backend_internal_value() const override { return 0; }
	// Null data or a format other than the one given at creation makes this return false. A zero
	// width or height only raises an assertion, and the upload then still counts as successful.
	// The mip level is ignored.
	bool upload(const size_t &, const iV_BaseImage &image) override
	{
		NULL_BACKEND_UPLOAD_CHECKS(image, internal_format);
		return true;
	}
	bool upload_sub(const size_t &, const size_t &, const size_t &, const iV_Image &image) override
	{
		NULL_BACKEND_UPLOAD_CHECKS(image, internal_format);
		return true;
	}
	unsigned id() override { return 0; }
	// These are the dimensions given at creation; uploads do not alter them or get compared with
	// them.
	std::pair<size_t, size_t> get_dimensions() const override { return {width, height}; }

private:
	gfx_api::pixel_format internal_format;
	size_t width, height;
};

// Keeps only the format. The layer count, size and mip count given at creation are dropped, so
// upload_layer cannot check its layer or level against them.
class null_texture_array final : public gfx_api::texture_array
{
public:
	explicit null_texture_array(gfx_api::pixel_format format) : internal_format(format) {}
	void bind() override {}
	bool isArray() const override { return true; }
	void flush() override {}
	size_t backend_internal_value() const override { return 0; }
	bool upload_layer(const size_t &, const size_t &, const iV_BaseImage &image) override
	{
		NULL_BACKEND_UPLOAD_CHECKS(image, internal_format);
		return true;
	}
	unsigned id() override { return 0; }

private:
	gfx_api::pixel_format internal_format;
};

class null_buffer final : public gfx_api::buffer
{
public:
	null_buffer(usage u, gfx_api::context::buffer_storage_hint hint) : buffer(u, static_cast<uint32_t>(hint)) {}
	// Sets the size that later update calls are checked against, replacing any earlier one,
	// whether larger or smaller. The frame number comes from the current context, so one must
	// exist when this runs.
	void upload(const size_t &size, const void *) override
	{
		lastUploadedFrameNum = gfx_api::context::get().current_FrameNum();
		ASSERT(size > 0, "Attempt to upload buffer of size 0");
		buffer_size = size;
	}
	// Checks the range against the last upload and never grows the buffer. After an upload of 100
	// bytes, start 60 with size 40 passes because it ends exactly at 100, while start 100 fails
	// even with size 0. Before the first upload the size is 0, so every update trips the first
	// check.
	void update(const size_t &start, const size_t &size, const void *, update_flag) override
	{
		lastUploadedFrameNum = gfx_api::context::get().current_FrameNum();
		ASSERT(start < buffer_size, "Starting offset (%zu) is past end of buffer (length: %zu)", start, buffer_size);
		ASSERT(start + size <= buffer_size, "Attempt to write past end of buffer");
		if (size == 0)
			debug(LOG_WARNING, "Attempt to update buffer with 0 bytes of new data");
	}
	size_t current_buffer_size() override { return buffer_size; }
	void bind() override {}

private:
	size_t buffer_size = 0;
	// Stays 0 until the first upload or update.
	uint64_t lastUploadedFrameNum = 0;
};

// Holds its own copy of the vertex descriptions, so bind_vertex_buffers can consult them after the
// create info is gone.
struct null_pipeline_state_object final : public gfx_api::pipeline_state_object
{
	explicit null_pipeline_state_object(const gfx_api::pipeline_create_info &info)
	    : rasterizer(info.state), vertex_buffer_desc(info.attribute_descriptions)
	{
	}
	gfx_api::rasterizer_state_values rasterizer;
	std::vector<gfx_api::vertex_buffer_description_values> vertex_buffer_desc;
};
} // namespace

namespace gfx_api
{
null_context::null_context() = default;
null_context::~null_context() = default;

bool null_context::_initialize(const backend_Impl_Factory &impl, int32_t, swap_interval_mode mode, std::optional<float>,
                               uint32_t)
{
	// The factory's object is needed for pacing; without one, initialisation fails. The
	// antialiasing, mip bias and depth map arguments have no effect here.
	backend_impl = impl.createNullBackendImpl();
	if (!backend_impl)
	{
		debug(LOG_ERROR, "Failed to get Null / headless backend implementation");
		return false;
	}
	// A refused swap mode is not fatal: sync_on is requested instead, and initialisation succeeds
	// whatever that second call returns.
	if (!backend_impl->setSwapInterval(mode))
	{
		debug(LOG_3D, "Failed to set swap interval: %d; defaulting to vsync on", static_cast<int>(mode));
		backend_impl->setSwapInterval(swap_interval_mode::sync_on);
	}
	return true;
}

// The mip count and name are ignored. The caller receives ownership of the new texture.
texture *null_context::create_texture(const size_t &, const size_t &width, const size_t &height,
                                      const pixel_format &internal_format, const std::string &)
{
	return new null_texture(internal_format, width, height);
}

texture_array *null_context::create_texture_array(const size_t &mipmap_count, const size_t &, const size_t &,
                                                  const size_t &, const pixel_format &internal_format,
                                                  const std::string &)
{
	// A count of 0 is reported, but the array is created all the same.
	ASSERT(mipmap_count > 0, "mipmap_count must be > 0");
	return new null_texture_array(internal_format);
}

buffer *null_context::create_buffer_object(const buffer::usage &usage, const buffer_storage_hint &hint,
                                           const std::string &)
{
	return new null_buffer(usage, hint);
}

pipeline_state_object *null_context::build_pipeline(pipeline_state_object *, const pipeline_create_info &info)
{
	// The existing pipeline passed in is neither reused nor released; each call builds a new one.
	return new null_pipeline_state_object(info);
}

void null_context::bind_pipeline(pipeline_state_object *pso, bool)
{
	// The pointer is borrowed, so the pipeline must stay alive until another is bound or
	// endRenderPass clears it. Binding null makes the later bind calls return early with an
	// assertion.
	current_program = pso;
}

void null_context::bind_index_buffer(buffer &buf, const index_type &)
{
	// The empty first argument makes the macro return without a value, as this method is void.
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
	ASSERT(buf.bufferUsage == buffer::usage::index_buffer, "Passed gfx_api::buffer is not an index buffer");
}

void null_context::unbind_index_buffer(buffer &) {}

void null_context::bind_vertex_buffers(const size_t &first,
                                       const std::vector<std::tuple<buffer *, size_t>> &buffers_and_offsets)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
	// The downcast relies on the bound pipeline having come from this context's build_pipeline,
	// which creates no other type.
	const auto &descriptions = static_cast<null_pipeline_state_object *>(current_program)->vertex_buffer_desc;
	// Slots count from first, and buffers beyond the described slots are not checked. With first =
	// 1, three buffers and two descriptions, only the buffer at i = 0 is examined, since 1 + 1 is
	// not below 2. Null entries are skipped.
	for (size_t i = 0; i < buffers_and_offsets.size() && first + i < descriptions.size(); ++i)
	{
		buffer *buf = std::get<0>(buffers_and_offsets[i]);
		if (buf)
			ASSERT(buf->bufferUsage == buffer::usage::vertex_buffer,
			       "bind_vertex_buffers called with non-vertex-buffer");
	}
}

void null_context::unbind_vertex_buffers(const size_t &, const std::vector<std::tuple<buffer *, size_t>> &)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
}

void null_context::disable_all_vertex_buffers() {}

void null_context::bind_streamed_vertex_buffers(const void *, const size_t size)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
	ASSERT(size > 0, "bind_streamed_vertex_buffers called with size 0");
}

void null_context::bind_textures(const std::vector<texture_input> &texture_descriptions,
                                 const std::vector<abstract_texture *> &textures)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
	// Passing fewer textures than the descriptions is accepted; only a surplus is reported.
	ASSERT(textures.size() <= texture_descriptions.size(), "Received more textures than expected");
}

void null_context::set_constants(const void *, const size_t &)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
}

void null_context::set_uniforms(const size_t &, const std::vector<std::tuple<const void *, size_t>> &)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
}

int32_t null_context::get_context_value(const context_value property)
{
	// The answers are constants because there is no device to ask. A property outside the listed
	// cases is logged as fatal and yields 0.
	switch (property)
	{
	case context_value::MAX_ELEMENTS_VERTICES:
	case context_value::MAX_ELEMENTS_INDICES:
		return 32000;
	case context_value::MAX_TEXTURE_SIZE:
		return 4096;
	case context_value::MAX_SAMPLES:
		return 0;
	case context_value::MAX_ARRAY_TEXTURE_LAYERS:
		return 2048;
	case context_value::MAX_VERTEX_ATTRIBS:
		return 16;
	case context_value::MAX_VERTEX_OUTPUT_COMPONENTS:
		return 64;
	}
	debug(LOG_FATAL, "Unsupported property");
	return 0;
}

void null_context::advanceFrame()
{
	// The counter starts at 0 and the first finished frame makes it 1. Skipping 0 on wrap keeps
	// that value distinct from every later frame number.
	++frameCounter;
	if (frameCounter == 0)
		frameCounter = 1;
}

void null_context::endRenderPass()
{
	// The number advances before the swap, so anything the platform object reads during swapWindow
	// already sees the new frame. The object is absent until _initialize succeeds, hence the
	// check.
	advanceFrame();
	if (backend_impl)
		backend_impl->swapWindow();
	// The next frame has to bind its pipeline again before any other binding.
	current_program = nullptr;
}

std::map<std::string, std::string> null_context::getBackendGameInfo()
{
	return {{"null_gfx_backend", "true"}};
}

bool null_context::setSwapInterval(swap_interval_mode mode, const std::function<void()> &onSuccess)
{
	if (!backend_impl)
		return false;
	// The callback runs only after the platform object accepts the mode, and an empty callback is
	// allowed. Before initialisation the result is false and the callback is not called.
	const bool ok = backend_impl->setSwapInterval(mode);
	if (ok && onSuccess)
		onSuccess();
	return ok;
}

context::swap_interval_mode null_context::getSwapInterval() const
{
	// Reports sync_on, the same mode _initialize falls back to, while no platform object exists.
	return backend_impl ? backend_impl->getSwapInterval() : swap_interval_mode::sync_on;
}
} // namespace gfx_api
