// Margin and resize wrappers: one child surrounded by fixed margins, or with its ideal size bounded. Both are
// transparent to the mouse and lay out only their first child.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "lib/widget/widget.h"

struct Margin
{
	int32_t top = 0, right = 0, bottom = 0, left = 0;
	std::shared_ptr<WIDGET> wrap(std::shared_ptr<WIDGET> child) const;
};

struct Resize
{
	std::optional<int32_t> minWidth, maxWidth, minHeight, maxHeight;
	std::shared_ptr<WIDGET> wrap(std::shared_ptr<WIDGET> child) const;
};

class MarginWidget : public WIDGET
{
public:
	explicit MarginWidget(const Margin &margin) : WIDGET(WIDG_UNSPECIFIED), margin(margin) {}
	~MarginWidget() override = default;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	Margin margin;
};

class ResizeWidget : public WIDGET
{
public:
	explicit ResizeWidget(const Resize &resize) : WIDGET(WIDG_UNSPECIFIED), resize(resize) {}
	~ResizeWidget() override = default;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	Resize resize;
};
