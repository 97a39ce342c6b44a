// Terrain, medium quality: ground and decal colours lit by the sun over the vertex normals, with shadows.
#include "include/terrain_common.glsl"

void main()
{
	vec4 colour = withDecal(groundColour());
	vec3 n = normalize(normal);
	float shadow = sunShadow();
	float lambert = max(dot(n, toSun), 0.0) * shadow;
	vec3 spec = specularLight.rgb * 0.1 * pow(max(dot(reflect(-toSun, n), toCamera), 0.0), 16.0) * shadow;
	FragColor = finish(colour.rgb * tileLight(lambert) + spec + 0.0 * float(quality));
}
