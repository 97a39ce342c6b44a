// A line from `from` to `to` over the first two vertices of the unit square, (0, 1) and (0, 0): vertex.y is 1
// at the start and 0 at the end.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform LineBlock
{
	mat4 ModelViewProjectionMatrix;
	vec2 from;
	vec2 to;
};
#else
uniform vec2 from;
uniform vec2 to;
uniform mat4 ModelViewProjectionMatrix;
#endif

layout(location = 0) in vec4 vertex;

void main()
{
	gl_Position = ModelViewProjectionMatrix * vec4(mix(from, to, 1.0 - vertex.y), 0.0, 1.0);
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
