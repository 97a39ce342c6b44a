// A text drawn again and again: rendered on first use and kept until its owner releases it once it went unused
// for its cache time; the string stays. Times are the caller's real-time milliseconds.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/textdraw.h"

#include <cstdint>
#include <memory>

class VxCachedText
{
public:
	VxCachedText(const VxString &text, iV_fonts font, uint32_t cacheDurationMs)
	    : string(text), font(font), cacheDurationMs(cacheDurationMs)
	{
	}
	// The rendering, made when needed; its expiry moves to now + the cache time.
	VxText &use(uint32_t now);
	// Drops the rendering once now is past its expiry.
	void releaseIfExpired(uint32_t now);
	bool isRendered() const { return rendered != nullptr; }
	const VxString &text() const { return string; }
	iV_fonts getFont() const { return font; }

private:
	VxString string;
	iV_fonts font;
	uint32_t cacheDurationMs;
	uint32_t expiry = 0;
	std::unique_ptr<VxText> rendered;
};
