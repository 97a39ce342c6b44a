// OpenGL textures (uploaded at once), texture arrays (staged until flush) and vertex and index buffers.
#include "lib/ivis_opengl/gfx_api_gl.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/ivimage.h"

#include <climits>
#include <cstring>

namespace gfx_api
{
namespace
{
// GLsizei and GLint are signed 32-bit, so a larger size_t would change value in the casts made for
// GL calls.
constexpr size_t glSizeMax = static_cast<size_t>(INT32_MAX);

// The switch has no default, so a value outside the listed cases falls through to the error report
// and yields GL_INVALID_ENUM, which GL rejects as a target.
GLenum to_gl(buffer::usage usage)
{
	switch (usage)
	{
	case buffer::usage::vertex_buffer:
		return GL_ARRAY_BUFFER;
	case buffer::usage::index_buffer:
		return GL_ELEMENT_ARRAY_BUFFER;
	}
	debug(LOG_FATAL, "Unrecognised buffer usage");
	return GL_INVALID_ENUM;
}

GLenum to_gl(context::buffer_storage_hint hint)
{
	switch (hint)
	{
	case context::buffer_storage_hint::fill_once:
		return GL_STATIC_DRAW;
	case context::buffer_storage_hint::refill_per_frame:
		return GL_STREAM_DRAW;
	case context::buffer_storage_hint::update_often:
		return GL_DYNAMIC_DRAW;
	}
	debug(LOG_FATAL, "Unsupported buffer hint");
	return GL_INVALID_ENUM;
}

// The checks shared by 2D and array uploads; false when the upload must not go on.
bool checkImageForUpload(const iV_BaseImage &image, pixel_format format)
{
	// Missing data and a format mismatch are the two cases that refuse the upload. The checks on
	// dimensions and size below report the problem and let the call continue.
	ASSERT_OR_RETURN(false, image.data() != nullptr, "Attempt to upload image without data");
	ASSERT_OR_RETURN(false, image.pixel_format() == format, "Uploading image to texture with different format");
	const size_t width = image.width(), height = image.height();
	ASSERT(width > 0 && height > 0, "Attempt to upload texture with width or height of 0 (width: %zu, height: %zu)",
	       width, height);
	ASSERT(width <= glSizeMax, "width (%zu) exceeds GLsizei max", width);
	ASSERT(height <= glSizeMax, "height (%zu) exceeds GLsizei max", height);
	ASSERT(image.data_size() <= glSizeMax, "data_size (%zu) exceeds GLsizei max", image.data_size());
	return true;
}

// A data size other than the format and size need is reported. GL reads as many bytes as they need, whatever the
// image holds: a shorter image is refused (false), where a longer one can go on.
bool checkDataSize(const iV_BaseImage &image, pixel_format format)
{
	// For a 4-byte-per-pixel format, a 16 by 8 image needs 512 bytes: 500 bytes returns false,
	// while 600 is reported and returns true.
	const size_t expected = format_memory_size(format, image.width(), image.height());
	ASSERT(expected == image.data_size(), "data_size (%zu) does not match expected format_memory_size(%s, %zu, %zu)=%zu",
	       image.data_size(), format_to_str(format), static_cast<size_t>(image.width()),
	       static_cast<size_t>(image.height()), expected);
	return image.data_size() >= expected;
}
} // namespace

std::unordered_set<gl_texture *> &debugLiveTextures()
{
	// A function-local static is built on first use, inside the first texture's constructor. It
	// therefore finishes construction before that texture does and outlives textures with static
	// storage, whose destructors still erase themselves from it.
	static std::unordered_set<gl_texture *> live;
	return live;
}

gl_texture::gl_texture()
{
	// Stores a plain pointer that owns nothing; the destructor removes it, so the set holds just
	// the objects alive now.
	debugLiveTextures().insert(this);
}

gl_texture::~gl_texture()
{
	// The function pointer is tested too, because a texture may be destroyed while the GL entry
	// points are not loaded.
	if (textureName && glDeleteTextures)
		glDeleteTextures(1, &textureName);
	debugLiveTextures().erase(this);
}

void gl_texture::bind()
{
	glBindTexture(GL_TEXTURE_2D, textureName);
}

// A whole-level upload is a sub-upload at offset 0,0, which is also the one position that
// compressed formats accept.
bool gl_texture::upload(const size_t &mip_level, const iV_BaseImage &image)
{
	return upload_internal(mip_level, 0, 0, image);
}

bool gl_texture::upload_sub(const size_t &mip_level, const size_t &offset_x, const size_t &offset_y,
                            const iV_Image &image)
{
	return upload_internal(mip_level, offset_x, offset_y, image);
}

// Uploads immediately and leaves no texture bound to GL_TEXTURE_2D on the active unit, so a caller
// must bind again before drawing.
bool gl_texture::upload_internal(size_t mip_level, size_t offset_x, size_t offset_y, const iV_BaseImage &image)
{
	if (!checkImageForUpload(image, internal_format))
		return false;
	ASSERT(mip_level <= glSizeMax, "mip_level (%zu) exceeds GLint max", mip_level);
	ASSERT(offset_x <= glSizeMax, "offset_x (%zu) exceeds GLint max", offset_x);
	ASSERT(offset_y <= glSizeMax, "offset_y (%zu) exceeds GLint max", offset_y);
	if (!checkDataSize(image, internal_format))
		return false;
	glBindTexture(GL_TEXTURE_2D, textureName);
	const GLsizei w = static_cast<GLsizei>(image.width()), h = static_cast<GLsizei>(image.height());
	if (is_uncompressed_format(internal_format))
	{
		// Writes into storage that must already exist for this mip level; GL raises an error if
		// the level was never defined. The compressed path below differs, as it defines the level
		// itself.
		glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(mip_level), static_cast<GLint>(offset_x),
		                static_cast<GLint>(offset_y), w, h, to_gl_format(internal_format, gles), GL_UNSIGNED_BYTE,
		                image.data());
	}
	else
	{
		// glCompressedTexImage2D replaces the entire level, so an offset could not be honoured.
		// The texture is unbound before returning, as on the successful path.
		if (offset_x != 0 || offset_y != 0)
		{
			ASSERT(false, "Trying to upload compressed sub texture");
			glBindTexture(GL_TEXTURE_2D, 0);
			return false;
		}
		glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(mip_level),
		                       to_gl_internalformat(internal_format, gles), w, h, 0,
		                       static_cast<GLsizei>(image.data_size()), image.data());
	}
	glBindTexture(GL_TEXTURE_2D, 0);
	return true;
}

// Keeps one block per mip level, holding all layers back to back, and creates it the first time
// any layer of that level arrives. Nothing reaches GL until gl_texture_array::flush.
void TextureArrayStaging::copy_data_to_buffer(size_t mip_level, size_t layer, const uint8_t *data, size_t size)
{
	ASSERT_OR_RETURN(, mip_level < mip_levels, "Invalid mip_level (%zu)", mip_level);
	ASSERT_OR_RETURN(, layer < layer_count, "Invalid layer (%zu)", layer);
	auto found = levels.find(mip_level);
	if (found == levels.end())
	{
		StagedMipLevel level;
		// Each level halves the size, and the floor of 1 keeps the short side from vanishing: for
		// 256 by 64, level 7 is 2 by 1 since 64 >> 7 is 0.
		level.width = std::max<size_t>(1, width >> mip_level);
		level.height = std::max<size_t>(1, height >> mip_level);
		level.memorySizePerLayer = format_memory_size(internal_format, level.width, level.height);
		// The zero fill covers layers that are never staged, so flush passes defined bytes for
		// them.
		level.data.assign(level.memorySizePerLayer * layer_count, 0);
		found = levels.emplace(mip_level, std::move(level)).first;
	}
	StagedMipLevel &level = found->second;
	// The copy below takes its length from the caller, so an exact match keeps it inside its own
	// layer and off the next one.
	ASSERT_OR_RETURN(, size == level.memorySizePerLayer, "Invalid data_size (%zu, expecting: %zu)", size,
	                 level.memorySizePerLayer);
	// Layer n starts at n times the layer size: with 1024 bytes per layer, layer 3 occupies bytes
	// 3072 to 4095. This is the order in which GL expects the layers of an array level.
	memcpy(level.data.data() + layer * level.memorySizePerLayer, data, size);
}

gl_texture_array::~gl_texture_array()
{
	if (textureName && glDeleteTextures)
		glDeleteTextures(1, &textureName);
}

void gl_texture_array::bind()
{
	glBindTexture(GL_TEXTURE_2D_ARRAY, textureName);
}

// Copies the image into the staging memory, so the caller may release it after the call. The
// texture itself changes at the next flush.
bool gl_texture_array::upload_layer(const size_t &layer, const size_t &mip_level, const iV_BaseImage &image)
{
	if (!checkImageForUpload(image, internal_format))
		return false;
	ASSERT_OR_RETURN(false, mip_level < mip_count, "mip_level (%zu) >= mip_count (%zu)", mip_level, mip_count);
	ASSERT(layer <= glSizeMax, "layer (%zu) exceeds GLint max", layer);
	// The layer is staged, never read past its end by GL: data of the wrong size is reported and left out, and the
	// level goes to GL zero-filled where nothing was copied.
	checkDataSize(image, internal_format);
	glBindTexture(GL_TEXTURE_2D_ARRAY, textureName);
	staging->copy_data_to_buffer(mip_level, layer, image.data(), image.data_size());
	glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
	return true;
}

// Sends each staged level to GL in one call and then drops the staging data. Such a call redefines
// the level with all its layers, so every layer of a level has to be staged before the same flush;
// layers left out become zero.
void gl_texture_array::flush()
{
	glBindTexture(GL_TEXTURE_2D_ARRAY, textureName);
	for (const auto &[level, staged] : staging->levels)
	{
		if (level >= mip_count)
			continue;
		const GLsizei w = static_cast<GLsizei>(staged.width), h = static_cast<GLsizei>(staged.height);
		const GLsizei layers = static_cast<GLsizei>(layer_count);
		// Both calls take the layer count as depth, with width and height from the staged level.
		// The compressed one also needs the byte size of all layers together.
		if (is_uncompressed_format(internal_format))
			glTexImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(level),
			             static_cast<GLint>(to_gl_internalformat(internal_format, gles)), w, h, layers, 0,
			             to_gl_format(internal_format, gles), GL_UNSIGNED_BYTE, staged.data.data());
		else
			glCompressedTexImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(level),
			                       to_gl_internalformat(internal_format, gles), w, h, layers, 0,
			                       static_cast<GLsizei>(staged.data.size()), staged.data.data());
	}
	glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
	// Frees the staged bytes and makes a second flush without new uploads send nothing. A later
	// upload starts from a fresh zeroed level.
	staging->levels.clear();
}

gl_gpurendered_texture::~gl_gpurendered_texture()
{
	if (textureName && glDeleteTextures)
		glDeleteTextures(1, &textureName);
}

void gl_gpurendered_texture::bind()
{
	// A GL texture name keeps the target it was first bound to, so binding to the other one would
	// be an error.
	glBindTexture(isArrayTexture ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, textureName);
}

// The hint is kept in the base class as a plain integer and cast back in upload. Only a name is
// made here; storage comes with the first upload.
gl_buffer::gl_buffer(usage u, context::buffer_storage_hint hint) : buffer(u, static_cast<uint32_t>(hint))
{
	glGenBuffers(1, &bufferName);
}

gl_buffer::~gl_buffer()
{
	if (bufferName && glDeleteBuffers)
		glDeleteBuffers(1, &bufferName);
}

// Replaces the whole storage, whatever its earlier size, and records the new size that update
// checks against. It has to run before the first update, and it leaves the target unbound.
void gl_buffer::upload(const size_t &size, const void *data)
{
	lastUploadedFrameNum = context::get().current_FrameNum();
	ASSERT(size > 0, "Attempt to upload buffer of size 0");
	const GLenum target = to_gl(bufferUsage);
	glBindBuffer(target, bufferName);
	glBufferData(target, static_cast<GLsizeiptr>(size), data, to_gl(static_cast<context::buffer_storage_hint>(hint)));
	buffer_size = size;
	glBindBuffer(target, 0);
}

// Overwrites part of the existing storage without resizing it. With 256 bytes uploaded, start 192
// and size 64 just fits, while size 65 is reported and writes nothing.
void gl_buffer::update(const size_t &start, const size_t &size, const void *data, update_flag)
{
	lastUploadedFrameNum = context::get().current_FrameNum();
	const bool startOk = debugAssert(start < buffer_size, "Starting offset (%zu) is past end of buffer (length: %zu)",
	                                 start, buffer_size);
	const bool endOk = debugAssert(start + size <= buffer_size, "Attempt to write past end of buffer");
	// Handled after the range checks, so a bad offset is still reported when there is nothing to
	// write.
	if (size == 0)
	{
		debug(LOG_WARNING, "Attempt to update buffer with 0 bytes of new data");
		return;
	}
	if (!startOk || !endOk)
		return; // nothing is written outside the buffer
	const GLenum target = to_gl(bufferUsage);
	glBindBuffer(target, bufferName);
	glBufferSubData(target, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(size), data);
	glBindBuffer(target, 0);
}

void gl_buffer::bind()
{
	glBindBuffer(to_gl(bufferUsage), bufferName);
}
} // namespace gfx_api
