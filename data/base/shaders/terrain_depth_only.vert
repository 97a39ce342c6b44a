// Terrain into a shadow depth map.
uniform mat4 ModelViewProjectionMatrix;

in vec4 vertex;
out float vertexDistance;

void main()
{
	vec4 position = ModelViewProjectionMatrix * vertex;
	vertexDistance = position.z;
	gl_Position = position;
}
