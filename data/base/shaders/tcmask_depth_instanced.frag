// Depth only; the colour is never written.
out vec4 FragColor;

void main()
{
	FragColor = vec4(1.0);
}
