// Per-pixel point lights, looked up through screen buckets.
#ifdef VX_VULKAN
layout(constant_id = 4) const int VX_POINT_LIGHT_ENABLED = 0;
#else
#define VX_MAX_POINT_LIGHTS 128
#define VX_MAX_INDEXED_POINT_LIGHTS 512
#define VX_BUCKET_DIMENSION 8
#define VX_POINT_LIGHT_ENABLED 0

uniform vec4 PointLightsPosition[VX_MAX_POINT_LIGHTS];
uniform vec4 PointLightsColorAndEnergy[VX_MAX_POINT_LIGHTS];
uniform ivec4 bucketOffsetAndSize[VX_BUCKET_DIMENSION * VX_BUCKET_DIMENSION];
uniform ivec4 PointLightsIndex[VX_MAX_INDEXED_POINT_LIGHTS];
uniform int bucketDimensionUsed;
uniform int viewportWidth;
uniform int viewportHeight;
#endif

vec3 pointLightsAt(vec3 worldPos, vec3 normal)
{
	vec3 light = vec3(0.0);
	if (VX_POINT_LIGHT_ENABLED == 0)
		return light;
	ivec2 bucket = ivec2(float(bucketDimensionUsed) * gl_FragCoord.xy / vec2(viewportWidth, viewportHeight));
	ivec4 range = bucketOffsetAndSize[bucket.x * bucketDimensionUsed + bucket.y];
	for (int i = 0; i < range.y; ++i)
	{
		int index = range.x + i;
		int lightIndex = PointLightsIndex[index / 4][index % 4];
		vec3 toLight = PointLightsPosition[lightIndex].xyz - worldPos;
		float range2 = PointLightsColorAndEnergy[lightIndex].w;
		float falloff = clamp(1.0 - dot(toLight, toLight) / (range2 * range2), 0.0, 1.0);
		light += PointLightsColorAndEnergy[lightIndex].rgb * falloff * max(dot(normalize(toLight), normal), 0.0);
	}
	return light;
}
