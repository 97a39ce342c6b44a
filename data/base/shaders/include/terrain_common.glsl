// What the three terrain qualities share: uniforms, inputs, ground and decal sampling and lighting.
#define VX_TERRAIN_COMBINED
#include "terrain_blocks.glsl"
#include "shadow.glsl"
#include "pointlights.glsl"
#include "fog.glsl"

#ifdef VX_VULKAN
layout(constant_id = 0) const float VX_MIP_LOAD_BIAS = 0.0;
layout(set = VX_TEXTURE_SET, binding = 0) uniform sampler2D lightmap_tex;
layout(set = VX_TEXTURE_SET, binding = 1) uniform sampler2DArray groundTex;
layout(set = VX_TEXTURE_SET, binding = 2) uniform sampler2DArray groundNormal;
layout(set = VX_TEXTURE_SET, binding = 3) uniform sampler2DArray groundSpecular;
layout(set = VX_TEXTURE_SET, binding = 4) uniform sampler2DArray groundHeight;
layout(set = VX_TEXTURE_SET, binding = 5) uniform sampler2DArray decalTex;
layout(set = VX_TEXTURE_SET, binding = 6) uniform sampler2DArray decalNormal;
layout(set = VX_TEXTURE_SET, binding = 7) uniform sampler2DArray decalSpecular;
layout(set = VX_TEXTURE_SET, binding = 8) uniform sampler2DArray decalHeight;
layout(set = VX_TEXTURE_SET, binding = 9) uniform sampler2DArrayShadow shadowMap;
#else
#define VX_MIP_LOAD_BIAS 0.
uniform sampler2D lightmap_tex;
uniform sampler2DArray groundTex;
uniform sampler2DArray groundNormal;
uniform sampler2DArray groundSpecular;
uniform sampler2DArray groundHeight;
uniform sampler2DArray decalTex;
uniform sampler2DArray decalNormal;
uniform sampler2DArray decalSpecular;
uniform sampler2DArray decalHeight;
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
uniform int quality;
#endif

in vec2 uvGround;
in vec2 uvLightmap;
in vec2 uvDecal;
in vec3 worldPos;
in vec3 normal;
in vec3 toCamera;
in vec3 toSun;
in float eyeDepth;
flat in int tile;
flat in uvec4 groundIds;
in vec4 weights;
out vec4 FragColor;

vec4 groundColour()
{
	vec4 colour = vec4(0.0);
	for (int i = 0; i < 4; ++i)
		colour += texture(groundTex, vec3(uvGround, float(groundIds[i])), float(VX_MIP_LOAD_BIAS)) * weights[i];
	// The corner weights fade towards the tile centre; their sum restores full strength.
	return colour / max(weights.x + weights.y + weights.z + weights.w, 0.0001);
}

// The tile's displayed light level (lightmap alpha) is the sun on the tile's slope, times how open its sky is and
// how much of it the player sees now. The sun on the slope is what lambert brings again: taken twice, a slope
// turned from the sun (a steep bank, a cliff face) fell to black, its ambient light and all. So the level is
// divided by the sun this slope has in the tile lighting, which leaves how open and how seen it is, and scaled to
// what open flat ground gets; the sun and ambient light then shade the slope once. Point lights add colour.
vec3 tileLight(float lambert)
{
	vec4 lm = texture(lightmap_tex, uvLightmap);
	// The tile lighting's sun, in the view's axes: its height and its north-south part are swapped there.
	vec3 tileSun = vec3(toSun.x, -toSun.z, -toSun.y);
	float slopeSun = abs(dot(normalize(normal), tileSun));
	// The tile lighting's floor for the darkest slope is 24 of 255.
	float seen = min(lm.a / max(slopeSun, 24.0 / 255.0), 1.0);
	return seen * abs(tileSun.y) * (ambientLight.rgb + diffuseLight.rgb * lambert) + lm.rgb;
}

vec4 withDecal(vec4 ground)
{
	if (tile < 0)
		return ground;
	vec4 decal = texture(decalTex, vec3(uvDecal, float(tile)), float(VX_MIP_LOAD_BIAS));
	return vec4(mix(ground.rgb, decal.rgb, decal.a), 1.0);
}

float sunShadow()
{
	int cascade = eyeDepth < ShadowMapCascadeSplits.x ? 0 : (eyeDepth < ShadowMapCascadeSplits.y ? 1 : 2);
	cascade = min(cascade, VX_SHADOW_CASCADES_COUNT - 1);
	return ShadowMapSize > 0 ? shadowFactor(shadowMap, ShadowMapMVPMatrix[cascade] * vec4(worldPos, 1.0), cascade) : 1.0;
}

vec4 finish(vec3 colour)
{
	return applyFog(vec4(colour + emissiveLight.rgb, 1.0), eyeDepth, fogColor, fogStart, fogEnd, fogEnabled);
}
