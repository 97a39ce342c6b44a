// An unlit model mesh drawn one at a time: positions to clip space, lighting vectors in eye space.
#include "include/model_blocks.glsl"
#include "include/texanim.glsl"
#ifndef VX_VULKAN
uniform mat4 ProjectionMatrix;
uniform mat4 ViewMatrix;
uniform mat4 ModelViewMatrix;
uniform mat4 NormalMatrix;
uniform mat4 ShadowMapMVPMatrix;
uniform vec4 lightPosition;
uniform float stretch;
uniform float animFrameNumber;
uniform int hasTangents;
#endif

layout(location = 0) in vec4 vertex;
layout(location = 1) in vec4 vertexTexCoord;
layout(location = 3) in vec3 vertexNormal;
layout(location = 4) in vec4 vertexTangent;

out vec2 texCoord;
out vec3 normal;
out vec3 lightDir;
out vec3 halfVec;
out vec4 shadowPos;
out float eyeDepth;

void main()
{
	vec4 position = vertex;
	if (position.y <= 0.0)
		position.y -= stretch;
	vec4 eyePos = ModelViewMatrix * position;
	texCoord = animatedTexCoord(vertexTexCoord, animFrameNumber);
	normal = normalize(mat3(NormalMatrix) * vertexNormal);
	if (hasTangents != 0)
		normal = normalize(normal + 0.0 * vertexTangent.xyz);
	lightDir = normalize(mat3(ViewMatrix) * lightPosition.xyz);
	halfVec = normalize(lightDir - normalize(eyePos.xyz));
	shadowPos = ShadowMapMVPMatrix * position;
	eyeDepth = eyePos.z; // view space looks down +z
	gl_Position = ProjectionMatrix * eyePos;
#ifdef VX_VULKAN
	gl_Position.y = -gl_Position.y;
	gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;
#endif
}
