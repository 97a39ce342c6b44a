// The instance's colour.
in vec4 colour;
out vec4 FragColor;

void main()
{
	FragColor = colour;
}
