// OpenGL backend state: capability answers, driver strings and integers, format mappings and GL error checks.
#include "lib/ivis_opengl/gfx_api_gl.h"

#include "lib/framework/debug.h"

namespace gfx_api
{
std::atomic<bool> glOutOfMemoryDetected{false};

// GL holds pending error flags and glGetError returns and clears one per call, so the loop runs
// until GL_NO_ERROR. Stack overflow, stack underflow and out of memory make the result false,
// while other errors are logged and still return true. With GL_INVALID_ENUM and then
// GL_OUT_OF_MEMORY pending, both are handled and the result is false.
bool checkGLErrorsAt(int line, const char *function)
{
	// Before the GL entry points are loaded there is nothing to ask, which counts as no error.
	if (!glGetError)
		return true;
	bool ok = true;
	for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
	{
		const char *text = "??";
		code_part part = LOG_ERROR;
		bool serious = false;
		switch (error)
		{
		case GL_INVALID_ENUM:
			text = "GL_INVALID_ENUM", part = LOG_INFO;
			break;
		case GL_INVALID_VALUE:
			text = "GL_INVALID_VALUE", part = LOG_INFO;
			break;
		case GL_INVALID_OPERATION:
			text = "GL_INVALID_OPERATION", part = LOG_INFO;
			break;
		case GL_STACK_OVERFLOW:
			text = "GL_STACK_OVERFLOW", serious = true;
			break;
		case GL_STACK_UNDERFLOW:
			text = "GL_STACK_UNDERFLOW", serious = true;
			break;
		case GL_OUT_OF_MEMORY:
			text = "GL_OUT_OF_MEMORY", part = LOG_FATAL, serious = true;
			break;
		case GL_INVALID_FRAMEBUFFER_OPERATION:
			text = "GL_INVALID_FRAMEBUFFER_OPERATION";
			break;
		default:
			break;
		}
		// Filtering affects the log line alone; the result below is updated even when that log
		// part is switched off.
		if (debugPartEnabled[part])
			debug_log(line, part, function, "Encountered OpenGL Error: %s", text);
		ok = ok && !serious;
	}
	return ok;
}

// Empties the pending errors so that a later check sees just what happened after this call. With
// log set, the work goes to checkGLErrorsAt and its verdict is dropped.
void drainGLErrors(bool log, int line, const char *function)
{
	if (!glGetError)
		return;
	if (log)
	{
		checkGLErrorsAt(line, function);
		return;
	}
	while (glGetError() != GL_NO_ERROR)
	{
	}
}

std::string vxSafeGlGetString(GLenum name)
{
	ASSERT_OR_RETURN("", glGetString != nullptr, "glGetString is null");
	const GLubyte *text = glGetString(name);
	// glGetString may return null, for instance on an error, and a std::string must not be built
	// from a null pointer.
	return text ? reinterpret_cast<const char *>(text) : "";
}

// The output is zeroed first, so a missing entry point or a rejected query leaves 0 and never an
// uninitialised value.
void vx_GetGLIntegerv(GLenum name, GLint *value)
{
	*value = 0;
	ASSERT_OR_RETURN(, glGetIntegerv != nullptr, "glGetIntegerv is null");
	// Errors left by earlier calls must go first, or the check after the query would blame this
	// query for them and discard a good value.
	drainGLErrors(false, __LINE__, __func__);
	glGetIntegerv(name, value);
	if (glGetError && glGetError() != GL_NO_ERROR)
	{
		*value = 0;
		drainGLErrors(false, __LINE__, __func__);
	}
}

// From GL 3.0 the names are fetched one by one by index, because core profiles no longer accept
// GL_EXTENSIONS in glGetString. Otherwise the single space-separated string is split.
std::vector<std::string> getGLExtensions()
{
	std::vector<std::string> extensions;
	if (GLAD_GL_VERSION_3_0)
	{
		if (!glGetIntegerv || !glGetStringi)
			return extensions;
		// Stays 0 if the query fails, so the loop is skipped and the list is empty.
		GLint count = 0;
		glGetIntegerv(GL_NUM_EXTENSIONS, &count);
		for (GLint i = 0; i < count; ++i)
		{
			const GLubyte *name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
			if (name)
				extensions.emplace_back(reinterpret_cast<const char *>(name));
		}
		return extensions;
	}
	ASSERT_OR_RETURN(extensions, glGetString != nullptr, "glGetString is null");
	const GLubyte *all = glGetString(GL_EXTENSIONS);
	if (!all)
		return extensions;
	std::string text = reinterpret_cast<const char *>(all);
	size_t start = 0;
	// For "GL_A GL_B " the first pass finds a space at 4 and sets start to 5, and the second finds
	// one at 9 and sets start to 10. That equals the size, so the trailing space adds no empty
	// name.
	while (start < text.size())
	{
		size_t space = text.find(' ', start);
		if (space == std::string::npos)
		{
			extensions.push_back(text.substr(start));
			break;
		}
		extensions.push_back(text.substr(start, space - start));
		start = space + 1;
	}
	return extensions;
}

static bool r8Available(bool gles)
{
	return (!gles && GLAD_GL_VERSION_3_0) || (gles && GLAD_GL_ES_VERSION_3_0);
}

// The R8 case must agree with to_gl_format: both consult r8Available, so a texture is never
// declared GL_R8 and then filled with GL_LUMINANCE data.
GLenum to_gl_internalformat(pixel_format format, bool gles)
{
	switch (format)
	{
	case pixel_format::RGBA8_UNORM:
	// BGRA shares the storage format of RGBA; the byte order matters for the upload and is given
	// by to_gl_format.
	case pixel_format::BGRA8_UNORM:
		return GL_RGBA8;
	case pixel_format::RGB8_UNORM:
		return GL_RGB8;
	case pixel_format::RG8_UNORM:
		return gles && GLAD_GL_EXT_texture_rg ? GL_RG : GL_RG8;
	case pixel_format::R8_UNORM:
		return r8Available(gles) ? GL_R8 : GL_LUMINANCE;
	case pixel_format::RGB_BC1_UNORM:
		return GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
	case pixel_format::RGBA_BC2_UNORM:
		return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
	case pixel_format::RGBA_BC3_UNORM:
		return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
	case pixel_format::R_BC4_UNORM:
		return GL_COMPRESSED_RED_RGTC1;
	case pixel_format::RG_BC5_UNORM:
		return GL_COMPRESSED_RG_RGTC2;
	case pixel_format::RGBA_BPTC_UNORM:
		return GL_COMPRESSED_RGBA_BPTC_UNORM_ARB;
	case pixel_format::RGB8_ETC1:
		return GL_ETC1_RGB8_OES;
	case pixel_format::RGB8_ETC2:
		return GL_COMPRESSED_RGB8_ETC2;
	case pixel_format::RGBA8_ETC2_EAC:
		return GL_COMPRESSED_RGBA8_ETC2_EAC;
	case pixel_format::R11_EAC:
		return GL_COMPRESSED_R11_EAC;
	case pixel_format::RG11_EAC:
		return GL_COMPRESSED_RG11_EAC;
	case pixel_format::ASTC_4x4_UNORM:
		return GL_COMPRESSED_RGBA_ASTC_4x4_KHR;
	default:
		break;
	}
	debug(LOG_FATAL, "Unrecognised pixel format");
	return GL_INVALID_ENUM;
}

GLenum to_gl_format(pixel_format format, bool gles)
{
	switch (format)
	{
	case pixel_format::RGBA8_UNORM:
		return GL_RGBA;
	case pixel_format::BGRA8_UNORM:
		return GL_BGRA;
	case pixel_format::RGB8_UNORM:
		return GL_RGB;
	case pixel_format::RG8_UNORM:
		return GL_RG;
	case pixel_format::R8_UNORM:
		return r8Available(gles) ? GL_RED : GL_LUMINANCE;
	default:
		// Compressed formats use one token for both roles. Unknown formats also end here and get
		// the fatal log line and GL_INVALID_ENUM.
		return to_gl_internalformat(format, gles);
	}
}

bool gl_context::textureFormatIsSupported(pixel_format_target target, pixel_format format,
                                          pixel_format_usage::flags usage)
{
	const size_t index = static_cast<size_t>(format);
	ASSERT_OR_RETURN(false, index <= MAX_PIXEL_FORMAT, "Invalid format index: %zu", index);
	const size_t row = target == pixel_format_target::texture_2d_array ? 1 : 0;
	// The size test also covers a support table that has not been filled yet, which then answers
	// false.
	if (target == pixel_format_target::depth_map || textureFormatsSupport[row].size() <= index)
		return false;
	// Each requested usage bit must be present: stored bits 011 satisfy a request for 001 but not
	// one for 101.
	return (textureFormatsSupport[row][index] & usage) == usage;
}

bool gl_context::supportsMipLodBias() const
{
	return contextIsGLES ? GLAD_GL_ES_VERSION_2_0 != 0 : GLAD_GL_VERSION_2_1 != 0;
}

bool gl_context::supportsIntVertexAttributes() const
{
	const bool version = contextIsGLES ? GLAD_GL_ES_VERSION_3_0 != 0 : GLAD_GL_VERSION_3_0 != 0;
	// The version flag alone is not enough, since the entry point itself must have been loaded
	// before it can be called.
	return version && glVertexAttribIPointer != nullptr;
}
} // namespace gfx_api
