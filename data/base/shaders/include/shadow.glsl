// Shadow and light settings: the OpenGL backend writes them into the define lines before compiling, the Vulkan
// backend passes them as specialisation constants.
#ifdef VX_VULKAN
layout(constant_id = 1) const int VX_SHADOW_MODE = 1;
layout(constant_id = 2) const int VX_SHADOW_FILTER_SIZE = 5;
layout(constant_id = 3) const int VX_SHADOW_CASCADES_COUNT = 3;
#else
#define VX_SHADOW_MODE 1
#define VX_SHADOW_FILTER_SIZE 5
#define VX_SHADOW_CASCADES_COUNT 3
#endif

// 1.0 lit, 0.0 in shadow; samples the cascade's layer of the depth map with a small filter.
float shadowFactor(sampler2DArrayShadow map, vec4 shadowPos, int cascade)
{
	if (VX_SHADOW_MODE == 0)
		return 1.0;
	// The light matrix already maps x and y to [0, 1]; depth still runs from -1 to 1.
	vec3 pos = shadowPos.xyz / shadowPos.w;
	// A small bias keeps surfaces from shadowing themselves.
	pos.z = pos.z * 0.5 + 0.5 - 0.002;
#ifdef VX_VULKAN
	// The depth passes draw with y flipped, like every Vulkan pass.
	pos.y = 1.0 - pos.y;
#endif
	if (pos.z > 1.0)
		return 1.0;
	vec2 texel = 1.0 / vec2(textureSize(map, 0).xy);
	float lit = 0.0;
	float count = 0.0;
	int reach = VX_SHADOW_FILTER_SIZE / 2;
	for (int x = -reach; x <= reach; ++x)
		for (int y = -reach; y <= reach; ++y)
		{
			lit += texture(map, vec4(pos.xy + vec2(float(x), float(y)) * texel, float(cascade), pos.z));
			count += 1.0;
		}
	return lit / count;
}
