// Terrain into a shadow depth map.
#define VX_TERRAIN_DEPTHMAP
#include "include/terrain_blocks.glsl"
#ifndef VX_VULKAN
uniform mat4 ModelViewProjectionMatrix;
#endif

layout(location = 0) in vec4 vertex;
out float vertexDistance;

void main()
{
	vec4 position = ModelViewProjectionMatrix * vertex;
	vertexDistance = position.z;
	gl_Position = position;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
