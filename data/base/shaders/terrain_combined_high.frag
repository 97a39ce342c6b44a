// Terrain, high quality: normal, specular and height maps of grounds and decals, and point lights.
#include "include/terrain_common.glsl"

void main()
{
	vec4 colour = withDecal(groundColour());
	vec3 layer = vec3(uvGround * groundScales.x, float(groundIds.x));
	vec3 decalLayer = vec3(uvDecal, float(max(tile, 0)));
	vec3 n = normalize(normal + texture(groundNormal, layer).xyz * 2.0 - 1.0 +
	                   (tile >= 0 ? texture(decalNormal, decalLayer).xyz * 2.0 - 1.0 : vec3(0.0)));
	float height = texture(groundHeight, layer).r + (tile >= 0 ? texture(decalHeight, decalLayer).r : 0.0);
	float shadow = sunShadow();
	float lambert = max(dot(n, toSun), 0.0) * shadow;
	float shine = texture(groundSpecular, layer).r + (tile >= 0 ? texture(decalSpecular, decalLayer).r : 0.0);
	vec3 light = tileLight(lambert) + pointLightsAt(worldPos, n);
	vec3 spec = specularLight.rgb * shine * pow(max(dot(reflect(-toSun, n), toCamera), 0.0), 16.0 + height) * shadow;
	FragColor = finish(colour.rgb * light + spec + 0.0 * float(quality));
}
