// Black terrain, fogged, so that later layers can blend over it.
#define VX_TERRAIN_DEPTH
#include "include/terrain_blocks.glsl"
#include "include/fog.glsl"

#ifdef VX_VULKAN
layout(set = VX_TEXTURE_SET, binding = 0) uniform sampler2D lightmap_tex;
#else
uniform sampler2D lightmap_tex;
#endif
#ifndef VX_VULKAN
uniform int fogEnabled;
uniform float fogEnd;
uniform float fogStart;
#endif

in vec2 lightmapCoord;
in float vertexDistance;
out vec4 FragColor;

void main()
{
	vec4 black = vec4(0.0, 0.0, 0.0, texture(lightmap_tex, lightmapCoord).a);
	FragColor = applyFog(black, vertexDistance, vec4(0.0, 0.0, 0.0, 1.0), fogStart, fogEnd, fogEnabled);
}
