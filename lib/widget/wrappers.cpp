// Margin and resize wrappers.
#include "lib/widget/wrappers.h"

#include <algorithm>

namespace
{
template <typename Wrapper, typename Settings>
std::shared_ptr<WIDGET> wrapIn(const Settings &settings, std::shared_ptr<WIDGET> child)
{
	// The flag is set on the wrapper alone, so the child keeps its own mouse behaviour.
	auto wrapper = std::make_shared<Wrapper>(settings);
	wrapper->setTransparentToMouse(true);
	wrapper->attach(child);
	return wrapper;
}

// The maximum is applied last and so beats a larger minimum: minimum 50, maximum 30 and ideal 80
// give 30. With no child the result is the minimum, or 0 when none is set, and the maximum is not
// looked at.
int32_t bounded(std::optional<int32_t> minimum, std::optional<int32_t> maximum, const WIDGET *child, int32_t ideal)
{
	int32_t size = minimum.value_or(0);
	if (child == nullptr)
	{
		return size;
	}
	size = std::max(size, ideal);
	if (maximum && *maximum < size)
	{
		size = *maximum;
	}
	return size;
}
} // namespace

std::shared_ptr<WIDGET> Margin::wrap(std::shared_ptr<WIDGET> child) const
{
	return wrapIn<MarginWidget>(*this, std::move(child));
}

std::shared_ptr<WIDGET> Resize::wrap(std::shared_ptr<WIDGET> child) const
{
	return wrapIn<ResizeWidget>(*this, std::move(child));
}

void MarginWidget::geometryChanged()
{
	if (children().empty())
	{
		return;
	}
	// Margins larger than the widget give the child a size of 0 rather than a negative one: width
	// 8 with 5 left and 5 right gives max(0, -2) = 0.
	children().front()->setGeometry(margin.left, margin.top, std::max(0, width() - margin.left - margin.right),
	                                std::max(0, height() - margin.top - margin.bottom));
}

// An empty wrapper still asks for the room of its margins, e.g. 5 + 5 = 10.
int32_t MarginWidget::idealWidth()
{
	return (children().empty() ? 0 : children().front()->idealWidth()) + margin.left + margin.right;
}

int32_t MarginWidget::idealHeight()
{
	return (children().empty() ? 0 : children().front()->idealHeight()) + margin.top + margin.bottom;
}

void ResizeWidget::geometryChanged()
{
	if (!children().empty())
	{
		children().front()->setGeometry(0, 0, width(), height());
	}
}

int32_t ResizeWidget::idealWidth()
{
	WIDGET *child = children().empty() ? nullptr : children().front().get();
	return bounded(resize.minWidth, resize.maxWidth, child, child != nullptr ? child->idealWidth() : 0);
}

int32_t ResizeWidget::idealHeight()
{
	WIDGET *child = children().empty() ? nullptr : children().front().get();
	return bounded(resize.minHeight, resize.maxHeight, child, child != nullptr ? child->idealHeight() : 0);
}
