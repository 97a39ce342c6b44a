// The power bar at the bottom of the screen: the player's power less what is already promised, eased towards the
// real amount, with the price of the highlighted build, production or research entry shown as a part of the bar.
#pragma once

#include <cstdint>
#include <memory>

struct W_BARINIT;
class W_BARGRAPH;

// The price of the entry under the pointer; panels set it every frame, the next bar drawing uses and clears it.
void setPowerBarPreviewCost(uint32_t cost);
uint32_t powerBarPreviewCost();

// The bar's parts in pixels: the number's width, then the previewed price, the power beyond it and the empty rest.
struct PowerBarSegments
{
	int value = 0; // the number shown: the eased power less the price
	int avail = 0;
	int cost = 0;
	int empty = 0;
	bool costNotCovered() const { return avail < cost; }
};
PowerBarSegments powerBarSegments(double displayed, uint32_t preview, int widgetWidth, int textWidth);

// The eased amount after `elapsedMs` of real time: it follows the real one with a time constant of 80 ms.
double powerBarEase(double displayed, double desired, uint32_t elapsedMs);

std::shared_ptr<W_BARGRAPH> makePowerBar(W_BARINIT *init);
