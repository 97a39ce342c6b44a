// A full-screen quad from corners in normalised device coordinates.
layout(location = 0) in vec2 vertex;
out vec2 uv;

void main()
{
	uv = vertex * 0.5 + 0.5;
	gl_Position = vec4(vertex, 0.0, 1.0);
#ifdef VX_VULKAN
	// The scene image was drawn with y flipped, so it is read as it is stored.
	uv.y = 1.0 - uv.y;
	gl_Position.y = -gl_Position.y;
#endif
}
