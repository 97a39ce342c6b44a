// Per-pixel point lights, looked up through screen buckets.
#ifdef VX_VULKAN
layout(constant_id = 4) const int VX_POINT_LIGHT_ENABLED = 0;
// The sizes of the tables in the uniform blocks.
#define VX_MAX_POINT_LIGHTS 128
#define VX_MAX_INDEXED_POINT_LIGHTS 512
#define VX_BUCKET_DIMENSION 8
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
	// The cell, its first index and its count come from the frame's tables. Whatever they hold (a cell past the
	// grid, a count never written, a viewport of zero), a pixel reads only inside the tables and its loop ends
	// within the table's size: a runaway loop here would hold the renderer, and the game with it, for good.
	int cells = clamp(bucketDimensionUsed, 1, VX_BUCKET_DIMENSION);
	vec2 viewport = max(vec2(float(viewportWidth), float(viewportHeight)), vec2(1.0));
	vec2 cell = clamp(float(cells) * gl_FragCoord.xy / viewport, vec2(0.0), vec2(float(cells - 1)));
	ivec2 bucket = ivec2(cell);
	ivec4 range = bucketOffsetAndSize[bucket.x * cells + bucket.y];
	int first = clamp(range.x, 0, 4 * VX_MAX_INDEXED_POINT_LIGHTS);
	int count = clamp(range.y, 0, min(VX_MAX_POINT_LIGHTS, 4 * VX_MAX_INDEXED_POINT_LIGHTS - first));
	for (int i = 0; i < VX_MAX_POINT_LIGHTS; ++i)
	{
		if (i >= count)
			break;
		int index = first + i;
		int lightIndex = clamp(PointLightsIndex[index / 4][index % 4], 0, VX_MAX_POINT_LIGHTS - 1);
		vec3 toLight = PointLightsPosition[lightIndex].xyz - worldPos;
		float range2 = PointLightsColorAndEnergy[lightIndex].w;
		float falloff = clamp(1.0 - dot(toLight, toLight) / max(range2 * range2, 1.0), 0.0, 1.0);
		light += PointLightsColorAndEnergy[lightIndex].rgb * falloff * max(dot(normalize(toLight), normal), 0.0);
	}
	return light;
}
