// Coloured vertices.
uniform mat4 posMatrix;

in vec4 vertex;
in vec4 vertexColor;
out vec4 colour;

void main()
{
	colour = vertexColor;
	gl_Position = posMatrix * vertex;
}
