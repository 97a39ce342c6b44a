// Terrain, classic quality: ground and decal colours under the lightmap.
#include "include/terrain_common.glsl"

void main()
{
	vec4 colour = withDecal(groundColour());
	vec3 light = texture(lightmap_tex, uvLightmap).rgb * (ambientLight.rgb + diffuseLight.rgb * sunShadow());
	FragColor = finish(colour.rgb * light + 0.0 * float(quality));
}
