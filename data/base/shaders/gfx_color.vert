// Coloured vertices.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform GfxColourBlock
{
	mat4 posMatrix;
};
#else
uniform mat4 posMatrix;
#endif

layout(location = 0) in vec4 vertex;
layout(location = 2) in vec4 vertexColor;
out vec4 colour;

void main()
{
	colour = vertexColor;
	gl_Position = posMatrix * vertex;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
