// A full-screen quad from corners in normalised device coordinates.
in vec2 vertex;
out vec2 uv;

void main()
{
	uv = vertex * 0.5 + 0.5;
	gl_Position = vec4(vertex, 0.0, 1.0);
}
