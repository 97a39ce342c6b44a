// Grid layout: children placed on columns and rows, spanning several where asked; track sizes come from the
// children's ideal sizes (every child gets at least its own, the total kept small), then stretch or shrink to the
// space available.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "lib/widget/widget.h"

namespace grid_allocation
{
struct slot
{
	slot(unsigned start = 0, unsigned span = 1, bool expand = true) : start(start), span(span), expand(expand) {}
	uint32_t start;
	uint32_t span;
	bool expand;
};

struct item
{
	item(grid_allocation::slot s, int32_t size) : slot(s), size(size) {}
	grid_allocation::slot slot;
	int32_t size;
	bool operator==(const item &other) const
	{
		return slot.start == other.slot.start && slot.span == other.slot.span && slot.expand == other.slot.expand &&
		       size == other.size;
	}
};
static_assert(sizeof(item) == 16);

class allocator
{
public:
	explicit allocator(const std::vector<item> &items);
	int get_minimum_size() const;
	// Grid line to pixel offset for the space available.
	std::map<unsigned, int> calculate_offsets(int availableSize) const;
	// Grows the tracks [begin, end) to reach targetSize, expandable ones first, by their weights.
	void expand(std::vector<int> &sizes, int targetSize, size_t begin, size_t end) const;

	const std::vector<int> &base_sizes() const { return baseSizes; }
	size_t track_count() const { return trackCount; }

private:
	std::vector<item> normalize_items(const std::vector<item> &items) const;
	void initialize_steps(const std::vector<item> &items);
	void initialize_expandable_map(const std::vector<item> &normalized);
	void initialize_base_sizes(const std::vector<item> &normalized);
	unsigned weight(size_t track) const { return steps[track + 1] - steps[track]; }

	size_t trackCount = 0;
	std::map<unsigned, size_t> stepIndex;
	std::vector<unsigned> steps;
	std::vector<int> baseSizes;
	std::vector<bool> expandable;
};
} // namespace grid_allocation

class GridLayout : public WIDGET
{
public:
	struct Placement
	{
		grid_allocation::slot column;
		grid_allocation::slot row;
		std::shared_ptr<WIDGET> widget;
	};

	GridLayout() : WIDGET(WIDG_UNSPECIFIED) {}
	void place(grid_allocation::slot column, grid_allocation::slot row, std::shared_ptr<WIDGET> widget);
	// Forgets the track sizes; call when a child's ideal size changed.
	void invalidateAllocation();
	void updateLayout();
	const std::map<unsigned, int> &getColumnOffsets();
	const std::map<unsigned, int> &getRowOffsets();
	grid_allocation::allocator &getColumnAllocator();
	grid_allocation::allocator &getRowAllocator();
	std::vector<grid_allocation::item>
	getAllocationItems(const std::function<grid_allocation::item(const Placement &)> &toItem) const;
	static grid_allocation::item placementColumn(const Placement &placement);
	static grid_allocation::item placementRow(const Placement &placement);

	void geometryChanged() override { layoutDirty = true; }
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	std::optional<std::vector<uint32_t>> getScrollSnapOffsets() override;
	void displayRecursive(const WidgetGraphicsContext &context) override;

private:
	std::optional<grid_allocation::allocator> columnAllocator;
	std::optional<grid_allocation::allocator> rowAllocator;
	std::vector<Placement> placements;
	bool layoutDirty = false;
	std::vector<int> rowOffsetsList;
	std::map<unsigned, int> columnOffsets;
	std::map<unsigned, int> rowOffsets;
};
