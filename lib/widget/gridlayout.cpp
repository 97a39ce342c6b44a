// Grid layout and its track allocator.
#include "lib/widget/gridlayout.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace grid_allocation
{
// Each stage needs the one before it: the steps turn line numbers into track indexes, the
// normalised items use those, and the base sizes share out space by the expandable map. Without
// items all stays empty, which calculate_offsets checks for through trackCount.
allocator::allocator(const std::vector<item> &items)
{
	if (items.empty())
	{
		return;
	}
	initialize_steps(items);
	const std::vector<item> normalized = normalize_items(items);
	initialize_expandable_map(normalized);
	initialize_base_sizes(normalized);
}

// Only lines where an item starts or ends become steps, so unused lines between them cost no
// track. Items at 2 with span 3 and at 5 with span 1 give the steps 2, 5, 6 and two tracks.
void allocator::initialize_steps(const std::vector<item> &items)
{
	std::set<unsigned> lines;
	for (const item &i : items)
	{
		lines.insert(i.slot.start);
		lines.insert(i.slot.start + i.slot.span);
	}
	steps.assign(lines.begin(), lines.end());
	for (size_t i = 0; i < steps.size(); ++i)
	{
		stepIndex[steps[i]] = i;
	}
	trackCount = steps.size() - 1;
}

std::vector<item> allocator::normalize_items(const std::vector<item> &items) const
{
	std::vector<item> result;
	for (const item &i : items)
	{
		const unsigned start = unsigned(stepIndex.at(i.slot.start));
		const unsigned span = unsigned(stepIndex.at(i.slot.start + i.slot.span)) - start;
		auto same = std::find_if(result.begin(), result.end(),
		                         [&](const item &r) { return r.slot.start == start && r.slot.span == span; });
		if (same == result.end())
		{
			result.push_back(item(slot(start, span, i.slot.expand), i.size));
			continue;
		}
		// Items on the same tracks merge into one that needs the larger size and may grow only if
		// all of them may.
		same->slot.expand = same->slot.expand && i.slot.expand;
		same->size = std::max(same->size, i.size);
	}
	// Narrow items first: they fix single tracks before wider items are spread over what is left
	// to cover.
	std::sort(result.begin(), result.end(),
	          [](const item &a, const item &b)
	          { return a.slot.span != b.slot.span ? a.slot.span < b.slot.span : a.slot.start < b.slot.start; });
	return result;
}

void allocator::initialize_expandable_map(const std::vector<item> &normalized)
{
	expandable.assign(trackCount, true);
	for (const item &i : normalized)
	{
		if (!i.slot.expand)
		{
			for (size_t t = i.slot.start; t < i.slot.start + i.slot.span; ++t)
			{
				expandable[t] = false;
			}
		}
	}
}

void allocator::initialize_base_sizes(const std::vector<item> &normalized)
{
	baseSizes.assign(trackCount, 0);
	std::vector<std::set<size_t>> claims(trackCount);
	for (size_t index = 0; index < normalized.size(); ++index)
	{
		const item &it = normalized[index];
		const size_t begin = it.slot.start, end = size_t(it.slot.start) + it.slot.span;
		int sum = std::accumulate(baseSizes.begin() + long(begin), baseSizes.begin() + long(end), 0);
		if (sum < it.size)
		{
			for (size_t t = begin; t < end; ++t)
			{
				claims[t].insert(index);
			}
			for (size_t t = begin; t < end && sum < it.size; ++t)
			{
				// A track claimed by this item alone takes the whole shortfall, since no earlier
				// claim is affected.
				if (claims[t].size() == 1)
				{
					baseSizes[t] += it.size - sum;
					sum = it.size;
					break;
				}
				std::set<size_t> others = claims[t];
				others.erase(index);
				// Moves space from an earlier track covered by the same other items, whose sums
				// stay as they were. With size 100 on tracks 0-1 and size 80 on tracks 1-2, the
				// first gives 100, 0, 0; the second then moves 80 to track 1, giving 20, 80, 0 and
				// a total of 100 instead of 180.
				for (size_t u = 0; u < begin && sum < it.size; ++u)
				{
					if (baseSizes[u] != 0 && claims[u] == others)
					{
						const int moved = std::min(baseSizes[u], it.size - sum);
						baseSizes[u] -= moved;
						baseSizes[t] += moved;
						sum += moved;
					}
				}
			}
		}
		// Shares out by weight whatever the steps above could not cover; does nothing when the
		// item already fits.
		expand(baseSizes, it.size, begin, end);
	}
}

int allocator::get_minimum_size() const
{
	return std::accumulate(baseSizes.begin(), baseSizes.end(), 0);
}

void allocator::expand(std::vector<int> &sizes, int targetSize, size_t begin, size_t end) const
{
	const int current = std::accumulate(sizes.begin() + long(begin), sizes.begin() + long(end), 0);
	if (current >= targetSize || begin == end)
	{
		return;
	}
	int missing = targetSize - current;
	long divisor = 0;
	for (size_t t = begin; t < end; ++t)
	{
		divisor += expandable[t] ? weight(t) : 0;
	}
	// If no track in the range may grow, all of them do, so that the size is still reached.
	const bool all = divisor <= 0;
	if (all)
	{
		divisor = long(steps[end]) - long(steps[begin]);
	}
	for (size_t t = begin; t < end && divisor > 0; ++t)
	{
		if (!all && !expandable[t])
		{
			continue;
		}
		// Dividing what is missing by the weight still to come leaves no rounding loss: 10 over
		// three tracks of weight 1 gives 3, 3 and 4.
		const int add = int(long(missing) * long(weight(t)) / divisor);
		sizes[t] += add;
		missing -= add;
		divisor -= long(weight(t));
	}
}

std::map<unsigned, int> allocator::calculate_offsets(int availableSize) const
{
	std::map<unsigned, int> offsets;
	if (trackCount == 0)
	{
		return offsets;
	}
	std::vector<int> sizes = baseSizes;
	expand(sizes, availableSize, 0, trackCount);
	long total = std::accumulate(sizes.begin(), sizes.end(), 0L);
	if (availableSize < total)
	{
		long excess = total - availableSize;
		for (size_t t = 0; t < trackCount && total > 0; ++t)
		{
			const long size = sizes[t];
			// The cut is in proportion to size, with the same running remainder: sizes 5 and 5 in
			// a space of 7 lose 1 and then 2, giving 4 and 3.
			const long cut = excess * size / total;
			sizes[t] = int(size - cut);
			excess -= cut;
			total -= size;
		}
	}
	offsets[0] = 0;
	int running = 0;
	for (size_t t = 0; t < trackCount; ++t)
	{
		running += sizes[t];
		offsets[steps[t + 1]] = running;
	}
	return offsets;
}
} // namespace grid_allocation

void GridLayout::place(grid_allocation::slot column, grid_allocation::slot row, std::shared_ptr<WIDGET> widget)
{
	attach(widget);
	placements.push_back(Placement{column, row, std::move(widget)});
	invalidateAllocation();
}

void GridLayout::invalidateAllocation()
{
	// Both allocators hold ideal sizes read when they were built, so they are dropped together and
	// rebuilt on the next use.
	columnAllocator.reset();
	rowAllocator.reset();
	layoutDirty = true;
}

grid_allocation::item GridLayout::placementColumn(const Placement &placement)
{
	return grid_allocation::item(placement.column, placement.widget->idealWidth());
}

grid_allocation::item GridLayout::placementRow(const Placement &placement)
{
	return grid_allocation::item(placement.row, placement.widget->idealHeight());
}

std::vector<grid_allocation::item>
GridLayout::getAllocationItems(const std::function<grid_allocation::item(const Placement &)> &toItem) const
{
	std::vector<grid_allocation::item> items;
	items.reserve(placements.size());
	for (const Placement &placement : placements)
	{
		items.push_back(toItem(placement));
	}
	return items;
}

grid_allocation::allocator &GridLayout::getColumnAllocator()
{
	if (!columnAllocator)
	{
		columnAllocator.emplace(getAllocationItems(placementColumn));
	}
	return *columnAllocator;
}

grid_allocation::allocator &GridLayout::getRowAllocator()
{
	if (!rowAllocator)
	{
		rowAllocator.emplace(getAllocationItems(placementRow));
	}
	return *rowAllocator;
}

int32_t GridLayout::idealWidth()
{
	return getColumnAllocator().get_minimum_size();
}

int32_t GridLayout::idealHeight()
{
	return getRowAllocator().get_minimum_size();
}

void GridLayout::updateLayout()
{
	if (!layoutDirty)
	{
		return;
	}
	// Cleared first, so a call that comes back here while the children are being placed returns at
	// once.
	layoutDirty = false;
	columnOffsets = getColumnAllocator().calculate_offsets(width());
	rowOffsets = getRowAllocator().calculate_offsets(height());
	// Copied before the placement loop, whose map lookups may add the smallest line as a second
	// entry at 0.
	rowOffsetsList.clear();
	for (const auto &[line, offset] : rowOffsets)
	{
		rowOffsetsList.push_back(offset);
	}
	for (const Placement &p : placements)
	{
		// The smallest used line may not be 0 and then has no entry yet: it starts at the grid's edge.
		const int left = columnOffsets[p.column.start], top = rowOffsets[p.row.start];
		const int right = columnOffsets[p.column.start + p.column.span];
		const int bottom = rowOffsets[p.row.start + p.row.span];
		p.widget->setGeometry(VxRect{left, top, right, bottom});
	}
}

const std::map<unsigned, int> &GridLayout::getColumnOffsets()
{
	updateLayout();
	return columnOffsets;
}

const std::map<unsigned, int> &GridLayout::getRowOffsets()
{
	updateLayout();
	return rowOffsets;
}

std::optional<std::vector<uint32_t>> GridLayout::getScrollSnapOffsets()
{
	updateLayout();
	std::vector<uint32_t> offsets;
	for (int offset : rowOffsetsList)
	{
		offsets.push_back(uint32_t(std::max(offset, 0)));
	}
	return offsets;
}

void GridLayout::displayRecursive(const WidgetGraphicsContext &context)
{
	// Placements must be up to date before children are drawn, as place only marks the layout
	// dirty.
	updateLayout();
	WIDGET::displayRecursive(context.setAllowChildDisplayRecursiveIfSelfClipped(true));
}
