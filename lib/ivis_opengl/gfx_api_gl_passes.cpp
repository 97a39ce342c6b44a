// OpenGL frames: shadow depth passes into the layers of one depth texture, the (multisampled) scene pass
// with its resolve, presentation, window size changes and screenshots.
#include "lib/ivis_opengl/gfx_api_gl.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/ivimage.h"

#include <cstdlib>

namespace gfx_api
{
namespace
{
// Turns a glCheckFramebufferStatus result into its constant's name for the error logs below. A
// value without a case, GL_FRAMEBUFFER_COMPLETE included, comes back as "Other".
const char *framebufferStatusName(GLenum status)
{
	switch (status)
	{
	case GL_FRAMEBUFFER_UNDEFINED:
		return "GL_FRAMEBUFFER_UNDEFINED";
	case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
		return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
	case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
		return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
	case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
		return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
	case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
		return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
	case GL_FRAMEBUFFER_UNSUPPORTED:
		return "GL_FRAMEBUFFER_UNSUPPORTED";
	case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
		return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
	case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
		return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
	default:
		return "Other";
	}
}

// The extension flag is not enough by itself: glInvalidateFramebuffer is a pointer filled in at
// run time, so it is tested as well before endSceneRenderPass calls through it.
bool desktopInvalidate()
{
	return GLAD_GL_ARB_invalidate_subdata && glInvalidateFramebuffer;
}
} // namespace

// Rebuilds the shadow targets from scratch: old framebuffers and texture go first, then one depth
// texture array is made with a layer per pass and a framebuffer per layer. The pass count is read
// from requestedDepthPasses, so the caller stores it beforehand. With zero passes it just frees
// and returns false, leaving depthFBO empty so that beginDepthPass refuses every index.
bool gl_context::initDepthPasses(size_t resolution)
{
	const uint64_t asked = requestedDepthPasses;
	// The member keeps the clamped count: a request for 5 is stored as 3, and that number sizes
	// both the texture array and the loop below.
	requestedDepthPasses = std::min<uint64_t>(asked, 3);
	if (asked >= 2 && !GLAD_GL_VERSION_3_0 && !GLAD_GL_ES_VERSION_3_0)
		debug(LOG_ERROR, "Cannot create depth texture array - requires OpenGL 3.0+ / OpenGL ES 3.0+ - this will fail");
	if (glDeleteFramebuffers && !depthFBO.empty())
		glDeleteFramebuffers(static_cast<GLsizei>(depthFBO.size()), depthFBO.data());
	depthFBO.clear();
	delete depthTexture;
	depthTexture = nullptr;
	if (requestedDepthPasses == 0)
		return false;
	depthTexture = create_gpurendered_texture_array(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, resolution,
	                                                resolution, requestedDepthPasses, "<depth map>");
	if (!depthTexture)
	{
		debug(LOG_ERROR, "Failed to create depth texture");
		return false;
	}
	glBindTexture(GL_TEXTURE_2D_ARRAY, depthTexture->textureName);
	// With these two settings a shadow sampler returns a comparison instead of the raw depth:
	// against a stored depth of 0.5, a reference of 0.4 yields 1 and 0.6 yields 0.
	glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
	glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
	glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
	for (uint64_t i = 0; i < requestedDepthPasses; ++i)
	{
		GLuint fbo = 0;
		glGenFramebuffers(1, &fbo);
		depthFBO.push_back(fbo);
		glBindFramebuffer(GL_FRAMEBUFFER, fbo);
		// Framebuffer i writes layer i, so the index given to beginDepthPass also picks the layer.
		if (glFramebufferTextureLayer)
			glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depthTexture->textureName, 0,
			                          static_cast<GLint>(i));
		else
			ASSERT(false, "glFramebufferTextureLayer is not available?");
		// There is a depth attachment but no colour one. Switching the draw and read buffers off,
		// before the status check, keeps desktop GL from reporting the framebuffer as incomplete
		// for want of a colour image.
		const GLenum none = GL_NONE;
		glDrawBuffers(1, &none);
		glReadBuffer(GL_NONE);
		const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
		if (status != GL_FRAMEBUFFER_COMPLETE)
			debug(LOG_ERROR, "Failed to create framebuffer with error: %s", framebufferStatusName(status));
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
	}
	return true;
}

// Rebuilds just when a value differs, because initDepthPasses discards the depth contents. Both
// members are stored before the call: initDepthPasses reads the pass count from its member, and
// beginDepthPass uses the stored resolution as its viewport size.
bool gl_context::setDepthPassProperties(size_t numDepthPasses, size_t resolution)
{
	if (numDepthPasses != requestedDepthPasses || resolution != depthBufferResolution)
	{
		requestedDepthPasses = numDepthPasses;
		depthBufferResolution = resolution;
		initDepthPasses(resolution);
	}
	return true;
}

void gl_context::beginDepthPass(size_t idx)
{
	ASSERT_OR_RETURN(, idx < depthFBO.size(), "Invalid depth pass #: %zu", idx);
	glBindFramebuffer(GL_FRAMEBUFFER, depthFBO[idx]);
	glViewport(0, 0, static_cast<GLsizei>(depthBufferResolution), static_cast<GLsizei>(depthBufferResolution));
	// glClear obeys the depth mask, and a pipeline bound earlier may have left it off. Without
	// this line the previous depths would survive the clear.
	glDepthMask(GL_TRUE);
	glClear(GL_DEPTH_BUFFER_BIT);
}

void gl_context::endCurrentDepthPass()
{
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Puts the scene targets back to the empty state. Zeroed handles let a repeated call skip them,
// and a zero sceneMsaaColorRenderbuffer also tells endSceneRenderPass that there is nothing to
// resolve. Since createSceneRenderpass begins here, objects left by a build that stopped halfway
// are released on the next attempt.
void gl_context::deleteSceneRenderpass()
{
	if (glDeleteFramebuffers)
	{
		if (!sceneFramebuffers.empty())
			glDeleteFramebuffers(static_cast<GLsizei>(sceneFramebuffers.size()), sceneFramebuffers.data());
		if (!sceneResolveFramebuffers.empty())
			glDeleteFramebuffers(static_cast<GLsizei>(sceneResolveFramebuffers.size()),
			                     sceneResolveFramebuffers.data());
		sceneFramebuffers.clear();
		sceneResolveFramebuffers.clear();
	}
	if (sceneMsaaColorRenderbuffer)
		glDeleteRenderbuffers(1, &sceneMsaaColorRenderbuffer);
	sceneMsaaColorRenderbuffer = 0;
	delete sceneColorTexture;
	sceneColorTexture = nullptr;
	if (sceneDepthStencilRenderbuffer)
		glDeleteRenderbuffers(1, &sceneDepthStencilRenderbuffer);
	sceneDepthStencilRenderbuffer = 0;
}

// Builds two scene framebuffers that share one colour target and one depth-stencil renderbuffer.
// With multisampling they draw into sceneMsaaColorRenderbuffer, and each gets a resolve partner
// that writes sceneColorTexture; otherwise the texture is attached directly. sceneWidth and
// sceneHeight must be set before the call.
bool gl_context::createSceneRenderpass()
{
	deleteSceneRenderpass();
	if (!GLAD_GL_VERSION_3_0 && !GLAD_GL_ES_VERSION_3_0)
	{
		debug(LOG_ERROR, "Unsupported version of OpenGL / OpenGL ES.");
		return false;
	}
	drainGLErrors(false, __LINE__, __func__);
	// The hardware limit wins: asking for 8 where the maximum is 4 gives 4. A result of 0 selects
	// the path without multisampling.
	const GLint samples = std::min(maxMsaaSamples, requestedMsaaSamples);
	GLenum internalFormat = GL_RGB8, baseFormat = GL_RGB;
#define VX_CHECK_OR_FAIL()                                                                                             \
	if (!checkGLErrors())                                                                                              \
	return false
	if (samples >= 1)
	{
		glGenRenderbuffers(1, &sceneMsaaColorRenderbuffer);
		VX_CHECK_OR_FAIL();
		glBindRenderbuffer(GL_RENDERBUFFER, sceneMsaaColorRenderbuffer);
		glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, msaaColorInternalFormat, sceneWidth, sceneHeight);
		VX_CHECK_OR_FAIL();
		glBindRenderbuffer(GL_RENDERBUFFER, 0);
		// OpenGL ES resolves a multisampled blit only between identical colour formats, so there
		// the texture takes over the renderbuffer's format.
		if (contextIsGLES)
			internalFormat = msaaColorInternalFormat, baseFormat = msaaColorBaseFormat;
	}
	sceneColorTexture = create_gpurendered_texture(internalFormat, baseFormat, GL_UNSIGNED_BYTE, sceneWidth,
	                                               sceneHeight, "<scene texture>");
	if (!sceneColorTexture)
	{
		debug(LOG_ERROR, "Failed to create scene color texture (%u x %u)", sceneWidth, sceneHeight);
		return false;
	}
	VX_CHECK_OR_FAIL();
	glBindTexture(GL_TEXTURE_2D, sceneColorTexture->textureName);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glBindTexture(GL_TEXTURE_2D, 0);
	glGenRenderbuffers(1, &sceneDepthStencilRenderbuffer);
	glBindRenderbuffer(GL_RENDERBUFFER, sceneDepthStencilRenderbuffer);
	// Colour and depth attachments must agree on the sample count. With samples at 0 this call
	// allocates ordinary single-sample storage, which matches the plain texture.
	glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, sceneWidth, sceneHeight);
	VX_CHECK_OR_FAIL();
	glBindRenderbuffer(GL_RENDERBUFFER, 0);
	bool complete = true;
	for (int i = 0; i < 2; ++i)
	{
		GLuint fbo = 0;
		glGenFramebuffers(1, &fbo);
		sceneFramebuffers.push_back(fbo);
		glBindFramebuffer(GL_FRAMEBUFFER, fbo);
		if (samples >= 1)
			glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
			                          sceneMsaaColorRenderbuffer);
		else
			glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColorTexture->textureName,
			                       0);
		glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
		                          sceneDepthStencilRenderbuffer);
		VX_CHECK_OR_FAIL();
		GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
		if (status != GL_FRAMEBUFFER_COMPLETE)
		{
			debug(LOG_ERROR, "Failed to create scene framebuffer[%d] (%u x %u, samples: %d) with error: %s", i,
			      sceneWidth, sceneHeight, samples, framebufferStatusName(status));
			// An incomplete framebuffer does not end the loop, so the other one is still checked
			// and logged; a GL error, in contrast, returns at once.
			complete = false;
		}
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		if (samples >= 1)
		{
			GLuint resolve = 0;
			glGenFramebuffers(1, &resolve);
			sceneResolveFramebuffers.push_back(resolve);
			glBindFramebuffer(GL_FRAMEBUFFER, resolve);
			glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColorTexture->textureName,
			                       0);
			VX_CHECK_OR_FAIL();
			status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
			if (status != GL_FRAMEBUFFER_COMPLETE)
			{
				debug(LOG_ERROR, "Failed to create scene resolve framebuffer[%d] (%u x %u, samples: %d) with error: %s",
				      i, sceneWidth, sceneHeight, samples, framebufferStatusName(status));
				complete = false;
			}
			glBindFramebuffer(GL_FRAMEBUFFER, 0);
		}
	}
#undef VX_CHECK_OR_FAIL
	return checkGLErrors() && complete;
}

void gl_context::beginSceneRenderPass()
{
	ASSERT_OR_RETURN(, sceneFramebufferIndex < sceneFramebuffers.size(), "No scene framebuffer");
	glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffers[sceneFramebufferIndex]);
	glViewport(0, 0, static_cast<GLsizei>(sceneWidth), static_cast<GLsizei>(sceneHeight));
	// The clear below is filtered by the colour and depth masks, which the last bound pipeline may
	// have turned off.
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glDepthMask(GL_TRUE);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Finishes the scene in a fixed order: drop depth and stencil while the scene framebuffer is still
// bound, resolve the samples into sceneColorTexture, drop the multisampled colour, then return to
// the window's framebuffer.
void gl_context::endSceneRenderPass()
{
	ASSERT_OR_RETURN(, sceneFramebufferIndex < sceneFramebuffers.size(), "No scene framebuffer");
	if (contextIsGLES && GLAD_GL_ES_VERSION_3_0)
	{
		// Depth and stencil are not read after the scene, so the driver is told it need not keep
		// them, which saves memory traffic on tile-based GPUs. Colour is left out of the list
		// because the blit below still reads it.
		const GLenum attachments[] = {GL_DEPTH_STENCIL_ATTACHMENT};
		glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, attachments);
	}
	else if (!contextIsGLES && desktopInvalidate())
	{
		const GLenum attachments[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
		glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, attachments);
	}
	else if (contextIsGLES && GLAD_GL_EXT_discard_framebuffer && glDiscardFramebufferEXT)
	{
		const GLenum attachments[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
		glDiscardFramebufferEXT(GL_FRAMEBUFFER, 2, attachments);
	}
	if (sceneMsaaColorRenderbuffer && sceneFramebufferIndex < sceneResolveFramebuffers.size())
	{
		glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFramebuffers[sceneFramebufferIndex]);
		glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneResolveFramebuffers[sceneFramebufferIndex]);
		// Source and destination rectangles are equal, as a multisample resolve in OpenGL ES
		// requires; the samples are averaged and nothing is scaled.
		glBlitFramebuffer(0, 0, static_cast<GLint>(sceneWidth), static_cast<GLint>(sceneHeight), 0, 0,
		                  static_cast<GLint>(sceneWidth), static_cast<GLint>(sceneHeight), GL_COLOR_BUFFER_BIT,
		                  GL_LINEAR);
		const GLenum colour[] = {GL_COLOR_ATTACHMENT0};
		if ((contextIsGLES && GLAD_GL_ES_VERSION_3_0) || (!contextIsGLES && desktopInvalidate()))
			glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 1, colour);
	}
	// Alternates between the two framebuffers: 0, 1, 0 and so on. It moves on after the resolve,
	// which needs the index of the framebuffer just drawn.
	sceneFramebufferIndex = sceneFramebufferIndex + 1 >= sceneFramebuffers.size() ? 0 : sceneFramebufferIndex + 1;
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	// When both sizes match, the viewport set by beginSceneRenderPass already fits the window.
	if (sceneWidth != drawableWidth || sceneHeight != drawableHeight)
		glViewport(0, 0, static_cast<GLsizei>(drawableWidth), static_cast<GLsizei>(drawableHeight));
}

// Presents the frame, then resets program, framebuffer, viewport and masks so that the clear
// reaches the whole back buffer of the next frame.
void gl_context::endRenderPass()
{
	++currentFrameNumber;
	// The counter skips 0 when it wraps: after its largest value comes 1.
	if (currentFrameNumber == 0)
		currentFrameNumber = 1;
	backend_impl->swapWindow();
	glUseProgram(0);
	current_program = nullptr;
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glViewport(0, 0, static_cast<GLsizei>(drawableWidth), static_cast<GLsizei>(drawableHeight));
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glDepthMask(GL_TRUE);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
	if (glOutOfMemoryDetected.load())
	{
		if (gfxPlatformHooks.showFatalError)
			gfxPlatformHooks.showFatalError("GL_OUT_OF_MEMORY");
		// This has to come before abort(), which does not return. Both hooks are optional and
		// tested before use.
		if (gfxPlatformHooks.resetAntialiasingSetting)
			gfxPlatformHooks.resetAntialiasingSetting();
		abort();
	}
}

// Ignores its arguments and asks the backend for the drawable size in pixels, which can differ
// from the logical window size.
void gl_context::handleWindowSizeChange(uint32_t, uint32_t, uint32_t, uint32_t)
{
	int w = 0, h = 0;
	backend_impl->getDrawableSize(&w, &h);
	int logicalW = 0, logicalH = 0;
	if (gfxPlatformHooks.logicalWindowSize)
		gfxPlatformHooks.logicalWindowSize(&logicalW, &logicalH);
	debug(LOG_VX, "Logical Size: %d x %d; Drawable Size: %d x %d", logicalW, logicalH, w, h);
	w = std::max(w, 0);
	h = std::max(h, 0);
	glViewport(0, 0, w, h);
	drawableWidth = static_cast<uint32_t>(w);
	drawableHeight = static_cast<uint32_t>(h);
	glCullFace(GL_FRONT);
	// A minimised window can report 0 x 0. The old scene targets and their size are kept, so
	// returning to the same size needs no rebuild.
	if (w == 0 || h == 0)
	{
		debug(LOG_INFO, "Delaying scene framebuffer recreation (current Drawable Size: %d x %d)", w, h);
		return;
	}
	// The scene is at least 2 x 2: a 1 x 300 drawable gets a 2 x 300 scene.
	const uint32_t newWidth = std::max<uint32_t>(drawableWidth, 2), newHeight = std::max<uint32_t>(drawableHeight, 2);
	if (newWidth == sceneWidth && newHeight == sceneHeight)
		return;
	sceneWidth = newWidth;
	sceneHeight = newHeight;
	createSceneRenderpass();
}

bool gl_context::setSwapInterval(swap_interval_mode mode, const std::function<void()> &onSuccess)
{
	const bool ok = backend_impl && backend_impl->setSwapInterval(mode);
	if (ok && onSuccess)
		onSuccess();
	return ok;
}

context::swap_interval_mode gl_context::getSwapInterval() const
{
	return backend_impl ? backend_impl->getSwapInterval() : swap_interval_mode::sync_on;
}

// Reads the currently bound framebuffer, sized by the current viewport, and hands ownership of the
// image to the callback, which runs before this returns true. On failure the callback is not run.
bool gl_context::getScreenshot(std::function<void(std::unique_ptr<iV_Image>)> callback)
{
	ASSERT_OR_RETURN(false, static_cast<bool>(callback), "Must provide a valid callback");
	GLint viewport[4] = {0, 0, 0, 0};
	glGetIntegerv(GL_VIEWPORT, viewport);
	if (viewport[2] <= 0 || viewport[3] <= 0)
	{
		debug(LOG_3D, "GL_VIEWPORT either failed or returned an invalid size");
		return false;
	}
	auto image = std::make_unique<iV_Image>();
	if (!image->allocate(static_cast<uint32_t>(viewport[2]), static_cast<uint32_t>(viewport[3]), 3, false))
	{
		ASSERT(false, "Failed to allocate buffer");
		return false;
	}
	// Rows are packed without padding. A row of 5 RGB pixels is 15 bytes, but the default
	// alignment of 4 would advance 16 and overrun the tightly sized image.
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, viewport[2], viewport[3], GL_RGB, GL_UNSIGNED_BYTE, image->bmp_w());
	callback(std::move(image));
	return true;
}
} // namespace gfx_api
