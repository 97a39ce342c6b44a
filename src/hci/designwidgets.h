// Widgets of the design screen that its files share: the picture button of a component or design and the stats
// bars with their comparison marker.
#pragma once

#include "lib/widget/widget.h"
#include "src/hci/objects_stats.h"

#include <memory>

struct BASE_STATS;
struct PROPULSION_STATS;
class VxText;
template <typename T> class Animation;

// A list button showing one component or design; a locked button stays down.
class DesignStatsButton : public StatsButton
{
public:
	explicit DesignStatsButton(BASE_STATS *stats_) : stats(stats_) {}
	BASE_STATS *getStats() const override { return stats; }
	bool isSelected() const override { return (state & WBUT_LOCK) != 0; }

	BASE_STATS *stats;
};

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
