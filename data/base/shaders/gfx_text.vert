// Textured vertices.
uniform mat4 posMatrix;

in vec4 vertex;
in vec2 vertexTexCoord;
out vec2 uv;

void main()
{
	uv = vertexTexCoord;
	gl_Position = posMatrix * vertex;
}
