// Terrain, classic quality: ground and decal colours under the lightmap.
#include "include/terrain_common.glsl"

void main()
{
	vec4 colour = withDecal(groundColour());
	vec3 light = tileLight(max(dot(normalize(normal), toSun), 0.0) * sunShadow());
	FragColor = finish(colour.rgb * light + 0.0 * float(quality));
}
