// Water tiles: two scrolling texture layers and the terrain lightmap.
#define VX_WATER
#include "include/terrain_blocks.glsl"
#ifndef VX_VULKAN
uniform mat4 ModelViewProjectionMatrix;
uniform mat4 ModelUVLightmapMatrix;
uniform mat4 ModelUV1Matrix;
uniform mat4 ModelUV2Matrix;
uniform vec4 cameraPos;
uniform vec4 sunPos;
#endif

layout(location = 0) in vec4 vertex;
out vec2 uv1;
out vec2 uv2;
out vec2 lightmapCoord;
out vec3 toCamera;
out vec3 toSun;
out float vertexDistance;
out float depth;

void main()
{
	// The fourth value is the water's depth over the ground beneath, not a homogeneous coordinate.
	vec4 surface = vec4(vertex.xyz, 1.0);
	depth = vertex.w;
	uv1 = (ModelUV1Matrix * surface).xy;
	uv2 = (ModelUV2Matrix * surface).xy;
	lightmapCoord = (ModelUVLightmapMatrix * surface).xy;
	toCamera = normalize(cameraPos.xyz - surface.xyz);
	toSun = normalize(sunPos.xyz);
	vec4 position = ModelViewProjectionMatrix * surface;
	vertexDistance = position.z;
	gl_Position = position;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
