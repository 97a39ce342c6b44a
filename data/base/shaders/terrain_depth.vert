// Terrain into the depth buffer before the lit pass, with texture coordinates for the lightmap.
uniform mat4 ModelViewProjectionMatrix;
uniform vec4 paramx2;
uniform vec4 paramy2;

in vec4 vertex;
out vec2 lightmapCoord;
out float vertexDistance;

void main()
{
	lightmapCoord = vec2(dot(paramx2, vertex), dot(paramy2, vertex));
	vec4 position = ModelViewProjectionMatrix * vertex;
	vertexDistance = position.z;
	gl_Position = position;
}
