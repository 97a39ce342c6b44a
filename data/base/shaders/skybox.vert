// The sky dome.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform SkyboxBlock
{
	mat4 posMatrix;
};
#else
uniform mat4 posMatrix;
#endif

layout(location = 0) in vec4 vertex;
layout(location = 1) in vec2 vertexTexCoord;
out vec2 uv;
out vec3 seen;

void main()
{
	uv = vertexTexCoord;
	// Where the eye sees this corner, in proportion: the box is drawn half as tall as wide and lowered by a
	// twentieth of its half width (500 of the default scale 10000) below the eye.
	seen = vec3(vertex.x, vertex.y * 0.5 - 0.05, vertex.z);
	gl_Position = posMatrix * vertex;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
