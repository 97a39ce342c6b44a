// Positions through one matrix; the colour comes from the fragment shader.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform GenericBlock
{
	mat4 ModelViewProjectionMatrix;
};
#else
uniform mat4 ModelViewProjectionMatrix;
#endif

layout(location = 0) in vec4 vertex;

void main()
{
	gl_Position = ModelViewProjectionMatrix * vertex;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
