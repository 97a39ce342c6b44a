// Terrain with its ground layers and decals in one pass: per-vertex tile, grounds and weights.
uniform mat4 ModelViewProjectionMatrix;
uniform mat4 ViewMatrix;
uniform mat4 ModelUVLightmapMatrix;
uniform mat4 groundScale; // first column: the texture scale of each of four grounds
uniform vec4 cameraPos;
uniform vec4 sunPos;

in vec4 vertex;
in vec3 vertexNormal;
in int tileNo;
in uvec4 grounds;
in vec4 groundWeights;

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
out vec4 weights;

void main()
{
	uvGround = vertex.xz / 128.0;
	uvLightmap = (ModelUVLightmapMatrix * vertex).xy;
	uvDecal = fract(vertex.xz / 128.0);
	worldPos = vertex.xyz;
	normal = vertexNormal;
	toCamera = normalize(cameraPos.xyz - vertex.xyz);
	toSun = normalize(sunPos.xyz);
	eyeDepth = (ViewMatrix * vertex).z; // view space looks down +z
	tile = tileNo;
	groundIds = grounds;
	weights = groundWeights * groundScale[0].x / max(groundScale[0].x, 0.0001);
	gl_Position = ModelViewProjectionMatrix * vertex;
}
