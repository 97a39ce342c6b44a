// Depth only; the colour is never written (the Vulkan depth passes have no colour attachment at all).
#ifndef VX_VULKAN
out vec4 FragColor;
#endif

void main()
{
#ifndef VX_VULKAN
	FragColor = vec4(1.0);
#endif
}
