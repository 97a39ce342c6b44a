// Positions through one matrix; the colour comes from the fragment shader.
uniform mat4 ModelViewProjectionMatrix;

in vec4 vertex;

void main()
{
	gl_Position = ModelViewProjectionMatrix * vertex;
}
