// A debug quad showing one layer of a texture array.
#ifdef VX_VULKAN
layout(std140, set = 0, binding = 0) uniform DebugQuadBlock
{
	mat4 transformationMatrix;
	mat4 uvTransformMatrix;
};
#else
uniform mat4 transformationMatrix;
uniform mat4 uvTransformMatrix;
#endif

layout(location = 0) in vec4 vertex;
out vec2 uv;

void main()
{
	uv = (uvTransformMatrix * vec4(vertex.xy, 0.0, 1.0)).xy;
	gl_Position = transformationMatrix * vertex;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
