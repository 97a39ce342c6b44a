// A line from `from` to `to` over the first two vertices of the unit square, (0, 1) and (0, 0): vertex.y is 1
// at the start and 0 at the end.
uniform vec2 from;
uniform vec2 to;
uniform mat4 ModelViewProjectionMatrix;

in vec4 vertex;

void main()
{
	gl_Position = ModelViewProjectionMatrix * vec4(mix(from, to, 1.0 - vertex.y), 0.0, 1.0);
}
