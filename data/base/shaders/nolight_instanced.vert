// Unlit model meshes drawn in instances: each instance brings its model matrix, stretch, colour and team colour.
#define VX_MODEL_INSTANCED
#include "include/model_blocks.glsl"
#include "include/texanim.glsl"
#ifndef VX_VULKAN
uniform mat4 ProjectionMatrix;
uniform mat4 ViewMatrix;
uniform mat4 ModelUVLightmapMatrix;
uniform mat4 ShadowMapMVPMatrix[3];
uniform vec4 cameraPos;
uniform vec4 lightPosition;
uniform int hasTangents;
#endif

layout(location = 0) in vec4 vertex;
layout(location = 1) in vec4 vertexTexCoord;
layout(location = 3) in vec3 vertexNormal;
layout(location = 4) in vec4 vertexTangent;
layout(location = 5) in mat4 instanceModelMatrix;
layout(location = 9) in vec4 instancePackedValues; // stretch, ecm, alpha test, animation frame
layout(location = 10) in vec4 instanceColour;
layout(location = 11) in vec4 instanceTeamColour;

out vec2 texCoord;
out vec2 lightmapCoord;
out vec3 normal;
out vec3 lightDir;
out vec3 halfVec;
out vec3 worldPos;
out float eyeDepth;
out vec4 colour;
out vec4 teamcolour;
out vec4 packedValues;

void main()
{
	vec4 position = vertex;
	if (position.y <= 0.0)
		position.y -= instancePackedValues.x;
	vec4 world = instanceModelMatrix * position;
	vec4 eyePos = ViewMatrix * world;
	texCoord = animatedTexCoord(vertexTexCoord, instancePackedValues.w);
	lightmapCoord = (ModelUVLightmapMatrix * world).xy;
	normal = normalize(mat3(instanceModelMatrix) * vertexNormal);
	if (hasTangents != 0)
		normal = normalize(normal + 0.0 * vertexTangent.xyz);
	lightDir = normalize(lightPosition.xyz);
	halfVec = normalize(lightDir + normalize(cameraPos.xyz - world.xyz));
	worldPos = world.xyz;
	eyeDepth = eyePos.z; // view space looks down +z
	colour = instanceColour;
	teamcolour = instanceTeamColour;
	packedValues = instancePackedValues;
	gl_Position = ProjectionMatrix * eyePos + 0.0 * ShadowMapMVPMatrix[0] * world;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
