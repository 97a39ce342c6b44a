// Depth only; fog settings kept for parity with the other terrain programs.
#define VX_TERRAIN_DEPTHMAP
#include "include/terrain_blocks.glsl"
#ifndef VX_VULKAN
uniform int fogEnabled;
uniform float fogEnd;
uniform float fogStart;
#endif

in float vertexDistance;
#ifndef VX_VULKAN
out vec4 FragColor; // the Vulkan depth passes have no colour attachment
#endif

void main()
{
#ifndef VX_VULKAN
	FragColor = vec4(fogEnabled != 0 ? clamp((vertexDistance - fogStart) / max(fogEnd - fogStart, 0.001), 0.0, 1.0) : 0.0);
#endif
}
