// Lit, shadowed model instances with team colour, normal and specular maps and point lights.
#define VX_MODEL_INSTANCED
#include "include/model_blocks.glsl"
#include "include/shadow.glsl"
#include "include/pointlights.glsl"
#include "include/fog.glsl"

#ifdef VX_VULKAN
layout(constant_id = 0) const float VX_MIP_LOAD_BIAS = 0.0;
layout(set = VX_TEXTURE_SET, binding = 0) uniform sampler2D Texture;
layout(set = VX_TEXTURE_SET, binding = 1) uniform sampler2D TextureTcmask;
layout(set = VX_TEXTURE_SET, binding = 2) uniform sampler2D TextureNormal;
layout(set = VX_TEXTURE_SET, binding = 3) uniform sampler2D TextureSpecular;
layout(set = VX_TEXTURE_SET, binding = 4) uniform sampler2DArrayShadow shadowMap;
layout(set = VX_TEXTURE_SET, binding = 5) uniform sampler2D lightmap_tex;
#else
#define VX_MIP_LOAD_BIAS 0.

uniform sampler2D Texture;
uniform sampler2D TextureTcmask;
uniform sampler2D TextureNormal;
uniform sampler2D TextureSpecular;
uniform sampler2DArrayShadow shadowMap;
uniform sampler2D lightmap_tex;
uniform mat4 ShadowMapMVPMatrix[3];
uniform vec4 ShadowMapCascadeSplits;
uniform int ShadowMapSize;
uniform vec4 sceneColor;
uniform vec4 ambient;
uniform vec4 diffuse;
uniform vec4 specular;
uniform vec4 fogColor;
uniform float fogEnd;
uniform float fogStart;
uniform float graphicsCycle;
uniform int fogEnabled;
uniform int tcmask;
uniform int normalmap;
uniform int specularmap;
uniform int shieldEffect;
#endif

in vec2 texCoord;
in vec2 lightmapCoord;
in float hasLightmap;
in vec3 normal;
in vec3 lightDir;
in vec3 halfVec;
in vec3 worldPos;
in float eyeDepth;
in vec4 colour;
in vec4 teamcolour;
in vec4 packedValues;
out vec4 FragColor;

void main()
{
	vec4 base = texture(Texture, texCoord, float(VX_MIP_LOAD_BIAS));
	if (tcmask != 0)
		base.rgb = mix(base.rgb, base.rgb * teamcolour.rgb, texture(TextureTcmask, texCoord).r);
	vec3 n = normal;
	if (normalmap != 0)
		n = normalize(n + texture(TextureNormal, texCoord).xyz * 2.0 - 1.0);
	int cascade = eyeDepth < ShadowMapCascadeSplits.x ? 0 : (eyeDepth < ShadowMapCascadeSplits.y ? 1 : 2);
	cascade = min(cascade, VX_SHADOW_CASCADES_COUNT - 1);
	float lit = ShadowMapSize > 0 ? shadowFactor(shadowMap, ShadowMapMVPMatrix[cascade] * vec4(worldPos, 1.0), cascade) : 1.0;
	float lambert = max(dot(n, lightDir), 0.0) * lit;
	float shine = specularmap != 0 ? texture(TextureSpecular, texCoord).r : 0.0;
	// The lightmap's colour is the point lights added to the tile. Its alpha, the tile's light level, is not taken:
	// the object's own colour already carries its brightness by the ground and by what the player sees of it, and
	// both again would draw a boulder on ground the player has not seen nearly black on the dim ground around it.
	vec3 lm = hasLightmap > 0.5 ? texture(lightmap_tex, lightmapCoord).rgb : vec3(0.0);
	vec3 light = sceneColor.rgb + ambient.rgb + diffuse.rgb * lambert + lm + pointLightsAt(worldPos, n);
	vec3 result = base.rgb * light + specular.rgb * shine * pow(max(dot(n, halfVec), 0.0), 10.0) * lit;
	float alpha = base.a * colour.a;
	if (packedValues.z > 0.0 && alpha <= 0.001)
		discard;
	if (shieldEffect != 0)
		alpha *= 0.5 + 0.5 * sin(graphicsCycle * 6.2832);
	FragColor = applyFog(vec4(result, alpha) * vec4(colour.rgb, 1.0), eyeDepth, fogColor, fogStart, fogEnd,
	                     fogEnabled);
}
