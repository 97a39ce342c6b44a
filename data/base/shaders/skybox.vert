// The sky dome.
uniform mat4 posMatrix;

in vec4 vertex;
in vec2 vertexTexCoord;
out vec2 uv;
out float height;

void main()
{
	uv = vertexTexCoord;
	height = vertex.y;
	gl_Position = posMatrix * vertex;
}
