// The sky box around the world view: its texture, how fast the wind turns it and its size.
#pragma once

#include <cstdint>
#include <string>

// Stores the wind speed (degrees per second) and scale, turns the sky back to 0 and takes the texture.
void setSkyBox(const char *texture, float windSpeed, float scale);

struct SkyBoxState
{
	std::string texture;
	float windSpeed = 0.f;
	float rotation = 0.f;
	float scale = 10000.f;
};
const SkyBoxState &skyBoxState();
// Turns the sky by its wind over that many milliseconds; the angle it is drawn at, in degrees.
float skyBoxTurn(uint32_t elapsedMs);
