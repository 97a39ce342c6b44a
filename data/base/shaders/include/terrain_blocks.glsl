// The terrain and water programs' uniform blocks and textures as the Vulkan backend binds them: the block in set 0,
// members in the order of the renderer's structures and named as the OpenGL programs name their uniforms; the
// textures in set 1, each at its texture slot. The including file defines which program it belongs to.
#ifdef VX_VULKAN
#if defined(VX_TERRAIN_COMBINED)
layout(std140, set = 0, binding = 0) uniform TerrainCombinedBlock
{
	mat4 ModelViewProjectionMatrix;
	mat4 ViewMatrix;
	mat4 ModelUVLightmapMatrix;
	mat4 ShadowMapMVPMatrix[3];
	mat4 groundScale;
	vec4 cameraPos;
	vec4 sunPos;
	vec4 emissiveLight;
	vec4 ambientLight;
	vec4 diffuseLight;
	vec4 specularLight;
	vec4 fogColor;
	vec4 ShadowMapCascadeSplits;
	int ShadowMapSize;
	int fogEnabled;
	float fogEnd;
	float fogStart;
	int quality;
	int viewportWidth;
	int viewportHeight;
	int padding;
	vec4 PointLightsPosition[128];
	vec4 PointLightsColorAndEnergy[128];
	ivec4 bucketOffsetAndSize[64];
	ivec4 PointLightsIndex[512];
	int bucketDimensionUsed;
};
#elif defined(VX_TERRAIN_DEPTH)
layout(std140, set = 0, binding = 0) uniform TerrainDepthBlock
{
	mat4 ModelViewProjectionMatrix;
	vec4 paramx1; // the ground's texture parameters, unused by the depth pass
	vec4 paramy1;
	vec4 paramx2;
	vec4 paramy2;
	mat4 unusedMatrix1;
	mat4 unusedMatrix2;
	vec4 unusedVector;
	int fogEnabled;
	float fogStart;
	float fogEnd;
	int texture0;
	int texture1;
};
#elif defined(VX_TERRAIN_DEPTHMAP)
layout(std140, set = 0, binding = 0) uniform TerrainDepthMapBlock
{
	mat4 ModelViewProjectionMatrix;
	int fogEnabled;
	float fogStart;
	float fogEnd;
};
#elif defined(VX_WATER)
layout(std140, set = 0, binding = 0) uniform WaterBlock
{
	mat4 ModelViewProjectionMatrix;
	mat4 ModelUVLightmapMatrix;
	mat4 ModelUV1Matrix;
	mat4 ModelUV2Matrix;
	vec4 cameraPos;
	vec4 sunPos;
	vec4 emissiveLight;
	vec4 ambientLight;
	vec4 diffuseLight;
	vec4 specularLight;
	vec4 fogColor;
	int fogEnabled;
	float fogStart;
	float fogEnd;
	float timeSec;
};
#elif defined(VX_WATER_CLASSIC)
layout(std140, set = 0, binding = 0) uniform WaterClassicBlock
{
	mat4 ModelViewProjectionMatrix;
	mat4 ModelUVLightmapMatrix;
	mat4 ShadowMapMVPMatrix;
	mat4 ModelUV1Matrix;
	mat4 ModelUV2Matrix;
	vec4 cameraPos;
	vec4 sunPos;
	vec4 fogColor;
	int fogEnabled;
	float fogStart;
	float fogEnd;
	float timeSec;
};
#elif defined(VX_WATER_HIGH)
layout(std140, set = 0, binding = 0) uniform WaterHighBlock
{
	mat4 ModelViewProjectionMatrix;
	mat4 ViewMatrix;
	mat4 ModelUVLightmapMatrix;
	mat4 ShadowMapMVPMatrix[3];
	vec4 cameraPos;
	vec4 sunPos;
	vec4 emissiveLight;
	vec4 ambientLight;
	vec4 diffuseLight;
	vec4 specularLight;
	vec4 fogColor;
	vec4 ShadowMapCascadeSplits;
	int ShadowMapSize;
	int fogEnabled;
	float fogStart;
	float fogEnd;
	float timeSec;
};
#endif
#define VX_TEXTURE_SET 1
#endif
