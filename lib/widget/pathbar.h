// A one-line breadcrumb bar: clickable components, the first the root, with a separator drawn between neighbours;
// when they do not fit, the components after the root give way to "..." so the root and the deepest stay visible.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/widget/widget.h"

class PathBarWidget : public WIDGET
{
public:
	using ComponentClickHandler = std::function<void(PathBarWidget &, size_t)>;

	explicit PathBarWidget(const std::string &separator);
	~PathBarWidget() override;
	static std::shared_ptr<PathBarWidget> make(const std::string &separator);
	void pushPathComponent(const std::string &name);
	// Appends several and lays out once.
	void pushPathComponents(const std::vector<std::string> &names);
	void popPathComponents(size_t count);
	void reset();
	std::string currentPathStr() const;
	size_t numComponents() const { return components.size(); }
	std::shared_ptr<W_BUTTON> componentButton(size_t index) const;
	bool isEllipsisShown() const;

	void display(int xOffset, int yOffset) override;
	void geometryChanged() override { relayoutComponentButtons(); }
	int32_t idealWidth() override { return cachedIdealWidth; }

	ComponentClickHandler onComponentClick;

private:
	std::shared_ptr<W_BUTTON> createPathComponentButton(const std::string &name, size_t index);
	void relayoutComponentButtons();

	std::string componentSeparator;
	std::shared_ptr<W_LABEL> separatorLabel;
	std::vector<std::string> components;
	std::unordered_map<size_t, std::shared_ptr<W_BUTTON>> componentButtons;
	std::shared_ptr<W_LABEL> ellipsisLabel;
	int32_t cachedIdealWidth = 0;
};

void PathButtonDisplayFunc(WIDGET *psWidget, int xOffset, int yOffset);
