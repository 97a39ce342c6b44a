// Many flat rectangles: each instance gives its position and size and its colour.
uniform mat4 ProjectionMatrix;

in vec4 vertex;
in vec4 instancePackedValues; // x, y, width, height
in vec4 instanceColour;
out vec4 colour;

void main()
{
	colour = instanceColour;
	gl_Position = ProjectionMatrix * vec4(instancePackedValues.xy + vertex.xy * instancePackedValues.zw, 0.0, 1.0);
}
