// Water, high quality: normal and specular maps, shadows and fog.
#define VX_WATER_HIGH
#include "include/terrain_blocks.glsl"
#include "include/shadow.glsl"
#include "include/fog.glsl"

#ifdef VX_VULKAN
layout(constant_id = 0) const float VX_MIP_LOAD_BIAS = 0.0;
layout(set = VX_TEXTURE_SET, binding = 0) uniform sampler2DArray tex;
layout(set = VX_TEXTURE_SET, binding = 1) uniform sampler2DArray tex_nm;
layout(set = VX_TEXTURE_SET, binding = 2) uniform sampler2DArray tex_sm;
layout(set = VX_TEXTURE_SET, binding = 3) uniform sampler2D lightmap_tex;
layout(set = VX_TEXTURE_SET, binding = 4) uniform sampler2DArrayShadow shadowMap;
#else
#define VX_MIP_LOAD_BIAS 0.
uniform sampler2DArray tex;
uniform sampler2DArray tex_nm;
uniform sampler2DArray tex_sm;
uniform sampler2D lightmap_tex;
uniform sampler2DArrayShadow shadowMap;
#endif
#ifndef VX_VULKAN
uniform mat4 ShadowMapMVPMatrix[3];
uniform vec4 ShadowMapCascadeSplits;
uniform int ShadowMapSize;
uniform vec4 emissiveLight;
uniform vec4 ambientLight;
uniform vec4 diffuseLight;
uniform vec4 specularLight;
uniform vec4 fogColor;
uniform int fogEnabled;
uniform float fogEnd;
uniform float fogStart;
#endif

in vec2 uv;
in vec2 lightmapCoord;
in vec3 worldPos;
in vec3 toCamera;
in vec3 toSun;
in float eyeDepth;
out vec4 FragColor;

// The tile's light level (alpha) plus any point-light colour.
vec3 waterLight(vec4 lm)
{
	return vec3(lm.a) + lm.rgb;
}

void main()
{
	vec4 water = texture(tex, vec3(uv, 0.0), float(VX_MIP_LOAD_BIAS));
	vec3 n = normalize(texture(tex_nm, vec3(uv, 0.0)).xzy * 2.0 - 1.0);
	int cascade = eyeDepth < ShadowMapCascadeSplits.x ? 0 : (eyeDepth < ShadowMapCascadeSplits.y ? 1 : 2);
	cascade = min(cascade, VX_SHADOW_CASCADES_COUNT - 1);
	float shadow = ShadowMapSize > 0 ? shadowFactor(shadowMap, ShadowMapMVPMatrix[cascade] * vec4(worldPos, 1.0), cascade) : 1.0;
	vec3 light = waterLight(texture(lightmap_tex, lightmapCoord)) * (ambientLight.rgb + diffuseLight.rgb * max(dot(n, toSun), 0.0) * shadow);
	float shine = texture(tex_sm, vec3(uv, 0.0)).r * pow(max(dot(reflect(-toSun, n), toCamera), 0.0), 32.0) * shadow;
	vec4 colour = vec4(water.rgb * light + specularLight.rgb * shine + emissiveLight.rgb, water.a);
	FragColor = applyFog(colour, eyeDepth, fogColor, fogStart, fogEnd, fogEnabled);
}
