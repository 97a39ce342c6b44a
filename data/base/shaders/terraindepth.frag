// Black terrain, fogged, so that later layers can blend over it.
#include "include/fog.glsl"

uniform sampler2D lightmap_tex;
uniform int fogEnabled;
uniform float fogEnd;
uniform float fogStart;

in vec2 lightmapCoord;
in float vertexDistance;
out vec4 FragColor;

void main()
{
	vec4 black = vec4(0.0, 0.0, 0.0, texture(lightmap_tex, lightmapCoord).a);
	FragColor = applyFog(black, vertexDistance, vec4(0.0, 0.0, 0.0, 1.0), fogStart, fogEnd, fogEnabled);
}
