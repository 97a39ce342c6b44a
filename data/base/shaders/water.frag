// Water: two texture layers, lit by the sun and the lightmap, with a glint towards the camera.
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
out vec4 FragColor;
in float vertexDistance;

// The tile's light level (alpha) plus any point-light colour.
vec3 waterLight(vec4 lm)
{
	return vec3(lm.a) + lm.rgb;
}

void main()
{
	vec4 water = texture(tex1, uv1, float(VX_MIP_LOAD_BIAS)) * texture(tex2, uv2 + vec2(timeSec * 0.01), float(VX_MIP_LOAD_BIAS));
	vec3 light = waterLight(texture(lightmap_tex, lightmapCoord)) * (ambientLight.rgb + diffuseLight.rgb * max(toSun.y, 0.0));
	float glint = pow(max(dot(reflect(-toSun, vec3(0.0, 1.0, 0.0)), toCamera), 0.0), 16.0);
	vec4 colour = vec4(water.rgb * light + specularLight.rgb * glint + emissiveLight.rgb, water.a);
	FragColor = applyFog(colour, vertexDistance, fogColor, fogStart, fogEnd, fogEnabled);
}
