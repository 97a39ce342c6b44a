// Textured vertices.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform Draw2DBlock
{
	mat4 posMatrix;
};
#else
uniform mat4 posMatrix;
#endif

layout(location = 0) in vec4 vertex;
layout(location = 1) in vec2 vertexTexCoord;
out vec2 uv;

void main()
{
	uv = vertexTexCoord;
	gl_Position = posMatrix * vertex;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
