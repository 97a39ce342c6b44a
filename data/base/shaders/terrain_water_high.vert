// Water tiles, high quality.
#define VX_WATER_HIGH
#include "include/terrain_blocks.glsl"
#ifndef VX_VULKAN
uniform mat4 ModelViewProjectionMatrix;
uniform mat4 ViewMatrix;
uniform mat4 ModelUVLightmapMatrix;
uniform vec4 cameraPos;
uniform vec4 sunPos;
uniform float timeSec;
#endif

layout(location = 0) in vec4 vertex;
out vec2 uv;
out vec2 lightmapCoord;
out vec3 worldPos;
out vec3 toCamera;
out vec3 toSun;
out float eyeDepth;

void main()
{
	// The fourth value is the water's depth over the ground beneath, not a homogeneous coordinate.
	vec4 surface = vec4(vertex.xyz, 1.0);
	uv = surface.xz / 512.0 + vec2(timeSec * 0.005);
	lightmapCoord = (ModelUVLightmapMatrix * surface).xy;
	worldPos = surface.xyz;
	toCamera = normalize(cameraPos.xyz - surface.xyz);
	toSun = normalize(sunPos.xyz);
	eyeDepth = (ViewMatrix * surface).z; // view space looks down +z
	gl_Position = ModelViewProjectionMatrix * surface;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
