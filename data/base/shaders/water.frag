// Water: two texture layers over the ground beneath, tinted by depth, with a glint towards the camera.
#define VX_WATER
#include "include/terrain_blocks.glsl"
#include "include/fog.glsl"

#ifdef VX_VULKAN
layout(constant_id = 0) const float VX_MIP_LOAD_BIAS = 0.0;
layout(set = VX_TEXTURE_SET, binding = 0) uniform sampler2D tex1;
layout(set = VX_TEXTURE_SET, binding = 1) uniform sampler2D tex2;
layout(set = VX_TEXTURE_SET, binding = 2) uniform sampler2D lightmap_tex;
#else
#define VX_MIP_LOAD_BIAS 0.
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D lightmap_tex;
#endif
#ifndef VX_VULKAN
uniform vec4 emissiveLight;
uniform vec4 ambientLight;
uniform vec4 diffuseLight;
uniform vec4 specularLight;
uniform vec4 fogColor;
uniform int fogEnabled;
uniform float fogEnd;
uniform float fogStart;
uniform float timeSec;
#endif

in vec2 uv1;
in vec2 uv2;
in vec2 lightmapCoord;
in vec3 toCamera;
in vec3 toSun;
in float vertexDistance;
in float depth;
out vec4 FragColor;

void main()
{
	// tex2 is loaded as a specular map: one grey channel, in red.
	float ripples = dot(texture(tex1, uv1, float(VX_MIP_LOAD_BIAS)).rgb, vec3(1.0 / 3.0)) *
	                texture(tex2, uv2 + vec2(timeSec * 0.01), float(VX_MIP_LOAD_BIAS)).r;
	// This pass multiplies the ground already drawn beneath (lit by its tile, shadowed and fogged) by
	// colour + 1 - alpha: the water is a filter over its bed that takes no light of its own, or the bed's
	// light would count twice. Shallows tint the bed a little, deep water turns it a dark blue.
	float deep = clamp(depth / 240.0, 0.0, 1.0);
	vec3 tint = mix(vec3(0.8, 0.95, 1.2), vec3(0.42, 0.7, 1.45), deep) * (0.84 + 0.2 * ripples);
	// The sun's glint, where the tile is lit (not on ground the player has never seen).
	float glint = pow(max(dot(reflect(-toSun, vec3(0.0, 1.0, 0.0)), toCamera), 0.0), 16.0);
	tint += (specularLight.rgb * glint + emissiveLight.rgb) * texture(lightmap_tex, lightmapCoord).a;
	// In the fog the filter fades to nothing: the ground beneath is already hazed.
	tint = applyFog(vec4(tint, 1.0), vertexDistance, vec4(1.0), fogStart, fogEnd, fogEnabled).rgb;
	FragColor = vec4(clamp(tint, 0.5, 1.5) - 0.5, 0.5);
}
