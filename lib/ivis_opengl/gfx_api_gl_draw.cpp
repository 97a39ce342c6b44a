// The per-draw half of the OpenGL context: creating resources, the pipeline table, binding pipelines,
// vertex, index and streamed data and textures with their samplers, forwarding uniforms, and drawing.
#include "lib/ivis_opengl/gfx_api_gl.h"

#include "lib/framework/debug.h"

#include <array>
#include <climits>

namespace gfx_api
{
namespace
{
// The instanced entry points used for drawing and attribute divisors. glSelectInstancedEntryPoints
// sets them either as a complete set of three or as three nulls. Callers test
// hasInstancedRenderingSupport, which is worked out from the same three pointers, before calling
// through them.
PFNGLDRAWARRAYSINSTANCEDPROC selectedDrawArraysInstanced = nullptr;
PFNGLDRAWELEMENTSINSTANCEDPROC selectedDrawElementsInstanced = nullptr;
PFNGLVERTEXATTRIBDIVISORPROC selectedVertexAttribDivisor = nullptr;

// Largest value a GLint or GLsizei can hold, 2147483647. Sizes and counts arrive as size_t and are
// checked against this before being narrowed.
constexpr size_t glIntMax = static_cast<size_t>(INT32_MAX);

// How one vertex attribute type is described to GL. attributeFormat fills it, and the bind methods
// pass its fields to the attribute pointer calls.
struct AttributeFormat
{
	GLint components;
	GLenum type;
	// With GL_TRUE, unsigned bytes reach the shader scaled to 0..1, so 255 becomes 1.0. It plays
	// no part for integer attributes, whose pointer call has no such argument.
	GLboolean normalised;
	// True when the shader must receive whole numbers. Such attributes need
	// glVertexAttribIPointer, because glVertexAttribPointer would convert them to floats.
	bool integer;
};

// Gives the number of components, not bytes: bytes4 types are 4 components of one byte,
// int32_single is 1 component of four bytes. The switch has no default, so the code after it is
// reached only by a value outside the handled cases.
GLint get_size(vertex_attribute_type type)
{
	switch (type)
	{
	case vertex_attribute_type::floats2:
		return 2;
	case vertex_attribute_type::floats3:
		return 3;
	case vertex_attribute_type::floats4:
	case vertex_attribute_type::bytes4_normalised:
	case vertex_attribute_type::bytes4_integer:
		return 4;
	case vertex_attribute_type::int32_single:
		return 1;
	}
	debug(LOG_FATAL, "get_size(%d) failed", static_cast<int>(type));
	return 0;
}

// Gives the type of a single component and has to agree with get_size: for bytes4_normalised the
// pair is 4 and GL_UNSIGNED_BYTE, which makes 4 bytes per attribute.
GLenum get_type(vertex_attribute_type type)
{
	switch (type)
	{
	case vertex_attribute_type::floats2:
	case vertex_attribute_type::floats3:
	case vertex_attribute_type::floats4:
		return GL_FLOAT;
	case vertex_attribute_type::bytes4_normalised:
	case vertex_attribute_type::bytes4_integer:
		return GL_UNSIGNED_BYTE;
	case vertex_attribute_type::int32_single:
		return GL_INT;
	}
	debug(LOG_FATAL, "get_type(%d) failed", static_cast<int>(type));
	return GL_INVALID_ENUM;
}

GLboolean get_normalisation(vertex_attribute_type type)
{
	switch (type)
	{
	case vertex_attribute_type::bytes4_normalised:
		return GL_TRUE;
	case vertex_attribute_type::floats2:
	case vertex_attribute_type::floats3:
	case vertex_attribute_type::floats4:
	case vertex_attribute_type::bytes4_integer:
	case vertex_attribute_type::int32_single:
		return GL_FALSE;
	}
	debug(LOG_FATAL, "get_normalisation(%d) failed", static_cast<int>(type));
	return GL_FALSE;
}

AttributeFormat attributeFormat(vertex_attribute_type type)
{
	const GLint components = get_size(type);
	const GLenum glType = get_type(type);
	const GLboolean normalised = get_normalisation(type);
	const bool integer = type == vertex_attribute_type::bytes4_integer || type == vertex_attribute_type::int32_single;
	return {components, glType, normalised, integer};
}

// Border colours as RGBA. border_unset shares the transparent black of border_clear_black;
// border_solid_black differs from them in alpha alone, 1 instead of 0.
std::array<GLfloat, 4> to_gl(border_color border)
{
	switch (border)
	{
	case border_color::border_unset:
	case border_color::border_clear_black:
		return {0.f, 0.f, 0.f, 0.f};
	case border_color::border_solid_black:
		return {0.f, 0.f, 0.f, 1.f};
	case border_color::border_solid_white:
		return {1.f, 1.f, 1.f, 1.f};
	}
	debug(LOG_FATAL, "Unsupported border_color");
	return {0.f, 0.f, 0.f, 0.f};
}

GLenum to_gl(primitive_type primitive)
{
	switch (primitive)
	{
	case primitive_type::line_list:
		return GL_LINES;
	case primitive_type::line_chain:
		return GL_LINE_STRIP;
	case primitive_type::triangle_list:
		return GL_TRIANGLES;
	case primitive_type::triangle_chain:
		return GL_TRIANGLE_STRIP;
	}
	debug(LOG_FATAL, "Unrecognised primitive type");
	return GL_INVALID_ENUM;
}

// The result also tells GL how wide each index is, so it must match the data in the bound index
// buffer: 2 bytes for index16, 4 for index32.
GLenum to_gl(index_type index)
{
	switch (index)
	{
	case index_type::index16:
		return GL_UNSIGNED_SHORT;
	case index_type::index32:
		return GL_UNSIGNED_INT;
	}
	debug(LOG_FATAL, "Unrecognised index type");
	return GL_INVALID_ENUM;
}

// Attaches a readable name to a texture for GL debugging tools. The texture name must have been
// bound at least once before this call, since glGenTextures only reserves a name and the object
// comes into being on its first bind. The create methods here bind first for that reason.
void labelTexture(bool gles, GLuint name, const std::string &label)
{
	if (label.empty() || !(GLAD_GL_KHR_debug || GLAD_GL_ES_VERSION_3_2))
		return;
	// On OpenGL ES before 3.2 the KHR_debug functions carry a KHR suffix; desktop GL and ES 3.2
	// use the plain name.
	PFNGLOBJECTLABELPROC entry =
	    (gles && GLAD_GL_KHR_debug && !GLAD_GL_ES_VERSION_3_2) ? glObjectLabelKHR : glObjectLabel;
	// A length of -1 tells GL that the label is null-terminated.
	if (entry)
		entry(GL_TEXTURE, name, -1, label.c_str());
}

void checkTextureCreation(const size_t &mipmap_count, const size_t &width, const size_t &height)
{
	ASSERT(mipmap_count > 0, "mipmap_count must be > 0");
	ASSERT(mipmap_count <= glIntMax, "mipmap_count (%zu) exceeds GLint max", mipmap_count);
	ASSERT(width <= glIntMax, "width (%zu) exceeds GLsizei max", width);
	ASSERT(height <= glIntMax, "height (%zu) exceeds GLsizei max", height);
}
} // namespace

// Stores the three pointers only if all are present. A partial set would allow instanced draws
// without a way to set divisors, or the reverse, so one missing pointer clears the others too.
void glSelectInstancedEntryPoints(PFNGLDRAWARRAYSINSTANCEDPROC drawArrays, PFNGLDRAWELEMENTSINSTANCEDPROC drawElements,
                                  PFNGLVERTEXATTRIBDIVISORPROC divisor)
{
	const bool all = drawArrays && drawElements && divisor;
	selectedDrawArraysInstanced = all ? drawArrays : nullptr;
	selectedDrawElementsInstanced = all ? drawElements : nullptr;
	selectedVertexAttribDivisor = all ? divisor : nullptr;
}

// Creates a 2D texture and returns it to the caller, who owns it. The new texture is still bound
// to GL_TEXTURE_2D on the active unit when this returns.
texture *gl_context::create_texture(const size_t &mipmap_count, const size_t &width, const size_t &height,
                                    const pixel_format &internal_format, const std::string &filename)
{
	checkTextureCreation(mipmap_count, width, height);
	auto *result = new gl_texture();
	glGenTextures(1, &result->textureName);
	result->gles = contextIsGLES;
	result->mip_count = mipmap_count;
	result->internal_format = internal_format;
	result->width = width;
	result->height = height;
	result->debugName = filename;
	glBindTexture(GL_TEXTURE_2D, result->textureName);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
	// The highest level index is one less than the count, so 1 level gives 0. GL's default maximum
	// is far higher, and mipmap filtering would then treat the texture as incomplete because the
	// remaining levels do not exist.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(mipmap_count) - 1);
	labelTexture(contextIsGLES, result->textureName, filename);
	// Uncompressed formats get storage for every level now, with undefined contents because the
	// data pointer is null. For compressed formats no storage is allocated in this method.
	if (is_uncompressed_format(internal_format))
	{
		for (size_t i = 0; i < mipmap_count; ++i)
		{
			// Each level halves the size, but never below 1. An 8x2 texture with 4 levels gets
			// 8x2, 4x1, 2x1 and 1x1; without the maximum, level 2 would have a height of 0.
			const GLsizei w = static_cast<GLsizei>(std::max<size_t>(1, width >> i));
			const GLsizei h = static_cast<GLsizei>(std::max<size_t>(1, height >> i));
			glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i),
			             static_cast<GLint>(to_gl_internalformat(internal_format, contextIsGLES)), w, h, 0,
			             to_gl_format(internal_format, contextIsGLES), GL_UNSIGNED_BYTE, nullptr);
		}
	}
	return result;
}

// Creates a 2D array texture without allocating GL storage for it. The dimensions, level count and
// format go into a staging object instead, and createDefaultTextures shows the order of use:
// create, upload_layer, then flush.
texture_array *gl_context::create_texture_array(const size_t &mipmap_count, const size_t &layer_count,
                                                const size_t &width, const size_t &height,
                                                const pixel_format &internal_format, const std::string &filename)
{
	checkTextureCreation(mipmap_count, width, height);
	auto *result = new gl_texture_array();
	glGenTextures(1, &result->textureName);
	result->gles = contextIsGLES;
	result->mip_count = mipmap_count;
	result->layer_count = layer_count;
	result->internal_format = internal_format;
	result->debugName = filename;
	glBindTexture(GL_TEXTURE_2D_ARRAY, result->textureName);
	glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
	glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(mipmap_count) - 1);
	labelTexture(contextIsGLES, result->textureName, filename);
	result->staging = std::make_unique<TextureArrayStaging>();
	result->staging->mip_levels = mipmap_count;
	result->staging->layer_count = layer_count;
	result->staging->width = width;
	result->staging->height = height;
	result->staging->internal_format = internal_format;
	glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
	return result;
}

buffer *gl_context::create_buffer_object(const buffer::usage &usage, const buffer_storage_hint &hint,
                                         const std::string &)
{
	return new gl_buffer(usage, hint);
}

// Creates a single-level texture whose storage is allocated at once with undefined contents. The
// caller supplies the three GL format values, and they must form a combination glTexImage2D
// accepts, because nothing is translated from pixel_format here.
gl_gpurendered_texture *gl_context::create_gpurendered_texture(GLenum internalFormat, GLenum format, GLenum type,
                                                               size_t width, size_t height, const std::string &name)
{
	ASSERT(width <= glIntMax, "width (%zu) exceeds GLsizei max", width);
	ASSERT(height <= glIntMax, "height (%zu) exceeds GLsizei max", height);
	auto *result = new gl_gpurendered_texture();
	result->gles = contextIsGLES;
	result->debugName = name;
	glGenTextures(1, &result->textureName);
	glBindTexture(GL_TEXTURE_2D, result->textureName);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
	labelTexture(contextIsGLES, result->textureName, name);
	glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), static_cast<GLsizei>(width),
	             static_cast<GLsizei>(height), 0, format, type, nullptr);
	glBindTexture(GL_TEXTURE_2D, 0);
	return result;
}

gl_gpurendered_texture *gl_context::create_gpurendered_texture_array(GLenum internalFormat, GLenum format, GLenum type,
                                                                     size_t width, size_t height, size_t layer_count,
                                                                     const std::string &name)
{
	ASSERT(width <= glIntMax, "width (%zu) exceeds GLsizei max", width);
	ASSERT(height <= glIntMax, "height (%zu) exceeds GLsizei max", height);
	auto *result = new gl_gpurendered_texture();
	result->gles = contextIsGLES;
	// The same class serves plain and array textures, so this flag records which kind this one is.
	result->isArrayTexture = true;
	result->debugName = name;
	glGenTextures(1, &result->textureName);
	glBindTexture(GL_TEXTURE_2D_ARRAY, result->textureName);
	glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
	glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
	labelTexture(contextIsGLES, result->textureName, name);
	// One call allocates all layers, with the layer count passed as the depth argument. The
	// default depth map, for example, is 2x2 with 3 layers.
	glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, static_cast<GLint>(internalFormat), static_cast<GLsizei>(width),
	             static_cast<GLsizei>(height), static_cast<GLsizei>(layer_count), 0, format, type, nullptr);
	glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
	return result;
}

// Compiles a pipeline and returns a new handle that holds an index into pipelineTable, not a
// pointer to the program. That lets rebuildPipelines swap the program in an entry while handles
// given out earlier keep working.
pipeline_state_object *gl_context::build_pipeline(pipeline_state_object *existing, const pipeline_create_info &info)
{
	auto pso = std::make_unique<gl_pipeline_state_object>(*this, fragHighpFloatAvailable, fragHighpIntAvailable, true,
	                                                      info, mipLodBias, shadowConstants);
	// Building a program makes it GL's current one (its sampler units are set through it), so whatever was bound
	// before is no longer: the next bind must not be skipped. This also covers replacing the current entry.
	current_program = nullptr;
	auto *handle = new gl_pipeline_id();
	handle->broken = pso->broken;
	auto *previous = dynamic_cast<gl_pipeline_id *>(existing);
	// A usable existing handle keeps its slot; a null or foreign one fails the cast and gets a new
	// slot. With 5 entries, an existing index of 2 yields 2 again, while null yields 5 and the
	// table grows to 6.
	if (previous && previous->index < pipelineTable.size())
	{
		handle->index = previous->index;
		pipelineTable[handle->index].pso = std::move(pso);
	}
	else
	{
		handle->index = pipelineTable.size();
		pipelineTable.push_back({info, std::move(pso)});
	}
	return handle;
}

// Resolves the handle through pipelineTable on each call, so it picks up a program that has been
// rebuilt since the handle was made. Most other bind methods read their layout from
// current_program, so this has to come first.
void gl_context::bind_pipeline(pipeline_state_object *pipeline, bool notextures)
{
	auto *id = dynamic_cast<gl_pipeline_id *>(pipeline);
	ASSERT_OR_RETURN(, id != nullptr && id->index < pipelineTable.size(), "Invalid pipeline handle");
	gl_pipeline_state_object *pso = pipelineTable[id->index].pso.get();
	// Skips the GL work if this program is already current. This relies on current_program being
	// cleared whenever a program is built, as building changes GL's state behind it.
	if (pso == current_program)
		return;
	current_program = pso;
	pso->bind();
	if (notextures)
	{
		// Unbinds from the active texture unit only. bind_textures leaves unit 0 active, so after
		// it that is the unit affected.
		glBindTexture(GL_TEXTURE_2D, 0);
		glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
	}
}

// The index type is not needed for binding; it is given to draw_elements instead, and the two have
// to agree.
void gl_context::bind_index_buffer(buffer &buf, const index_type &)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
	ASSERT(buf.bufferUsage == buffer::usage::index_buffer, "Passed gfx_api::buffer is not an index buffer");
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<gl_buffer &>(buf).bufferName);
}

void gl_context::unbind_index_buffer(buffer &)
{
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Enables an attribute and records it, so that disable_all_vertex_buffers can find it later. The
// table is sized in initGLContext to the attribute count the driver reports. Enabling an attribute
// directly through GL would bypass this record.
void gl_context::enableVertexAttribArray(GLuint location)
{
	glEnableVertexAttribArray(location);
	ASSERT_OR_RETURN(, location < enabledVertexAttribIndexes.size(),
	                 "Insufficient room in enabledVertexAttribIndexes for: %u", location);
	enabledVertexAttribIndexes[location] = true;
}

void gl_context::disableVertexAttribArray(GLuint location)
{
	glDisableVertexAttribArray(location);
	ASSERT_OR_RETURN(, location < enabledVertexAttribIndexes.size(),
	                 "Insufficient room in enabledVertexAttribIndexes for: %u", location);
	enabledVertexAttribIndexes[location] = false;
}

// Connects buffers to consecutive slots of the current pipeline's vertex layout, starting at slot
// first. Each entry pairs a buffer with the byte offset where its data begins.
void gl_context::bind_vertex_buffers(const size_t &first,
                                     const std::vector<std::tuple<buffer *, size_t>> &buffers_and_offsets)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
	const auto &descriptions = current_program->vertex_buffer_desc;
	// Stops at whichever ends first, the buffers or the layout. With first 1, three buffers and
	// two layout slots, only the first buffer is bound, to slot 1.
	for (size_t i = 0; i < buffers_and_offsets.size() && first + i < descriptions.size(); ++i)
	{
		auto *buf = static_cast<gl_buffer *>(std::get<0>(buffers_and_offsets[i]));
		if (!buf)
			continue;
		if (buf->bufferUsage != buffer::usage::vertex_buffer)
		{
			ASSERT(false, "bind_vertex_buffers called with non-vertex-buffer");
			continue;
		}
		const auto &description = descriptions[first + i];
		// The attribute pointer calls below capture the buffer bound to GL_ARRAY_BUFFER at that
		// moment, so this bind must precede them.
		glBindBuffer(GL_ARRAY_BUFFER, buf->bufferName);
		for (const auto &attribute : description.attributes)
		{
			const GLuint location = static_cast<GLuint>(attribute.id);
			enableVertexAttribArray(location);
			const AttributeFormat format = attributeFormat(attribute.type);
			// While a buffer is bound, GL reads this pointer as a byte offset into it. A buffer
			// offset of 96 and an attribute offset of 12 give 108.
			const auto *pointer =
			    reinterpret_cast<const void *>(std::get<1>(buffers_and_offsets[i]) + attribute.offset);
			const GLsizei stride = static_cast<GLsizei>(description.stride);
			if (format.integer)
			{
				if (glVertexAttribIPointer)
					glVertexAttribIPointer(location, format.components, format.type, stride, pointer);
				else
					ASSERT(false, "Missing glVertexAttribIPointer?");
			}
			else
			{
				glVertexAttribPointer(location, format.components, format.type, format.normalised, stride, pointer);
			}
			if (description.rate == vertex_attribute_input_rate::per_instance)
			{
				// A divisor of 1 advances the attribute once per instance rather than once per
				// vertex. It stays set on the location until changed, and per-vertex slots do not
				// reset it here, so the unbind methods must put it back to 0.
				if (hasInstancedRenderingSupport)
					selectedVertexAttribDivisor(location, 1);
				else
					debug(LOG_ERROR, "Instanced rendering is unsupported, but instanced rendering attribute used");
			}
		}
	}
}

// Undoes bind_vertex_buffers for the same range and has to run while the same pipeline is current,
// because the locations come from its layout. The buffers themselves are not examined, only how
// many there are.
void gl_context::unbind_vertex_buffers(const size_t &first,
                                       const std::vector<std::tuple<buffer *, size_t>> &buffers_and_offsets)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
	const auto &descriptions = current_program->vertex_buffer_desc;
	for (size_t i = 0; i < buffers_and_offsets.size() && first + i < descriptions.size(); ++i)
	{
		const auto &description = descriptions[first + i];
		for (const auto &attribute : description.attributes)
		{
			const GLuint location = static_cast<GLuint>(attribute.id);
			if (description.rate == vertex_attribute_input_rate::per_instance && hasInstancedRenderingSupport)
				selectedVertexAttribDivisor(location, 0);
			disableVertexAttribArray(location);
		}
	}
	glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Clears every recorded attribute without consulting a pipeline, so it also works when
// current_program is null or has changed since the attributes were enabled.
void gl_context::disable_all_vertex_buffers()
{
	for (GLuint location = 0; location < enabledVertexAttribIndexes.size(); ++location)
	{
		if (!enabledVertexAttribIndexes[location])
			continue;
		if (hasInstancedRenderingSupport)
			selectedVertexAttribDivisor(location, 0);
		disableVertexAttribArray(location);
	}
	glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Uploads short-lived vertices into one shared buffer and sets up slot 0 of the current layout to
// read them. Each call replaces the previous contents, so the draw that uses the data must be
// issued before the next call.
void gl_context::bind_streamed_vertex_buffers(const void *data, const size_t size)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
	ASSERT(size > 0, "bind_streamed_vertex_buffers called with size 0");
	glBindBuffer(GL_ARRAY_BUFFER, streamedVertexBuffer);
	// Respecifying the old size with no data lets the driver hand out fresh storage while earlier
	// draws still read the old one, instead of waiting for them. On the first use there is no old
	// storage to drop.
	if (streamedVertexBufferSize != 0)
		glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamedVertexBufferSize), nullptr, GL_STREAM_DRAW);
	glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), data, GL_STREAM_DRAW);
	streamedVertexBufferSize = size;
	if (current_program->vertex_buffer_desc.empty())
		return;
	const auto &description = current_program->vertex_buffer_desc[0];
	for (const auto &attribute : description.attributes)
	{
		const GLuint location = static_cast<GLuint>(attribute.id);
		enableVertexAttribArray(location);
		const AttributeFormat format = attributeFormat(attribute.type);
		// The streamed data starts at byte 0 of the buffer, so the attribute offset alone is
		// enough.
		glVertexAttribPointer(location, format.components, format.type, format.normalised,
		                      static_cast<GLsizei>(description.stride),
		                      reinterpret_cast<const void *>(attribute.offset));
	}
}

// Sets filtering and wrapping on whichever texture is bound to the target on the active unit, so
// the texture must be bound first. These settings belong to the texture object and stay with it
// until the next call changes them.
void gl_context::applySampler(GLenum target, const texture_input &description)
{
	auto filters = [&](GLint minFilter, GLint magFilter)
	{
		glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
		glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
	};
	auto wrap = [&](GLint mode)
	{
		glTexParameteri(target, GL_TEXTURE_WRAP_S, mode);
		glTexParameteri(target, GL_TEXTURE_WRAP_T, mode);
	};
	auto anisotropy = [&]
	{
		// Anisotropy is capped at 4 and by the driver's limit: a limit of 16 gives 4, a limit of 2
		// gives 2.
		if (GLAD_GL_EXT_texture_filter_anisotropic)
			glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(4.f, maxTextureAnisotropy));
	};
	auto border = [&]
	{
		// Border clamping is missing on some OpenGL ES contexts, where using GL_CLAMP_TO_BORDER
		// would raise a GL error. The wrap mode is then left as it was.
		if (!borderClampAvailable)
			return;
		wrap(GL_CLAMP_TO_BORDER);
		const std::array<GLfloat, 4> colour = to_gl(description.border);
		glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, colour.data());
	};
	switch (description.sampler)
	{
	case sampler_type::linear_clamp:
		filters(GL_LINEAR, GL_LINEAR);
		wrap(GL_CLAMP_TO_EDGE);
		break;
	case sampler_type::linear_repeat:
		filters(GL_LINEAR, GL_LINEAR);
		wrap(GL_REPEAT);
		break;
	case sampler_type::linear_border:
		filters(GL_LINEAR, GL_LINEAR);
		border();
		break;
	case sampler_type::trilinear_clamp:
		filters(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
		wrap(GL_CLAMP_TO_EDGE);
		anisotropy();
		break;
	case sampler_type::nearest_clamp:
		filters(GL_NEAREST, GL_NEAREST);
		wrap(GL_CLAMP_TO_EDGE);
		break;
	case sampler_type::nearest_border:
		filters(GL_NEAREST, GL_NEAREST);
		border();
		break;
	case sampler_type::trilinear_repeat:
		filters(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
		wrap(GL_REPEAT);
		anisotropy();
		break;
	}
}

// Pairs each texture with the description at the same position, which supplies its unit, target
// and sampler. A null texture is replaced by the default for its target, so the shader still has
// something of the right kind to sample.
void gl_context::bind_textures(const std::vector<texture_input> &texture_descriptions,
                               const std::vector<abstract_texture *> &textures)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
	ASSERT(textures.size() <= texture_descriptions.size(), "Received more textures than expected");
	for (size_t i = 0; i < textures.size() && i < texture_descriptions.size(); ++i)
	{
		const texture_input &description = texture_descriptions[i];
		// The unit comes from the description's id, not from the position in the list. It must be
		// selected before any bind or parameter call, since those act on the active unit.
		glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(description.id));
		abstract_texture *tex = textures[i];
		if (!tex)
		{
			switch (description.target)
			{
			case pixel_format_target::texture_2d:
				tex = defaultTexture;
				break;
			case pixel_format_target::texture_2d_array:
				tex = defaultTextureArray;
				break;
			case pixel_format_target::depth_map:
				tex = defaultDepthMap;
				break;
			}
		}
		// Depth maps count as arrays: the default depth map is created with layers, so only
		// texture_2d expects a plain texture.
		const bool wantArray = description.target != pixel_format_target::texture_2d;
		if (!tex || tex->isArray() != wantArray)
		{
			ASSERT(false, "Found a mismatch!");
			if (!tex)
				continue;
		}
		// Clears the other target on this unit, so that a texture of the other kind from an
		// earlier draw does not linger there.
		if (tex->isArray())
			glBindTexture(GL_TEXTURE_2D, 0);
		else
			glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
		tex->bind();
		// Default textures are shared between all users of the empty slots, so their sampler
		// settings are left alone.
		if (textures[i])
			applySampler(tex->isArray() ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, description);
	}
	glActiveTexture(GL_TEXTURE0);
}

// Sends the whole constant block to the first uniform function of the current pipeline. A pipeline
// without one ignores the call.
void gl_context::set_constants(const void *data, const size_t &size)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
	if (!current_program->uniform_bind_functions.empty() && current_program->uniform_bind_functions[0])
		current_program->uniform_bind_functions[0](data, size);
}

// Sends block i to uniform function first + i: with first 1 and two blocks, functions 1 and 2 are
// called. A block with null data is skipped, so its function is not called and nothing changes for
// it.
void gl_context::set_uniforms(const size_t &first, const std::vector<std::tuple<const void *, size_t>> &blocks)
{
	ASSERT_OR_RETURN(, current_program != nullptr, "current_program == NULL");
	const auto &functions = current_program->uniform_bind_functions;
	for (size_t i = 0; i < blocks.size() && first + i < functions.size(); ++i)
	{
		const void *data = std::get<0>(blocks[i]);
		if (data && functions[first + i])
			functions[first + i](data, std::get<1>(blocks[i]));
	}
}

// Here offset counts vertices, unlike in draw_elements. Pipeline, vertex buffers and textures must
// already be bound.
void gl_context::draw(const size_t &offset, const size_t &count, const primitive_type &primitive)
{
	ASSERT(offset <= glIntMax, "offset (%zu) exceeds GLint max", offset);
	ASSERT(count <= glIntMax, "count (%zu) exceeds GLsizei max", count);
	glDrawArrays(to_gl(primitive), static_cast<GLint>(offset), static_cast<GLsizei>(count));
}

// The offset is in bytes into the bound index buffer, not in indices: to start at the seventh
// 16-bit index, pass 12.
void gl_context::draw_elements(const size_t &offset, const size_t &count, const primitive_type &primitive,
                               const index_type &index)
{
	ASSERT(count <= glIntMax, "count (%zu) exceeds GLsizei max", count);
	glDrawElements(to_gl(primitive), static_cast<GLsizei>(count), to_gl(index), reinterpret_cast<const void *>(offset));
}

// Returns without drawing when instancing is unavailable, because the selected entry points are
// null in that case.
void gl_context::draw_instanced(const size_t &offset, const size_t &count, const primitive_type &primitive,
                                size_t instance_count)
{
	ASSERT_OR_RETURN(, hasInstancedRenderingSupport, "Instanced rendering is unavailable");
	ASSERT(offset <= glIntMax, "offset (%zu) exceeds GLint max", offset);
	ASSERT(count <= glIntMax, "count (%zu) exceeds GLsizei max", count);
	ASSERT(instance_count <= glIntMax, "instance_count (%zu) exceeds GLsizei max", instance_count);
	selectedDrawArraysInstanced(to_gl(primitive), static_cast<GLint>(offset), static_cast<GLsizei>(count),
	                            static_cast<GLsizei>(instance_count));
}

void gl_context::draw_elements_instanced(const size_t &offset, const size_t &count, const primitive_type &primitive,
                                         const index_type &index, size_t instance_count)
{
	ASSERT_OR_RETURN(, hasInstancedRenderingSupport, "Instanced rendering is unavailable");
	ASSERT(count <= glIntMax, "count (%zu) exceeds GLsizei max", count);
	ASSERT(instance_count <= glIntMax, "instance_count (%zu) exceeds GLsizei max", instance_count);
	selectedDrawElementsInstanced(to_gl(primitive), static_cast<GLsizei>(count), to_gl(index),
	                              reinterpret_cast<const void *>(offset), static_cast<GLsizei>(instance_count));
}

void gl_context::set_polygon_offset(const float &offset, const float &slope)
{
	glPolygonOffset(offset, slope);
}

void gl_context::set_depth_range(const float &min, const float &max)
{
	// OpenGL ES has only the float version of this call, so desktop contexts take the double
	// version.
	if (contextIsGLES)
		glDepthRangef(min, max);
	else
		glDepthRange(static_cast<double>(min), static_cast<double>(max));
}
} // namespace gfx_api
