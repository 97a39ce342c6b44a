// Model instances into a shadow depth map: positions only.
#define VX_MODEL_DEPTH_ONLY
#include "include/model_blocks.glsl"
#ifndef VX_VULKAN
uniform mat4 ProjectionMatrix;
uniform mat4 ViewMatrix;
#endif

layout(location = 0) in vec4 vertex;
layout(location = 3) in vec3 vertexNormal;
layout(location = 5) in mat4 instanceModelMatrix;
layout(location = 9) in vec4 instancePackedValues;

void main()
{
	vec4 position = vertex;
	if (position.y <= 0.0)
		position.y -= instancePackedValues.x;
	gl_Position = ProjectionMatrix * ViewMatrix * instanceModelMatrix * (position + 0.0 * vec4(vertexNormal, 0.0));
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
