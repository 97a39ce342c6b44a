// The rendered texts of one result screen, kept by its backdrop form between frames.
#pragma once

#include "lib/ivis_opengl/textdraw.h"

#include <string>
#include <vector>

// A text rendered again only when its string changes.
struct CachedText
{
	std::string shown;
	VxText text;
	VxText &set(const std::string &value, iV_fonts font);
};

struct MissionResultTexts
{
	CachedText headings[3];
	std::vector<CachedText> bars;
	CachedText artefacts, missionTime, totalTime, cheated;
};
