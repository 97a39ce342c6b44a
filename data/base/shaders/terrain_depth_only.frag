// Depth only; fog settings kept for parity with the other terrain programs.
uniform int fogEnabled;
uniform float fogEnd;
uniform float fogStart;

in float vertexDistance;
out vec4 FragColor;

void main()
{
	FragColor = vec4(fogEnabled != 0 ? clamp((vertexDistance - fogStart) / max(fogEnd - fogStart, 0.001), 0.0, 1.0) : 0.0);
}
