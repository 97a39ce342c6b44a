// A debug quad showing a texture.
uniform mat4 transformationMatrix;
uniform mat4 uvTransformMatrix;

in vec4 vertex;
out vec2 uv;

void main()
{
	uv = (uvTransformMatrix * vec4(vertex.xy, 0.0, 1.0)).xy;
	gl_Position = transformationMatrix * vertex;
}
