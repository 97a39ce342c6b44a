// OpenGL limits, video memory estimate, debug markers and groups, GPU timer queries, and the shading
// language level of the current context.
#include "lib/ivis_opengl/gfx_api_gl.h"

#include "lib/framework/debug.h"

#include <cstdio>

namespace gfx_api
{
namespace
{
// GL query names indexed by PERF_POINT. They are meaningful only while perfQueriesMade is true:
// deletion clears that flag but leaves the old numbers in place.
GLuint perfQueries[PERF_COUNT] = {};
bool perfSamplingActive = false;
bool perfQueriesMade = false;

// Returns the entry point to call, or null when debug groups are unavailable, so callers test the
// result instead of repeating the version checks. An ES context below 3.2 gets these functions
// from the extension under KHR-suffixed names; desktop GL and ES 3.2 use the plain names.
PFNGLPUSHDEBUGGROUPPROC pushDebugGroupEntry(const gl_context &ctx)
{
	if (!ctx.khrDebugAvailable || !(GLAD_GL_KHR_debug || GLAD_GL_ES_VERSION_3_2))
		return nullptr;
	if (ctx.contextIsGLES && GLAD_GL_KHR_debug && !GLAD_GL_ES_VERSION_3_2)
		return glPushDebugGroupKHR;
	return glPushDebugGroup;
}

// Must test the same conditions as pushDebugGroupEntry. If one returned null where the other did
// not, pushes and pops would no longer pair up and the GL debug group stack would drift.
PFNGLPOPDEBUGGROUPPROC popDebugGroupEntry(const gl_context &ctx)
{
	if (!ctx.khrDebugAvailable || !(GLAD_GL_KHR_debug || GLAD_GL_ES_VERSION_3_2))
		return nullptr;
	if (ctx.contextIsGLES && GLAD_GL_KHR_debug && !GLAD_GL_ES_VERSION_3_2)
		return glPopDebugGroupKHR;
	return glPopDebugGroup;
}
} // namespace

void glMakePerfQueries()
{
	// The perfQueriesMade test makes a second call harmless: generating again would overwrite the
	// stored names, and the first set could no longer be deleted.
	if (GLAD_GL_ARB_timer_query && glGenQueries && !perfQueriesMade)
	{
		glGenQueries(PERF_COUNT, perfQueries);
		perfQueriesMade = true;
	}
}

void glDeletePerfQueries()
{
	if (perfQueriesMade && GLAD_GL_ARB_timer_query && glDeleteQueries)
		glDeleteQueries(PERF_COUNT, perfQueries);
	// Cleared even when nothing was deleted, so a later glMakePerfQueries can fill the array
	// again.
	perfQueriesMade = false;
}

int32_t gl_context::get_context_value(const context_value property)
{
	GLint value = 0;
	switch (property)
	{
	case context_value::MAX_ELEMENTS_VERTICES:
		glGetIntegerv(GL_MAX_ELEMENTS_VERTICES, &value);
		break;
	case context_value::MAX_ELEMENTS_INDICES:
		glGetIntegerv(GL_MAX_ELEMENTS_INDICES, &value);
		break;
	case context_value::MAX_TEXTURE_SIZE:
		glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
		break;
	case context_value::MAX_SAMPLES:
		// Answered from the member, without asking GL.
		return maxMsaaSamples;
	case context_value::MAX_ARRAY_TEXTURE_LAYERS:
		glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &value);
		break;
	case context_value::MAX_VERTEX_ATTRIBS:
		glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &value);
		break;
	case context_value::MAX_VERTEX_OUTPUT_COMPONENTS:
		if (!contextIsGLES)
		{
			// GL_MAX_VERTEX_OUTPUT_COMPONENTS exists from desktop GL 3.2 on; the older query also
			// counts single float components, so both results share a unit.
			glGetIntegerv(GLAD_GL_VERSION_3_2 ? GL_MAX_VERTEX_OUTPUT_COMPONENTS : GL_MAX_VARYING_FLOATS, &value);
		}
		else if (GLAD_GL_ES_VERSION_3_0)
		{
			glGetIntegerv(GL_MAX_VERTEX_OUTPUT_COMPONENTS, &value);
		}
		else
		{
			glGetIntegerv(GL_MAX_VARYING_VECTORS, &value);
			// ES 2.0 counts four-component vectors, whereas the other branches count components: 8
			// vectors become 32.
			value *= 4;
		}
		break;
	default:
		debug(LOG_FATAL, "Unrecognised property type");
		glGetIntegerv(GL_INVALID_ENUM, &value);
		drainGLErrors(false, __LINE__, __func__);
		return 0;
	}
	return value;
}

// Tries the driver extensions first, then the shared-memory case, and returns 0 when no estimate
// can be had. Both extensions report KiB, so 8388608 becomes 8192 MB.
uint32_t gl_context::get_estimated_vram_mb(bool dedicatedOnly)
{
	if (GLAD_GL_NVX_gpu_memory_info)
	{
		GLint kib = 0;
		glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &kib);
		debug(LOG_3D, "GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX: %d", kib);
		if (kib > 0)
			return static_cast<uint32_t>(kib / 1024);
	}
	else if (!dedicatedOnly && GLAD_GL_ATI_meminfo)
	{
		// This query writes four integers, so a single GLint would be overrun. It reports memory
		// free at the moment, not dedicated memory, which is why dedicatedOnly skips it.
		GLint values[4] = {0, 0, 0, 0};
		glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, values);
		if (values[0] > 0)
		{
			debug(LOG_3D, "GL_TEXTURE_FREE_MEMORY_ATI [0: total pool avail]: %d", values[0]);
			debug(LOG_3D, "GL_TEXTURE_FREE_MEMORY_ATI [1: largest pool avail]: %d", values[1]);
			return static_cast<uint32_t>(values[0] / 1024);
		}
	}
	const std::string vendor = vxSafeGlGetString(GL_VENDOR);
	const std::string renderer = vxSafeGlGetString(GL_RENDERER);
	if (vendor == "Apple" && renderer.rfind("Apple", 0) == 0)
		return static_cast<uint32_t>(std::max(gfxPlatformHooks.systemRamMB ? gfxPlatformHooks.systemRamMB() : 0, 0));
	return 0;
}

void gl_context::debugStringMarker(const char *str)
{
	if (GLAD_GL_GREMEDY_string_marker && glStringMarkerGREMEDY)
		glStringMarkerGREMEDY(0, str);
}

void gl_context::debugSceneBegin(const char *descr)
{
	// Length -1 tells GL that descr is null-terminated. Each group pushed here needs one
	// debugSceneEnd call.
	if (auto push = pushDebugGroupEntry(*this))
		push(GL_DEBUG_SOURCE_APPLICATION, 0, -1, descr);
}

void gl_context::debugSceneEnd(const char *)
{
	if (auto pop = popDebugGroupEntry(*this))
		pop();
}

bool gl_context::debugPerfAvailable()
{
	return GLAD_GL_ARB_timer_query != 0;
}

bool gl_context::debugPerfStart(size_t sample)
{
	if (!GLAD_GL_ARB_timer_query)
		return false;
	char text[80];
	snprintf(text, sizeof(text), "Starting performance sample %02zu", sample);
	if (GLAD_GL_GREMEDY_string_marker && glStringMarkerGREMEDY)
		glStringMarkerGREMEDY(0, text);
	// From here on debugPerfBegin and debugPerfEnd issue timer queries, provided glMakePerfQueries
	// has run; before that they only push and pop groups.
	perfSamplingActive = true;
	return true;
}

void gl_context::debugPerfStop()
{
	perfSamplingActive = false;
}

// The debug group is pushed whether or not sampling is on. GL allows one active GL_TIME_ELAPSED
// query at a time, so measured points must not nest or overlap.
void gl_context::debugPerfBegin(PERF_POINT pp, const char *descr)
{
	if (auto push = pushDebugGroupEntry(*this))
		push(GL_DEBUG_SOURCE_APPLICATION, static_cast<GLuint>(pp), -1, descr);
	if (perfSamplingActive && perfQueriesMade && pp >= 0 && pp < PERF_COUNT)
		glBeginQuery(GL_TIME_ELAPSED, perfQueries[pp]);
}

void gl_context::debugPerfEnd(PERF_POINT pp)
{
	if (auto pop = popDebugGroupEntry(*this))
		pop();
	// Tests the same conditions as debugPerfBegin, so sampling should not be switched between the
	// two calls. No query name is passed: GL ends whichever query is active for this target.
	if (perfSamplingActive && perfQueriesMade && pp >= 0 && pp < PERF_COUNT)
		glEndQuery(GL_TIME_ELAPSED);
}

uint64_t gl_context::debugGetPerfValue(PERF_POINT pp)
{
	// A point never measured reads 0: GL leaves the value as it was. Without the timer queries there are no names
	// to ask and no entry point to call.
	GLuint64 value = 0;
	// GL_QUERY_RESULT waits until the GPU has finished the query, so reading right after
	// debugPerfEnd can stall. The result is in nanoseconds.
	if (perfQueriesMade && pp >= 0 && pp < PERF_COUNT)
		glGetQueryObjectui64v(perfQueries[pp], GL_QUERY_RESULT, &value);
	return value;
}

// Maps the context version to an index into the desktop version lines, then clamps it to the
// caller's range. GL 3.0 gives 1, 3.3 gives 4, 4.0 gives 5, 4.1 and later give 6, and anything
// below 3.0 gives 0.
int getMaximumShaderVersionForCurrentGLContext(int minSupportedShaderVersion, int maxSupportedShaderVersion)
{
	ASSERT(minSupportedShaderVersion <= maxSupportedShaderVersion,
	       "minSupportedShaderVersion > maxSupportedShaderVersion");
	GLint major = 0, minor = 0;
	vx_GetGLIntegerv(GL_MAJOR_VERSION, &major);
	vx_GetGLIntegerv(GL_MINOR_VERSION, &minor);
	int level = 0;
	if (major >= 5 || (major == 4 && minor >= 1))
		level = 6;
	else if (major == 4)
		level = 5;
	else if (major == 3)
		level = std::min(minor + 1, 4);
	return std::min(std::max(level, minSupportedShaderVersion), maxSupportedShaderVersion);
}

int getMaximumShaderVersionForCurrentGLESContext(int minSupportedShaderVersion, int maxSupportedShaderVersion)
{
	ASSERT(minSupportedShaderVersion <= maxSupportedShaderVersion,
	       "minSupportedShaderVersion > maxSupportedShaderVersion");
	GLint major = 0;
	vx_GetGLIntegerv(GL_MAJOR_VERSION, &major);
	// ES has two levels, 0 below version 3 and 1 from version 3 on, matching the order of the ES
	// version lines.
	const int level = major >= 3 ? 1 : 0;
	return std::min(std::max(level, minSupportedShaderVersion), maxSupportedShaderVersion);
}
} // namespace gfx_api
