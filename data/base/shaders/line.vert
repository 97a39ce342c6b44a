// A line from `from` to `to`: vertex.x is 0 at one end and 1 at the other.
uniform vec2 from;
uniform vec2 to;
uniform mat4 ModelViewProjectionMatrix;

in vec4 vertex;

void main()
{
	gl_Position = ModelViewProjectionMatrix * vec4(mix(from, to, vertex.x), 0.0, 1.0);
}
