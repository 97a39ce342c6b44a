// Linear fog towards fogColor between fogStart and fogEnd (distance from the eye).
vec4 applyFog(vec4 colour, float depth, vec4 fogColour, float start, float end, int enabled)
{
	if (enabled == 0)
		return colour;
	float amount = clamp((depth - start) / max(end - start, 0.001), 0.0, 1.0);
	return vec4(mix(colour.rgb, fogColour.rgb, amount), colour.a);
}
