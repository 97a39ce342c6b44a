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
// The widest filter drawn: a larger size from the settings is drawn as this one, so a pixel's lookups stay few.
#define VX_MAX_SHADOW_REACH 7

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
	// The filter averages (2r+1)^2 bilinear lookups one texel apart. Their weights add up to one (2r+2)-texel square
	// whose rows and columns weigh 1 - f, 1, ..., 1, f (f the position's fraction of a texel), so pairs of columns and
	// rows are each one bilinear lookup placed between the pair by its weights: (r+1)^2 lookups for the same
	// average. A software renderer spends most of a terrain pixel's time in these lookups.
	vec2 size = vec2(textureSize(map, 0).xy);
	vec2 u = pos.xy * size - 0.5;
	vec2 base = floor(u);
	vec2 f = u - base;
	int reach = clamp(VX_SHADOW_FILTER_SIZE / 2, 0, VX_MAX_SHADOW_REACH);
	float lit = 0.0;
	for (int px = 0; px <= VX_MAX_SHADOW_REACH; ++px)
	{
		if (px > reach)
			break;
		vec2 wx = vec2(px == 0 ? 1.0 - f.x : 1.0, px == reach ? f.x : 1.0);
		float x = (base.x + float(2 * px - reach) + wx.y / (wx.x + wx.y) + 0.5) / size.x;
		for (int py = 0; py <= VX_MAX_SHADOW_REACH; ++py)
		{
			if (py > reach)
				break;
			vec2 wy = vec2(py == 0 ? 1.0 - f.y : 1.0, py == reach ? f.y : 1.0);
			float y = (base.y + float(2 * py - reach) + wy.y / (wy.x + wy.y) + 0.5) / size.y;
			lit += (wx.x + wx.y) * (wy.x + wy.y) * texture(map, vec4(x, y, float(cascade), pos.z));
		}
	}
	float taps = float(2 * reach + 1);
	return lit / (taps * taps);
}
