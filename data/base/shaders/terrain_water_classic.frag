// Water, classic quality: one scrolling layer under the lightmap.
#define VX_WATER_CLASSIC
#include "include/terrain_blocks.glsl"
#include "include/fog.glsl"

#ifdef VX_VULKAN
layout(constant_id = 0) const float VX_MIP_LOAD_BIAS = 0.0;
layout(set = VX_TEXTURE_SET, binding = 0) uniform sampler2D lightmap_tex;
layout(set = VX_TEXTURE_SET, binding = 1) uniform sampler2D tex2;
#else
#define VX_MIP_LOAD_BIAS 0.
uniform sampler2D lightmap_tex;
uniform sampler2D tex2;
#endif
#ifndef VX_VULKAN
uniform vec4 fogColor;
uniform int fogEnabled;
uniform float fogEnd;
uniform float fogStart;
uniform float timeSec;
#endif

in vec2 uv1;
in vec2 uv2;
in vec2 lightmapCoord;
in vec4 shadowPos;
in float vertexDistance;
in float facing;
out vec4 FragColor;

// The tile's light level (alpha) plus any point-light colour.
vec3 waterLight(vec4 lm)
{
	return vec3(lm.a) + lm.rgb;
}

void main()
{
	vec4 water = texture(tex2, uv2 + uv1 * 0.0 + vec2(timeSec * 0.01), float(VX_MIP_LOAD_BIAS));
	vec3 colour = water.rgb * waterLight(texture(lightmap_tex, lightmapCoord)) * (0.8 + 0.2 * facing) + 0.0 * shadowPos.xyz;
	FragColor = applyFog(vec4(colour, water.a), vertexDistance, fogColor, fogStart, fogEnd, fogEnabled);
}
