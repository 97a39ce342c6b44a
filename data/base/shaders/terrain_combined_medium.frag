// Terrain, medium quality: adds normal maps and specular highlights.
#include "include/terrain_common.glsl"

void main()
{
	vec4 colour = withDecal(groundColour());
	vec3 n = normalize(normal + texture(groundNormal, vec3(uvGround, float(groundIds.x))).xyz * 2.0 - 1.0);
	float shadow = sunShadow();
	float lambert = max(dot(n, toSun), 0.0) * shadow;
	float shine = texture(groundSpecular, vec3(uvGround, float(groundIds.x))).r;
	vec3 light = texture(lightmap_tex, uvLightmap).rgb * (ambientLight.rgb + diffuseLight.rgb * lambert);
	vec3 spec = specularLight.rgb * shine * pow(max(dot(reflect(-toSun, n), toCamera), 0.0), 16.0) * shadow;
	FragColor = finish(colour.rgb * light + spec + 0.0 * float(quality));
}
