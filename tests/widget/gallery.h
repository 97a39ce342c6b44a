// A screen holding one of every widget kind, for the gallery frame and its checks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/widget/screen.h"

struct GalleryItem
{
	std::string what;
	VxRect rect; // on the screen
};

struct GalleryLayout
{
	std::vector<GalleryItem> items;
	int hoverX = 0, hoverY = 0; // where the mouse rests to show a highlighted button
	VxRect popoverRect;
	std::vector<std::shared_ptr<WIDGET>> keep;
};

GalleryLayout buildGallery(const std::shared_ptr<W_SCREEN> &screen);
// A track and a knob.
void gallerySliderDisplay(WIDGET *psWidget, int xOffset, int yOffset);
