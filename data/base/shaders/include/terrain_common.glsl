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
flat in vec4 groundScales;
in vec4 weights;
out vec4 FragColor;

// Most tiles lie on one ground, so each distinct ground of the tile's corners is looked up once, with the weights
// of the corners on it added (the same colour as four lookups, up to rounding). A software renderer runs both sides
// of a branch for a group of pixels, but skips a loop none of them enters: the further grounds are a loop whose
// length is flat across the triangle. Its lookups take the gradients taken before it, since the loop may end apart
// for the pixels of a group that straddles two triangles.
vec4 groundColour()
{
	uvec4 g = groundIds;
	vec4 w = weights;
	float lodScale = exp2(float(VX_MIP_LOAD_BIAS));
	vec2 dx = dFdx(uvGround) * lodScale, dy = dFdy(uvGround) * lodScale;
	vec4 colour = textureGrad(groundTex, vec3(uvGround * groundScales.x, float(g.x)), dx * groundScales.x,
	                          dy * groundScales.x) *
	              (w.x + (g.y == g.x ? w.y : 0.0) + (g.z == g.x ? w.z : 0.0) + (g.w == g.x ? w.w : 0.0));
	bool newY = g.y != g.x, newZ = g.z != g.x && g.z != g.y, newW = g.w != g.x && g.w != g.y && g.w != g.z;
	// The weight each further ground takes, in the order of the corners that bring it.
	vec3 further = vec3(newY ? w.y + (g.z == g.y ? w.z : 0.0) + (g.w == g.y ? w.w : 0.0) : 0.0,
	                    newZ ? w.z + (g.w == g.z ? w.w : 0.0) : 0.0, newW ? w.w : 0.0);
	int last = newW ? 3 : (newZ ? 2 : (newY ? 1 : 0));
	for (int k = 1; k <= 3; ++k)
	{
		if (k > last)
			break;
		colour += textureGrad(groundTex, vec3(uvGround * groundScales[k], float(g[k])), dx * groundScales[k],
		                      dy * groundScales[k]) * further[k - 1];
	}
	// The corner weights fade towards the tile centre; their sum restores full strength.
	return colour / max(w.x + w.y + w.z + w.w, 0.0001);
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
