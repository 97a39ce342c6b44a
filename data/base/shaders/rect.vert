// A quad from the unit square, placed by the transformation matrix; texture coordinates for textured rects.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform Draw2DBlock
{
	mat4 transformationMatrix;
	vec2 tuv_offset;
	vec2 tuv_scale;
};
#else
uniform mat4 transformationMatrix;
uniform vec2 tuv_offset;
uniform vec2 tuv_scale;
#endif

layout(location = 0) in vec4 vertex;
out vec2 uv;

void main()
{
	uv = tuv_offset + vertex.xy * tuv_scale;
	gl_Position = transformationMatrix * vertex;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
