// A lit model mesh: diffuse texture with team colour through the mask, normal and specular maps.
#include "include/fog.glsl"
#include "include/model_blocks.glsl"

#ifdef VX_VULKAN
layout(constant_id = 0) const float VX_MIP_LOAD_BIAS = 0.0;
layout(set = VX_TEXTURE_SET, binding = 0) uniform sampler2D Texture;
layout(set = VX_TEXTURE_SET, binding = 1) uniform sampler2D TextureTcmask;
layout(set = VX_TEXTURE_SET, binding = 2) uniform sampler2D TextureNormal;
layout(set = VX_TEXTURE_SET, binding = 3) uniform sampler2D TextureSpecular;
#else
#define VX_MIP_LOAD_BIAS 0.

uniform sampler2D Texture;
uniform sampler2D TextureTcmask;
uniform sampler2D TextureNormal;
uniform sampler2D TextureSpecular;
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
uniform vec4 colour;
uniform vec4 teamcolour;
uniform float animFrameNumber;
uniform int ecmEffect;
uniform int alphaTest;
#endif

in vec2 texCoord;
in vec3 normal;
in vec3 lightDir;
in vec3 halfVec;
in vec4 shadowPos;
in float eyeDepth;
out vec4 FragColor;

void main()
{
	vec4 base = texture(Texture, texCoord, float(VX_MIP_LOAD_BIAS));
	if (tcmask != 0)
		base.rgb = mix(base.rgb, base.rgb * teamcolour.rgb, texture(TextureTcmask, texCoord).r);
	vec3 n = normal;
	if (normalmap != 0)
		n = normalize(n + texture(TextureNormal, texCoord).xyz * 2.0 - 1.0);
	float lambert = max(dot(n, lightDir), 0.0);
	float shine = specularmap != 0 ? texture(TextureSpecular, texCoord).r : 0.0;
	vec3 lit = base.rgb * (sceneColor.rgb + ambient.rgb + diffuse.rgb * lambert) + specular.rgb * shine * pow(max(dot(n, halfVec), 0.0), 10.0);
	vec4 result = vec4(lit, base.a) * colour;
	if (ecmEffect != 0)
		result.a *= 0.5 + 0.5 * sin(graphicsCycle * 6.2832 + animFrameNumber);
	if (alphaTest != 0 && result.a <= 0.001)
		discard;
	FragColor = applyFog(result, eyeDepth, fogColor, fogStart, fogEnd, fogEnabled);
}
