// The finished scene with gamma applied.
uniform sampler2D Texture;
uniform float gamma;

in vec2 uv;
out vec4 FragColor;

void main()
{
	vec3 scene = texture(Texture, uv).rgb;
	FragColor = vec4(pow(scene, vec3(1.0 / max(gamma, 0.01))), 1.0);
}
