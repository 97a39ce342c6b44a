// Texts kept rendered while they are in use.
#include "lib/ivis_opengl/cachedtext.h"

VxText &VxCachedText::use(uint32_t now)
{
	if (rendered == nullptr)
	{
		rendered = std::make_unique<VxText>(string, font);
	}
	expiry = now + cacheDurationMs;
	return *rendered;
}

void VxCachedText::releaseIfExpired(uint32_t now)
{
	if (rendered != nullptr && now > expiry)
	{
		rendered.reset();
	}
}
