// The interpolated vertex colour.
in vec4 colour;
out vec4 FragColor;

void main()
{
	FragColor = colour;
}
