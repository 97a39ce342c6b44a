// One flat colour.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform Draw2DBlock
{
	mat4 transformationMatrix;
	vec4 offsetAndSize;
	vec4 color;
};
#else
uniform vec4 color;
#endif

out vec4 FragColor;

void main()
{
	FragColor = color;
}
