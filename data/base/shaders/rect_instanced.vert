// Many flat rectangles: each instance gives its transform (the unit square to its place) and its colour.
uniform mat4 ProjectionMatrix;

in vec4 vertex;
in mat4 instanceModelMatrix;
in vec4 instancePackedValues;
in vec4 instanceColour;
out vec4 colour;

void main()
{
	colour = instanceColour;
	gl_Position = ProjectionMatrix * instanceModelMatrix * vec4(vertex.xy, 0.0, 1.0);
}
