// Widgets of the design screen that its files share: the stats bars with their comparison marker.
#pragma once

#include "lib/widget/widget.h"

#include <memory>

struct PROPULSION_STATS;
class VxText;
template <typename T> class Animation;

// A figure of the design as a bar with its number, scaled to the best value available, with a sliding marker
// and the signed difference while another component is compared.
class DesignStatsBar : public W_BARGRAPH
{
public:
	explicit DesignStatsBar(const W_BARINIT *init);
	~DesignStatsBar() override;
	void display(int xOffset, int yOffset) override;

	bool lessIsBetter = false;

protected:
	std::unique_ptr<VxText> valueText, differenceText;
	int valueTextWidth = 0;
	std::unique_ptr<Animation<float>> marker;
	int margin = 3;
};

// The design's totals: a stats bar between two end caps.
class DesignPowerBar : public DesignStatsBar
{
public:
	using DesignStatsBar::DesignStatsBar;
	void display(int xOffset, int yOffset) override;
};

bool propulsionTravelsByAir(const PROPULSION_STATS &propulsion);
