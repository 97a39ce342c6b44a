// OpenGL context start-up and shutdown: entry points, version requirements, capability flags, format
// support, instanced entry points, driver debug output, default textures and renderer information.
#include "lib/ivis_opengl/gfx_api_gl.h"

#include "lib/framework/asciisearch.h"
#include "lib/framework/debug.h"
#include "lib/ivis_opengl/ivimage.h"

#include <cstdio>
#include <cstring>

namespace gfx_api
{
namespace
{
// Driver description lines, filled once by initGLContext and read later by getBackendGameInfo.
// Each includes its label, such as "OpenGL Vendor: ", and is cut to 255 characters plus the
// terminator.
char infoVendor[256], infoRenderer[256], infoVersion[256], infoGLSL[256];

// Built on first use and then reused, so the debug callback does not prepare the search text for
// each message. Initialisation of a local static is thread-safe, which matters because a driver
// may call back from its own thread.
const PreprocessedASCIISearchString &outOfMemorySearchString()
{
	static const PreprocessedASCIISearchString search("GL_OUT_OF_MEMORY");
	return search;
}

// The hook is optional; without one the line is dropped.
void crashDumpLine(const char *line)
{
	if (gfxPlatformHooks.appendCrashDumpLine)
		gfxPlatformHooks.appendCrashDumpLine(line);
}

// Receives driver messages once enableDebugMessageCallbacks has registered it. Drivers may call it
// from another thread, so it sticks to an atomic-style store and the thread-safe log function, and
// it must not make GL calls.
void GLAPIENTRY khr_callback(GLenum source, GLenum type, GLuint, GLenum severity, GLsizei length, const GLchar *message,
                             const void *)
{
	// Everything is logged as information except errors of high severity, which are raised to
	// LOG_ERROR and also searched for an out-of-memory report.
	code_part part = LOG_INFO;
	if (type == GL_DEBUG_TYPE_ERROR && severity == GL_DEBUG_SEVERITY_HIGH)
	{
		part = LOG_ERROR;
		if (message)
		{
			// A negative length means the text is null-terminated, so the limit becomes SIZE_MAX
			// and strlen decides. Otherwise the smaller value wins: a length of 10 with a
			// 25-character text searches 10 bytes.
			const size_t bytes = std::min<size_t>(length < 0 ? SIZE_MAX : static_cast<size_t>(length), strlen(message));
			if (containsSearchString(message, bytes, outOfMemorySearchString()))
				glOutOfMemoryDetected.store(true);
		}
	}
	// This test comes after the out-of-memory search, so the flag is set even when logging for
	// this part is switched off.
	if (!debugPartEnabled[part])
		return;
	const char *sourceName = "OTHER", *typeName = "Other", *severityName = "Other";
	switch (source)
	{
	case GL_DEBUG_SOURCE_API:
		sourceName = "API";
		break;
	case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
		sourceName = "WM";
		break;
	case GL_DEBUG_SOURCE_SHADER_COMPILER:
		sourceName = "SC";
		break;
	case GL_DEBUG_SOURCE_THIRD_PARTY:
		sourceName = "3P";
		break;
	case GL_DEBUG_SOURCE_APPLICATION:
		sourceName = "VX";
		break;
	default:
		break;
	}
	switch (type)
	{
	case GL_DEBUG_TYPE_ERROR:
		typeName = "Error";
		break;
	case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
		typeName = "Deprecated";
		break;
	case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
		typeName = "Undefined";
		break;
	case GL_DEBUG_TYPE_PORTABILITY:
		typeName = "Portability";
		break;
	case GL_DEBUG_TYPE_PERFORMANCE:
		typeName = "Performance";
		break;
	case GL_DEBUG_TYPE_MARKER:
		typeName = "Marker";
		break;
	default:
		break;
	}
	switch (severity)
	{
	case GL_DEBUG_SEVERITY_HIGH:
		severityName = "High";
		break;
	case GL_DEBUG_SEVERITY_MEDIUM:
		severityName = "Medium";
		break;
	case GL_DEBUG_SEVERITY_LOW:
		severityName = "Low";
		break;
	case GL_DEBUG_SEVERITY_NOTIFICATION:
		severityName = "Notification";
		break;
	default:
		break;
	}
	debug_logThreadSafe(__LINE__, part, __func__, "GL::%s(%s:%s) : %s", sourceName, typeName, severityName,
	                    message ? message : "");
}

// Returns a bit set of the ways a format can be used with a texture target; 0 means not usable.
// The caller must already know that the format's extension is present, because without detailed
// queries the answer is simply sampled_image.
uint32_t getPixelFormatUsageSupport(GLenum target, pixel_format format, bool gles)
{
	const size_t index = static_cast<size_t>(format);
	// Valid formats run from 1 to MAX_PIXEL_FORMAT; value 0 is rejected, as is anything above the
	// maximum.
	if (index == 0 || index > MAX_PIXEL_FORMAT)
	{
		debug(LOG_FATAL, "Unrecognised pixel format");
		return 0;
	}
	const GLenum internal = to_gl_internalformat(format, gles);
	// The detailed queries below need the desktop extension ARB_internalformat_query2. OpenGL ES
	// has glGetInternalformativ too, but does not accept these query names there.
	if ((!gles && !GLAD_GL_ARB_internalformat_query2) || gles || !glGetInternalformativ)
		return pixel_format_usage::sampled_image;
	auto query = [&](GLenum name)
	{
		// Starting from 0 means that a query which fails and writes nothing reads as unsupported.
		GLint value = 0;
		glGetInternalformativ(target, internal, name, 1, &value);
		return value;
	};
	if (query(GL_INTERNALFORMAT_SUPPORTED) == 0)
		return 0;
	uint32_t usage = 0;
	// Only full support counts for sampling and image access, so a format the driver supports with
	// caveats does not get the bit.
	if (query(GL_FRAGMENT_TEXTURE) == GL_FULL_SUPPORT)
		usage |= pixel_format_usage::sampled_image;
	if (query(GL_SHADER_IMAGE_LOAD) == GL_FULL_SUPPORT && query(GL_SHADER_IMAGE_STORE) == GL_FULL_SUPPORT)
		usage |= pixel_format_usage::storage_image;
	if (query(GL_DEPTH_RENDERABLE) != 0 && query(GL_STENCIL_RENDERABLE) != 0)
		usage |= pixel_format_usage::depth_stencil_attachment;
	return usage;
}

const char *isText(bool value)
{
	return value ? "is" : "is NOT";
}
} // namespace

gl_context::gl_context(bool debug) : debugContext(debug) {}

gl_context::~gl_context() = default;

// Brings the backend up in a fixed order: context and entry points, capability flags, default
// textures, swap interval, then the scene and depth passes. Later steps read flags set by earlier
// ones, so reordering them needs care. Returns false if a required step fails.
bool gl_context::_initialize(const backend_Impl_Factory &impl, int32_t antialiasing, swap_interval_mode mode,
                             std::optional<float> mipLodBiasValue, uint32_t depthMapResolution)
{
	glOutOfMemoryDetected.store(false);
	backend_impl = impl.createOpenGLBackendImpl();
	if (!backend_impl)
	{
		debug(LOG_ERROR, "Failed to get OpenGL backend implementation");
		return false;
	}
	if (!backend_impl->createGLContext())
	{
		debug(LOG_ERROR, "Failed to create OpenGL context");
		return false;
	}
	if (!initGLContext())
	{
		backend_impl->destroyGLContext();
		return false;
	}
	requestedMsaaSamples = std::max(antialiasing, 0);
	initPixelFormatsSupport();
	chooseInstancedEntryPoints();
	debug(LOG_INFO, "  * Instanced rendering support %s detected", hasInstancedRenderingSupport ? "was" : "was NOT");
	// Desktop contexts are taken to have border clamping; OpenGL ES needs version 3.2 or one of
	// three extensions. applySampler reads this flag.
	borderClampAvailable = !contextIsGLES || GLAD_GL_ES_VERSION_3_2 || GLAD_GL_EXT_texture_border_clamp ||
	                       GLAD_GL_OES_texture_border_clamp || GLAD_GL_NV_texture_border_clamp;
	int w = 0, h = 0;
	backend_impl->getDrawableSize(&w, &h);
	debug(LOG_VX, "Drawable Size: %d x %d", w, h);
	// Negative sizes are raised to 0 before the conversion to unsigned, where -1 would otherwise
	// become 4294967295.
	w = std::max(w, 0);
	h = std::max(h, 0);
	drainGLErrors(true, __LINE__, __func__);
	glViewport(0, 0, w, h);
	drainGLErrors(true, __LINE__, __func__);
	drawableWidth = static_cast<uint32_t>(w);
	drawableHeight = static_cast<uint32_t>(h);
	glCullFace(GL_FRONT);
	drainGLErrors(true, __LINE__, __func__);
	// The scene is at least 2x2 even when the drawable is empty: a 0x0 drawable keeps its own size
	// of 0x0 but gets a 2x2 scene.
	sceneWidth = std::max<uint32_t>(drawableWidth, 2);
	sceneHeight = std::max<uint32_t>(drawableHeight, 2);
	// Common exit for failures after the context is ready. It releases what has been created so
	// far through shutdown, then calls the antialiasing reset hook if there is one.
	auto fail = [&]
	{
		shutdown();
		if (gfxPlatformHooks.resetAntialiasingSetting)
			gfxPlatformHooks.resetAntialiasingSetting();
		return false;
	};
	if (!createDefaultTextures())
		return fail();
	// An unsupported swap mode is not fatal: vsync is tried instead, and the result of that second
	// attempt is not checked.
	if (!backend_impl->setSwapInterval(mode))
	{
		debug(LOG_3D, "Failed to set swap interval: %d; defaulting to vsync on", static_cast<int>(mode));
		backend_impl->setSwapInterval(swap_interval_mode::sync_on);
	}
	// Must be set before any pipeline is built, because build_pipeline passes it to each new
	// program.
	mipLodBias = mipLodBiasValue;
	// A requested resolution of 0 means that a default is chosen from the graphics memory.
	depthBufferResolution = depthMapResolution != 0 ? depthMapResolution : getSuggestedDefaultDepthBufferResolution();
	if (!createSceneRenderpass())
		return fail();
	initDepthPasses(depthBufferResolution);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	if (!contextIsGLES && GLAD_GL_VERSION_3_0)
	{
		// Turns off automatic linear-to-sRGB conversion, so shader output is written to the
		// framebuffer as it is.
		glDisable(GL_FRAMEBUFFER_SRGB);
		checkGLErrors();
	}
	// Framebuffer 0 is the window itself. The viewport, masks and clear below must apply to it and
	// not to an offscreen target.
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glViewport(0, 0, static_cast<GLsizei>(drawableWidth), static_cast<GLsizei>(drawableHeight));
	// Clearing obeys the colour and depth masks, so both are opened first; otherwise parts of the
	// buffers could keep old contents.
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glDepthMask(GL_TRUE);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
	return true;
}

// Loads the GL functions, checks the minimum version and records the limits and capabilities the
// rest of the context relies on. On failure it returns false, and _initialize then destroys the
// context.
bool gl_context::initGLContext()
{
	currentFrameNumber = 1;
	// Has to be known before loading, since it decides which of the two loaders runs. No GL
	// function may be called until the loader has filled in the pointers.
	contextIsGLES = backend_impl->isOpenGLES();
	GLADloadproc proc = backend_impl->getGLGetProcAddress();
	if (!proc)
	{
		debug(LOG_FATAL, "backend_impl->getGLGetProcAddress() returned NULL");
		return false;
	}
	const int loaded = contextIsGLES ? gladLoadGLES2(reinterpret_cast<GLADloadfunc>(proc))
	                                 : gladLoadGL(reinterpret_cast<GLADloadfunc>(proc));
	if (!loaded)
	{
		debug(LOG_FATAL, "gladLoadGLLoader failed");
		return false;
	}
	const std::pair<char *, const char *> infoLines[] = {
	    {infoVendor, "OpenGL Vendor: %s"}, {infoRenderer, "OpenGL Renderer: %s"}, {infoVersion, "OpenGL Version: %s"}};
	const GLenum infoNames[] = {GL_VENDOR, GL_RENDERER, GL_VERSION};
	for (int i = 0; i < 3; ++i)
	{
		snprintf(infoLines[i].first, 256, infoLines[i].second, vxSafeGlGetString(infoNames[i]).c_str());
		crashDumpLine(infoLines[i].first);
		debug(LOG_INFO, "%s", infoLines[i].first);
	}
	rendererInfoText = calculateFormattedRendererInfoString();
	isBlocklistedGraphicsDriver();
	khrDebugAvailable = GLAD_GL_KHR_debug || GLAD_GL_ES_VERSION_3_2;

	std::string line;
	for (const auto &name : getGLExtensions())
	{
		std::string piece = " " + name + ",";
		// Packs names into log lines of up to 160 characters. With 150 already collected, a
		// 15-character piece would make 165, so the line is logged and a new one begins. The test
		// for an empty line keeps an overlong name from logging a blank one.
		if (!line.empty() && line.size() + piece.size() > 160)
		{
			debug(LOG_3D, "OpenGL Extensions:%s", line.c_str());
			line.clear();
		}
		line += piece;
	}
	if (!line.empty())
	{
		line.pop_back(); // the last name has no comma
		debug(LOG_3D, "OpenGL Extensions:%s", line.c_str());
	}
	if (contextIsGLES)
	{
		debug(LOG_3D, "  * OpenGL ES 2.0 %s supported!", isText(GLAD_GL_ES_VERSION_2_0));
		debug(LOG_3D, "  * OpenGL ES 3.0 %s supported!", isText(GLAD_GL_ES_VERSION_3_0));
	}
	else
	{
		debug(LOG_3D, "Notable OpenGL features:");
		const std::pair<const char *, int> versions[] = {{"2.0", GLAD_GL_VERSION_2_0}, {"2.1", GLAD_GL_VERSION_2_1},
		                                                 {"3.0", GLAD_GL_VERSION_3_0}, {"3.1", GLAD_GL_VERSION_3_1},
		                                                 {"3.2", GLAD_GL_VERSION_3_2}, {"3.3", GLAD_GL_VERSION_3_3}};
		for (const auto &[version, flag] : versions)
			debug(LOG_3D, "  * OpenGL %s %s supported!", version, isText(flag));
		debug(LOG_3D, "  * Stencil wrap %s supported.", isText(GLAD_GL_EXT_stencil_wrap));
		debug(LOG_3D, "  * Rectangular texture %s supported.", isText(GLAD_GL_ARB_texture_rectangle));
		debug(LOG_3D, "  * FrameBuffer Object (FBO) %s supported.", isText(GLAD_GL_EXT_framebuffer_object));
		debug(LOG_3D, "  * ARB Vertex Buffer Object (VBO) %s supported.", isText(GLAD_GL_ARB_vertex_buffer_object));
		debug(LOG_3D, "  * NPOT %s supported.", isText(GLAD_GL_ARB_texture_non_power_of_two));
		debug(LOG_3D, "  * texture cube_map %s supported.", isText(GLAD_GL_ARB_texture_cube_map));
		debug(LOG_3D, "  * GL_ARB_timer_query %s supported!", isText(GLAD_GL_ARB_timer_query));
	}
	debug(LOG_3D, "  * Anisotropic filtering %s supported.", isText(GLAD_GL_EXT_texture_filter_anisotropic));
	debug(LOG_3D, "  * KHR_DEBUG support %s detected", khrDebugAvailable ? "was" : "was NOT");
	debug(LOG_3D, "  * glGenerateMipmap support %s detected", glGenerateMipmap ? "was" : "was NOT");

	// The hard minimum is OpenGL 3.0 or OpenGL ES 3.0. Desktop 3.0 passes this test and gets only
	// the warning below, after which start-up continues.
	if (!GLAD_GL_VERSION_3_0 && !GLAD_GL_ES_VERSION_3_0)
	{
		debug(LOG_POPUP, "OpenGL 3.0+ / OpenGL ES 3.0+ not supported! Please upgrade your drivers.");
		return false;
	}
	if (!contextIsGLES && !GLAD_GL_VERSION_3_1)
		debug(LOG_POPUP, "OpenGL 3.1+ is not supported - Please upgrade your drivers or try a different graphics "
		                 "backend.");
	// Desktop contexts keep both flags true; only OpenGL ES asks the driver. Both are passed on
	// whenever a pipeline is built.
	fragHighpFloatAvailable = fragHighpIntAvailable = true;
	if (contextIsGLES)
	{
		GLboolean compiler = GL_FALSE;
		glGetBooleanv(GL_SHADER_COMPILER, &compiler);
		if (compiler != GL_TRUE)
		{
			debug(LOG_FATAL, "Shader compiler is not supported! (GL_SHADER_COMPILER == GL_FALSE)");
			return false;
		}
		GLint range[2] = {0, 0}, precision = 0;
		glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
		// A driver without this precision reports zeros, so a nonzero precision means that highp
		// floats exist.
		fragHighpFloatAvailable = precision != 0;
		range[0] = range[1] = 0;
		precision = 0;
		glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_INT, range, &precision);
		// Integer formats report a precision of 0 even when they are supported, so the test uses
		// the upper range instead. A 32-bit integer typically reports a range of 31 and 30 with
		// precision 0.
		fragHighpIntAvailable = range[1] != 0;
		if (!(fragHighpFloatAvailable && fragHighpIntAvailable))
			debug(LOG_FATAL,
			      "OpenGL ES: Fragment shaders do not support high precision: (highpFloat: %d; highpInt: %d)",
			      fragHighpFloatAvailable, fragHighpIntAvailable);
	}
	const std::string glsl = vxSafeGlGetString(GL_SHADING_LANGUAGE_VERSION);
	debug(LOG_3D, "  * OpenGL GLSL Version : %s", glsl.c_str());
	snprintf(infoGLSL, sizeof(infoGLSL), "OpenGL GLSL Version : %s", glsl.c_str());
	crashDumpLine(infoGLSL);

	const std::pair<GLenum, const char *> limits[] = {
	    {GL_MAX_TEXTURE_IMAGE_UNITS, "  * Total number of Texture Image Units (TIUs) supported is %d."},
	    {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, "  * Total number of Texture Image Units ARB(TIUAs) supported is %d."},
	    {GL_SAMPLE_BUFFERS, "  * (current) Max Sample buffer is %d."},
	    {GL_SAMPLES, "  * (current) Max Sample level is %d."},
	    {GL_MAX_VERTEX_ATTRIBS, "  * (current) Max vertex attribute locations is %d."},
	    {GL_MAX_ARRAY_TEXTURE_LAYERS, "  * (current) Max array texture layers is %d."}};
	GLint maxVertexAttribs = 0;
	for (const auto &[name, text] : limits)
	{
		// The value is reset for each limit, so a failed query logs 0 rather than the previous
		// limit's number.
		GLint value = 0;
		glGetIntegerv(name, &value);
		debug(LOG_3D, text, value);
		if (name == GL_MAX_VERTEX_ATTRIBS)
			maxVertexAttribs = value;
		if (name == GL_MAX_ARRAY_TEXTURE_LAYERS)
			maxArrayTextureLayers = value;
	}
	if (uint32_t vram = get_estimated_vram_mb(false))
		debug(LOG_3D, "  * Estimated VRAM is %u MiB", vram);
	// Without a reported limit the table below would have no entries and no attribute could be
	// recorded, so 8 is assumed.
	if (maxVertexAttribs == 0)
	{
		debug(LOG_3D, "GL_MAX_VERTEX_ATTRIBS did not return a value - defaulting to 8");
		maxVertexAttribs = 8;
	}
	// One flag per attribute location, all disabled. enableVertexAttribArray and
	// disableVertexAttribArray check locations against this size.
	enabledVertexAttribIndexes.assign(static_cast<size_t>(maxVertexAttribs), false);
	// Empties the error queue first, so leftovers from the queries above are not blamed on the
	// calls that follow.
	drainGLErrors(false, __LINE__, __func__);
	if (khrDebugAvailable)
		enableDebugMessageCallbacks();
	if (!contextIsGLES && GLAD_GL_VERSION_3_0)
	{
		defaultVAO = 0;
		if (!glGenVertexArrays)
		{
			debug(LOG_FATAL, "glGenVertexArrays is not available, but context is OpenGL 3.0+");
			return false;
		}
		// Core profile contexts have no usable vertex array object 0, and attribute calls fail
		// without one. This single object is created and left bound, so it holds the attribute and
		// index buffer state set by the bind methods.
		glGenVertexArrays(1, &defaultVAO);
		drainGLErrors(true, __LINE__, __func__);
		glBindVertexArray(defaultVAO);
		drainGLErrors(true, __LINE__, __func__);
	}
	glMakePerfQueries();
	drainGLErrors(true, __LINE__, __func__);
	if (GLAD_GL_EXT_texture_filter_anisotropic)
	{
		glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxTextureAnisotropy);
		debug(LOG_3D, "  * (current) maxTextureAnisotropy: %f", static_cast<double>(maxTextureAnisotropy));
		drainGLErrors(true, __LINE__, __func__);
	}
	// Reserves only the name. Storage comes with the first bind_streamed_vertex_buffers call,
	// which also sizes it.
	glGenBuffers(1, &streamedVertexBuffer);
	// Rows of uploaded pixels are tightly packed. Under GL's default alignment of 4, a row of 3
	// RGB pixels, 9 bytes long, would be read as 12 and the image would shear.
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	drainGLErrors(true, __LINE__, __func__);
	debug(LOG_INFO, "Success");
	return true;
}

// Picks the three instancing functions from the core version or an extension. The flag and the
// selected pointers are set from the same values, so they cannot disagree. It must run after the
// loader and before the first instanced draw.
void gl_context::chooseInstancedEntryPoints()
{
	PFNGLDRAWARRAYSINSTANCEDPROC drawArrays = nullptr;
	PFNGLDRAWELEMENTSINSTANCEDPROC drawElements = nullptr;
	PFNGLVERTEXATTRIBDIVISORPROC divisor = nullptr;
	if (contextIsGLES)
	{
		// On OpenGL ES all three functions come from one source, core 3.0 or a single extension.
		if (GLAD_GL_ES_VERSION_3_0)
			drawArrays = glDrawArraysInstanced, drawElements = glDrawElementsInstanced, divisor = glVertexAttribDivisor;
		else if (GLAD_GL_EXT_instanced_arrays)
			drawArrays = glDrawArraysInstancedEXT, drawElements = glDrawElementsInstancedEXT,
			divisor = glVertexAttribDivisorEXT;
		else if (GLAD_GL_ANGLE_instanced_arrays)
			drawArrays = glDrawArraysInstancedANGLE, drawElements = glDrawElementsInstancedANGLE,
			divisor = glVertexAttribDivisorANGLE;
	}
	else
	{
		if (GLAD_GL_VERSION_3_1)
			drawArrays = glDrawArraysInstanced, drawElements = glDrawElementsInstanced;
		else if (GLAD_GL_ARB_draw_instanced)
			drawArrays = glDrawArraysInstancedARB, drawElements = glDrawElementsInstancedARB;
		// On desktop, divisors arrived later than instanced draws, so they are chosen separately.
		// A 3.2 context with ARB_instanced_arrays pairs the core draw calls with the ARB divisor;
		// without that extension, instancing is reported as unsupported.
		if (GLAD_GL_VERSION_3_3)
			divisor = glVertexAttribDivisor;
		else if (GLAD_GL_ARB_instanced_arrays)
			divisor = glVertexAttribDivisorARB;
	}
	hasInstancedRenderingSupport = drawArrays && drawElements && divisor;
	glSelectInstancedEntryPoints(drawArrays, drawElements, divisor);
}

// Fills two tables indexed by pixel format, row 0 for 2D textures and row 1 for arrays, and then
// finds the multisampling limit. Entries that are not touched stay 0, meaning unsupported.
void gl_context::initPixelFormatsSupport()
{
	// One extra entry, because formats are used directly as indexes and the highest one equals
	// MAX_PIXEL_FORMAT. Clearing the rows also drops results from an earlier start.
	for (auto &row : textureFormatsSupport)
		row.assign(MAX_PIXEL_FORMAT + 1, 0);
	textureArraysAvailable =
	    contextIsGLES ? GLAD_GL_ES_VERSION_3_0 != 0 : (GLAD_GL_VERSION_3_0 || GLAD_GL_EXT_texture_array);
	auto query2D = [&](pixel_format f)
	{ textureFormatsSupport[0][static_cast<size_t>(f)] = getPixelFormatUsageSupport(GL_TEXTURE_2D, f, contextIsGLES); };
	auto queryArray = [&](pixel_format f)
	{
		if (textureArraysAvailable)
			textureFormatsSupport[1][static_cast<size_t>(f)] =
			    getPixelFormatUsageSupport(GL_TEXTURE_2D_ARRAY, f, contextIsGLES);
	};
	// Marks a 2D format as supported on the strength of its extension alone, without asking
	// getPixelFormatUsageSupport.
	auto set2D = [&](pixel_format f) { textureFormatsSupport[0][static_cast<size_t>(f)] = 1; };
	auto sampled2D = [&](pixel_format f)
	{ return (textureFormatsSupport[0][static_cast<size_t>(f)] & pixel_format_usage::sampled_image) != 0; };
	using pf = pixel_format;
	for (pf f : {pf::RGBA8_UNORM, pf::BGRA8_UNORM, pf::RGB8_UNORM, pf::R8_UNORM})
		query2D(f), queryArray(f);
	if (contextIsGLES && GLAD_GL_EXT_texture_rg)
		query2D(pf::RG8_UNORM);
	if (!contextIsGLES && (GLAD_GL_VERSION_3_0 || GLAD_GL_ARB_texture_rg))
		query2D(pf::RG8_UNORM), queryArray(pf::RG8_UNORM);
	if (GLAD_GL_EXT_texture_compression_s3tc)
	{
		const bool arrays =
		    contextIsGLES ? GLAD_GL_ES_VERSION_3_0 != 0 : (GLAD_GL_VERSION_3_0 || GLAD_GL_EXT_texture_array);
		for (pf f : {pf::RGB_BC1_UNORM, pf::RGBA_BC2_UNORM, pf::RGBA_BC3_UNORM})
		{
			query2D(f);
			if (arrays)
				queryArray(f);
		}
	}
	else if (contextIsGLES)
	{
		if (GLAD_GL_ANGLE_texture_compression_dxt3)
			set2D(pf::RGBA_BC2_UNORM);
		if (GLAD_GL_ANGLE_texture_compression_dxt5)
			set2D(pf::RGBA_BC3_UNORM);
		if ((GLAD_GL_ANGLE_texture_compression_dxt3 || GLAD_GL_ANGLE_texture_compression_dxt5) &&
		    GLAD_GL_EXT_texture_compression_dxt1)
			query2D(pf::RGB_BC1_UNORM);
	}
	if (!contextIsGLES && GLAD_GL_ARB_texture_compression_rgtc)
		query2D(pf::R_BC4_UNORM), query2D(pf::RG_BC5_UNORM);
	if ((!contextIsGLES && GLAD_GL_ARB_texture_compression_bptc) ||
	    (contextIsGLES && GLAD_GL_EXT_texture_compression_bptc))
		query2D(pf::RGBA_BPTC_UNORM), queryArray(pf::RGBA_BPTC_UNORM);
	if (contextIsGLES && GLAD_GL_OES_compressed_ETC1_RGB8_texture)
		set2D(pf::RGB8_ETC1);
	const std::pair<pf, pf> etcWithBC[] = {{pf::RGB8_ETC2, pf::RGB_BC1_UNORM},
	                                       {pf::RGBA8_ETC2_EAC, pf::RGBA_BC3_UNORM},
	                                       {pf::R11_EAC, pf::R_BC4_UNORM},
	                                       {pf::RG11_EAC, pf::RG_BC5_UNORM}};
	// OpenGL ES 3.0 includes these ETC2 and EAC formats. On desktop each one is looked up only
	// when its BC counterpart cannot be sampled, for example RGB8_ETC2 only without RGB_BC1_UNORM.
	// The BC entries must therefore be filled in before this loop.
	for (const auto &[etc, bc] : etcWithBC)
	{
		if (contextIsGLES && GLAD_GL_ES_VERSION_3_0)
			query2D(etc), queryArray(etc);
		else if (!contextIsGLES && GLAD_GL_ARB_ES3_compatibility && !sampled2D(bc))
			query2D(etc);
	}
	if (contextIsGLES && GLAD_GL_KHR_texture_compression_astc_ldr)
		set2D(pf::ASTC_4x4_UNORM), queryArray(pf::ASTC_4x4_UNORM);

	msaaColorInternalFormat = GL_RGBA8;
	msaaColorBaseFormat = GL_RGBA;
	GLint samples = 0;
	if (contextIsGLES)
	{
		// Supported sample counts are returned in descending order, so asking for a single value
		// yields the largest.
		if (glGetInternalformativ)
			glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_SAMPLES, 1, &samples);
	}
	else
	{
		glGetIntegerv(GL_MAX_SAMPLES, &samples);
		if (GLAD_GL_ARB_internalformat_query2 && glGetInternalformativ)
			glGetInternalformativ(GL_RENDERBUFFER, msaaColorInternalFormat, GL_SAMPLES, 1, &samples);
	}
	// Keeps the limit between 0 and 16: a driver reporting 32 gives 16, and a negative value gives
	// 0.
	maxMsaaSamples = std::min(std::max(samples, 0), 16);
}

bool gl_context::createDefaultTextures()
{
	drainGLErrors(false, __LINE__, __func__);
	defaultTexture =
	    dynamic_cast<gl_texture *>(create_texture(1, 2, 2, pixel_format::RGBA8_UNORM, "<default_texture>"));
	if (!checkGLErrors())
		return false;
	defaultTextureArray = dynamic_cast<gl_texture_array *>(
	    create_texture_array(1, 1, 2, 2, pixel_format::RGBA8_UNORM, "<default_array_texture>"));
	if (!checkGLErrors())
		return false;
	// A depth texture with 3 layers. It gets no upload, so its contents stay undefined, unlike
	// those of the two colour textures below.
	defaultDepthMap = create_gpurendered_texture_array(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 2, 2, 3,
	                                                   "<default_depth_map>");
	if (!checkGLErrors())
		return false;
	if (!defaultDepthMap)
		debug(LOG_INFO, "Failed to create default depth texture??");
	iV_Image blank;
	blank.allocate(2, 2, 4, true);
	if (!defaultTexture || !defaultTexture->upload_sub(0, 0, 0, blank))
		debug(LOG_ERROR, "Failed to upload default texture??");
	if (!checkGLErrors())
		return false;
	if (!defaultTextureArray || !defaultTextureArray->upload_layer(0, 0, blank))
		debug(LOG_ERROR, "Failed to upload default array texture??");
	if (!checkGLErrors())
		return false;
	// The array texture was created without GL storage, so flush has to follow the upload of its
	// one layer.
	if (defaultTextureArray)
		defaultTextureArray->flush();
	return checkGLErrors();
}

bool gl_context::isBlocklistedGraphicsDriver() const
{
	debug(LOG_3D, "Checking: Renderer: \"%s\", Version: \"%s\"", vxSafeGlGetString(GL_RENDERER).c_str(),
	      vxSafeGlGetString(GL_VERSION).c_str());
	return false;
}

// Registers the message callback, then switches output on. A missing entry point returns false and
// is not fatal, as initGLContext ignores the result.
bool gl_context::enableDebugMessageCallbacks()
{
	// OpenGL ES before 3.2 exposes these functions under KHR-suffixed names; the same choice is
	// made in labelTexture.
	const bool khrSuffix = contextIsGLES && !GLAD_GL_ES_VERSION_3_2 && GLAD_GL_KHR_debug;
	PFNGLDEBUGMESSAGECALLBACKPROC callback = khrSuffix ? glDebugMessageCallbackKHR : glDebugMessageCallback;
	PFNGLDEBUGMESSAGECONTROLPROC control = khrSuffix ? glDebugMessageControlKHR : glDebugMessageControl;
	if (!callback || !control)
	{
		debug(LOG_3D, "Failed to enable KHR_debug message callback");
		return false;
	}
	callback(khr_callback, nullptr);
	drainGLErrors(true, __LINE__, __func__);
	glEnable(GL_DEBUG_OUTPUT);
	drainGLErrors(true, __LINE__, __func__);
	// Mutes messages of notification severity from all sources and types; the others still reach
	// the callback.
	control(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr, GL_FALSE);
	drainGLErrors(true, __LINE__, __func__);
	debug(LOG_3D, "Enabling KHR_debug message callback");
	return true;
}

// Builds a text such as "OpenGL ES 3.2 (renderer name)". The version comes from the integer
// queries where they work, and otherwise from parsing the version string.
std::string gl_context::calculateFormattedRendererInfoString() const
{
	GLint major = 0, minor = 0;
	vx_GetGLIntegerv(GL_MAJOR_VERSION, &major);
	vx_GetGLIntegerv(GL_MINOR_VERSION, &minor);
	std::string version;
	if (major < 1)
	{
		const GLubyte *raw = glGetString ? glGetString(GL_VERSION) : nullptr;
		if (!raw)
		{
			version = "<unknown version>";
		}
		else
		{
			const char *text = reinterpret_cast<const char *>(raw);
			// OpenGL ES puts a prefix before its version number. Skipping it turns "OpenGL ES 3.2
			// ..." into "3.2 ...", which sscanf can read; the longer prefixes are 13 characters,
			// the shorter one 10.
			if (!strncmp(text, "OpenGL ES-CM ", 13) || !strncmp(text, "OpenGL ES-CL ", 13))
				text += 13;
			else if (!strncmp(text, "OpenGL ES ", 10))
				text += 10;
			// Both start at 0, so a string that does not begin with a number gives "0.0".
			int ma = 0, mi = 0;
			sscanf(text, "%d.%d", &ma, &mi);
			version = std::to_string(ma) + "." + std::to_string(mi);
		}
	}
	else
	{
		version = std::to_string(major) + "." + std::to_string(minor);
	}
	std::string result = std::string("OpenGL ") + (contextIsGLES ? "ES " : "") + version;
	const GLubyte *renderer = glGetString ? glGetString(GL_RENDERER) : nullptr;
	if (renderer)
		result += std::string(" (") + reinterpret_cast<const char *>(renderer) + ")";
	return result;
}

// The four info entries are empty until initGLContext has run. The extension list is gathered anew
// on each call and joined with single spaces.
std::map<std::string, std::string> gl_context::getBackendGameInfo()
{
	std::string extensions;
	for (const auto &name : getGLExtensions())
		extensions += (extensions.empty() ? "" : " ") + name;
	return {{"openGL_vendor", infoVendor},
	        {"openGL_renderer", infoRenderer},
	        {"openGL_version", infoVersion},
	        {"openGL_GLSL_version", infoGLSL},
	        {"GL_EXTENSIONS", extensions}};
}

// Suggests 4096 for machines with plenty of memory and 2048 otherwise, including when the amount
// cannot be determined.
uint32_t gl_context::getSuggestedDefaultDepthBufferResolution() const
{
	if (GLAD_GL_NVX_gpu_memory_info)
	{
		GLint kib = 0;
		glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &kib);
		debug(LOG_3D, "GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX: %d", kib);
		// The extension reports KiB, so the threshold of 8388608 is 8 GiB (8 x 1024 x 1024).
		return kib >= 8388608 ? 4096 : 2048;
	}
	const std::string vendor = vxSafeGlGetString(GL_VENDOR);
	// Apple's own graphics chips share system memory, so RAM is used as the measure: 16384 MB or
	// more gives 4096. Without the hook the amount counts as 0, which gives 2048.
	if (vendor == "Apple" && vxSafeGlGetString(GL_RENDERER).rfind("Apple", 0) == 0)
		return (gfxPlatformHooks.systemRamMB ? gfxPlatformHooks.systemRamMB() : 0) >= 16384 ? 4096 : 2048;
	return 2048;
}

// Recompiles programs in place from the creation info kept in the table. Entries keep their
// positions, so existing handles remain valid, but pointers to the old programs do not.
void gl_context::rebuildPipelines(bool onlyLightingDependent)
{
	for (auto &entry : pipelineTable)
	{
		// With the filter on, only programs that use shadow or point light defines are rebuilt,
		// since lighting constants do not affect the others.
		if (onlyLightingDependent && !(entry.pso->usesShadowDefines || entry.pso->usesPointLightDefines))
			continue;
		// Frees the old program before the new one is built, so the two do not exist side by side.
		entry.pso.reset();
		entry.pso = std::make_unique<gl_pipeline_state_object>(*this, fragHighpFloatAvailable, fragHighpIntAvailable,
		                                                       true, entry.info, mipLodBias, shadowConstants);
		// The new program is now GL's current one, whichever entry was bound before.
		current_program = nullptr;
	}
}

// Unchanged values return at once, which avoids a costly recompile. New values must be stored
// before the rebuild, because rebuildPipelines reads them from the member.
bool gl_context::setShadowConstants(lighting_constants values)
{
	if (values == shadowConstants)
		return true;
	shadowConstants = values;
	rebuildPipelines(true);
	return true;
}

bool gl_context::debugRecompileAllPipelines()
{
	rebuildPipelines(false);
	return true;
}

// Releases GL objects first and the context last, since deleting GL objects needs a live context.
// It also runs after a failed start, so it checks function pointers and object names before using
// them. A second call does nothing, because backend_impl is null by then.
void gl_context::shutdown()
{
	if (!backend_impl)
		return;
	if (glClear)
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
	if (glDeleteFramebuffers)
		deleteSceneRenderpass();
	if (glDeleteFramebuffers && !depthFBO.empty())
		glDeleteFramebuffers(static_cast<GLsizei>(depthFBO.size()), depthFBO.data());
	depthFBO.clear();
	delete depthTexture;
	depthTexture = nullptr;
	delete defaultTexture;
	defaultTexture = nullptr;
	delete defaultTextureArray;
	defaultTextureArray = nullptr;
	delete defaultDepthMap;
	defaultDepthMap = nullptr;
	if (streamedVertexBuffer && glDeleteBuffers)
		glDeleteBuffers(1, &streamedVertexBuffer);
	streamedVertexBuffer = 0;
	glDeletePerfQueries();
	if (!contextIsGLES && GLAD_GL_VERSION_3_0 && defaultVAO && glDeleteVertexArrays)
		glDeleteVertexArrays(1, &defaultVAO);
	defaultVAO = 0;
	// This points at a program owned by pipelineTable, so it is cleared before the table destroys
	// those programs.
	current_program = nullptr;
	pipelineTable.clear();
	// The context's own textures are deleted above, so whatever remains in this list belongs to
	// other code that did not release it. Each one is logged by name before the assertion.
	auto &live = debugLiveTextures();
	if (!live.empty())
	{
		for (gl_texture *texture : live)
			debug(LOG_ERROR, "Texture resource not cleaned up: %p (name: %s)", static_cast<void *>(texture),
			      texture->debugName.c_str());
		ASSERT(false, "There are %zu textures that were not cleaned up.", live.size());
	}
	backend_impl->destroyGLContext();
	backend_impl.reset();
}
} // namespace gfx_api
