// Terrain into the depth buffer before the lit pass, with texture coordinates for the lightmap.
#define VX_TERRAIN_DEPTH
#include "include/terrain_blocks.glsl"
#ifndef VX_VULKAN
uniform mat4 ModelViewProjectionMatrix;
uniform vec4 paramx2;
uniform vec4 paramy2;
#endif

layout(location = 0) in vec4 vertex;
out vec2 lightmapCoord;
out float vertexDistance;

void main()
{
	lightmapCoord = vec2(dot(paramx2, vertex), dot(paramy2, vertex));
	vec4 position = ModelViewProjectionMatrix * vertex;
	vertexDistance = position.z;
	gl_Position = position;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
