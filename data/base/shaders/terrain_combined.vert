// Terrain with its ground layers and decals in one pass: per-vertex tile, grounds and weights.
#define VX_TERRAIN_COMBINED
#include "include/terrain_blocks.glsl"
#ifndef VX_VULKAN
uniform mat4 ModelViewProjectionMatrix;
uniform mat4 ViewMatrix;
uniform mat4 ModelUVLightmapMatrix;
uniform mat4 groundScale; // first column: the texture scale of each of four grounds
uniform vec4 cameraPos;
uniform vec4 sunPos;
#endif

layout(location = 0) in vec4 vertex;
layout(location = 1) in vec2 vertexTexCoord;
layout(location = 3) in vec3 vertexNormal;
layout(location = 5) in int tileNo;
layout(location = 6) in uvec4 grounds;
layout(location = 7) in vec4 groundWeights;

out vec2 uvGround;
out vec2 uvLightmap;
out vec2 uvDecal;
out vec3 worldPos;
out vec3 normal;
out vec3 toCamera;
out vec3 toSun;
out float eyeDepth;
flat out int tile;
flat out uvec4 groundIds;
// The texture scale of each of the four grounds: a ground's texture spans its own number of tiles.
flat out vec4 groundScales;
out vec4 weights;

float scaleOf(uint ground)
{
	return groundScale[int(ground) / 4][int(ground) % 4];
}

void main()
{
	uvGround = vertex.xz;
	uvLightmap = (ModelUVLightmapMatrix * vertex).xy;
	// The tile's own corners (turned and mirrored as the tile is): a decal spans its whole tile.
	uvDecal = vertexTexCoord;
	worldPos = vertex.xyz;
	normal = vertexNormal;
	toCamera = normalize(cameraPos.xyz - vertex.xyz);
	toSun = normalize(sunPos.xyz);
	eyeDepth = (ViewMatrix * vertex).z; // view space looks down +z
	tile = tileNo;
	groundIds = grounds;
	groundScales = vec4(scaleOf(grounds.x), scaleOf(grounds.y), scaleOf(grounds.z), scaleOf(grounds.w));
	weights = groundWeights * groundScale[0].x / max(groundScale[0].x, 0.0001);
	gl_Position = ModelViewProjectionMatrix * vertex;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
