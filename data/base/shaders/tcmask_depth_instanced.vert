// Model instances into a shadow depth map: positions only.
uniform mat4 ProjectionMatrix;
uniform mat4 ViewMatrix;

in vec4 vertex;
in vec3 vertexNormal;
in mat4 instanceModelMatrix;
in vec4 instancePackedValues;

void main()
{
	vec4 position = vertex;
	if (position.y <= 0.0)
		position.y -= instancePackedValues.x;
	gl_Position = ProjectionMatrix * ViewMatrix * instanceModelMatrix * (position + 0.0 * vec4(vertexNormal, 0.0));
}
