// Many flat rectangles: each instance gives its transform (the unit square to its place) and its colour.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform RectInstancedBlock
{
	mat4 ProjectionMatrix;
};
#else
uniform mat4 ProjectionMatrix;
#endif

layout(location = 0) in vec4 vertex;
layout(location = 5) in mat4 instanceModelMatrix;
layout(location = 9) in vec4 instancePackedValues;
layout(location = 10) in vec4 instanceColour;
out vec4 colour;

void main()
{
	colour = instanceColour;
	gl_Position = ProjectionMatrix * instanceModelMatrix * vec4(vertex.xy, 0.0, 1.0);
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
