// The model programs' uniform blocks as the Vulkan backend binds them: block k in set k, members in the order
// of the renderer's structures, named as the OpenGL programs name their uniforms.
#ifdef VX_VULKAN
#if defined(VX_MODEL_DEPTH_ONLY)
layout(std140, set = 0, binding = 0) uniform DepthOnlyGlobals
{
	mat4 ProjectionMatrix;
	mat4 ViewMatrix;
};
#elif defined(VX_MODEL_INSTANCED)
layout(std140, set = 0, binding = 0) uniform InstancedGlobals
{
	mat4 ProjectionMatrix;
	mat4 ViewMatrix;
	mat4 ModelUVLightmapMatrix;
	mat4 ShadowMapMVPMatrix[3];
	vec4 cameraPos;
	vec4 lightPosition;
	vec4 sceneColor;
	vec4 ambient;
	vec4 diffuse;
	vec4 specular;
	vec4 fogColor;
	vec4 ShadowMapCascadeSplits;
	int ShadowMapSize;
	float fogEnd;
	float fogStart;
	float graphicsCycle;
	int fogEnabled;
	int viewportWidth;
	int viewportHeight;
	int padding;
	vec4 PointLightsPosition[128];
	vec4 PointLightsColorAndEnergy[128];
	ivec4 bucketOffsetAndSize[64];
	ivec4 PointLightsIndex[512];
	int bucketDimensionUsed;
};
layout(std140, set = 1, binding = 0) uniform InstancedPerMesh
{
	int tcmask;
	int normalmap;
	int specularmap;
	int hasTangents;
	int shieldEffect;
};
#define VX_TEXTURE_SET 2
#else
layout(std140, set = 0, binding = 0) uniform MeshGlobals
{
	mat4 ProjectionMatrix;
	mat4 ViewMatrix;
	mat4 ShadowMapMVPMatrix;
	vec4 lightPosition;
	vec4 sceneColor;
	vec4 ambient;
	vec4 diffuse;
	vec4 specular;
	vec4 fogColor;
	float fogEnd;
	float fogStart;
	float graphicsCycle;
	int fogEnabled;
};
layout(std140, set = 1, binding = 0) uniform MeshPerMesh
{
	int tcmask;
	int normalmap;
	int specularmap;
	int hasTangents;
};
layout(std140, set = 2, binding = 0) uniform MeshPerInstance
{
	mat4 ModelViewMatrix;
	mat4 NormalMatrix;
	vec4 colour;
	vec4 teamcolour;
	float stretch;
	float animFrameNumber;
	int ecmEffect;
	int alphaTest;
};
#define VX_TEXTURE_SET 3
#endif
#endif
