// The breadcrumb bar.
#include "lib/widget/pathbar.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/widget/widget_local.h"

namespace
{
// Builds and lays out a row of buttons, one per path component, and draws the separators between
// them. The names in components and the buttons in componentButtons share indices that run from 0
// without gaps; pushing and popping change both before relayoutComponentButtons places the row.
// That layout also runs when the bar's geometry changes, and it stores the width that idealWidth
// returns. A click goes from the button through its parent to onComponentClick with the
// component's index, while display relies on the positions the layout left behind.
std::shared_ptr<W_LABEL> barLabel(const std::string &text)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = iV_fonts(0);
	label->fontColour = pal_Colours[60];
	label->setString(VxString::fromUtf8(text));
	// The layout reads these measured widths as the separator and ellipsis sizes, so they must be
	// set before a component is pushed.
	label->setGeometry(0, 0, widgTextWidth(text, iV_fonts(0)), widgFontLineHeight(iV_fonts(0)));
	return label;
}
} // namespace

PathBarWidget::PathBarWidget(const std::string &separator) : WIDGET(WIDG_UNSPECIFIED), componentSeparator(separator) {}

PathBarWidget::~PathBarWidget() = default;

// Bars have to be built here, because the constructor leaves both labels null and the layout
// dereferences them. The separator label is not attached as a child: display draws that one label
// repeatedly at different positions.
std::shared_ptr<PathBarWidget> PathBarWidget::make(const std::string &separator)
{
	auto bar = std::make_shared<PathBarWidget>(separator);
	bar->ellipsisLabel = barLabel("...");
	bar->attach(bar->ellipsisLabel);
	bar->ellipsisLabel->hide();
	bar->separatorLabel = barLabel(separator);
	return bar;
}

std::shared_ptr<W_BUTTON> PathBarWidget::createPathComponentButton(const std::string &name, size_t index)
{
	W_BUTINIT init;
	init.pText = name;
	init.FontID = iV_fonts(0);
	init.width = uint16_t(std::clamp(widgTextWidth(name, iV_fonts(0)) + 2, 0, 65535));
	init.height = uint16_t(widgFontLineHeight(iV_fonts(0)));
	init.userData2 = uint32_t(index);
	init.displayFunction = PathButtonDisplayFunc;
	// Each button owns one VxText through userData; PathButtonDisplayFunc casts it back and
	// onDelete frees it.
	init.initUserDataFunction = []() -> void * { return new VxText(); };
	init.onDelete = [](WIDGET *psWidget)
	{
		delete static_cast<VxText *>(psWidget->userData);
		psWidget->userData = nullptr;
	};
	auto button = std::make_shared<W_BUTTON>(&init);
	attach(button);
	// Only the index is captured. The bar is reached through the clicked button's parent, so the
	// handler holds no reference that would keep the bar alive.
	button->addOnClickHandler(
		[index](W_BUTTON &clicked)
		{
			auto psParent = std::dynamic_pointer_cast<PathBarWidget>(clicked.parent());
			ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
			if (psParent->onComponentClick)
			{
				psParent->onComponentClick(*psParent, index);
			}
		});
	return button;
}

void PathBarWidget::pushPathComponent(const std::string &name)
{
	pushPathComponents({name});
}

void PathBarWidget::pushPathComponents(const std::vector<std::string> &names)
{
	for (const std::string &name : names)
	{
		components.push_back(name);
		const size_t index = components.size() - 1;
		componentButtons[index] = createPathComponentButton(name, index);
	}
	relayoutComponentButtons();
}

// A count larger than the number of components simply empties the bar.
void PathBarWidget::popPathComponents(size_t count)
{
	for (size_t i = 0; i < count && !components.empty(); ++i)
	{
		components.pop_back();
		// After pop_back the new size equals the index just removed, which is the key of its
		// button: with three components the size drops to 2, the key of the third.
		const auto found = componentButtons.find(components.size());
		if (found != componentButtons.end())
		{
			found->second->hide();
			found->second->deleteLater();
			componentButtons.erase(found);
		}
	}
	relayoutComponentButtons();
}

void PathBarWidget::reset()
{
	components.clear();
	for (const auto &[index, button] : componentButtons)
	{
		button->hide();
		button->deleteLater();
	}
	componentButtons.clear();
}

std::string PathBarWidget::currentPathStr() const
{
	std::string result;
	for (size_t i = 0; i < components.size(); ++i)
	{
		result += (i == 0 ? "" : componentSeparator) + components[i];
	}
	return result;
}

std::shared_ptr<W_BUTTON> PathBarWidget::componentButton(size_t index) const
{
	const auto found = componentButtons.find(index);
	return found != componentButtons.end() ? found->second : nullptr;
}

bool PathBarWidget::isEllipsisShown() const
{
	return ellipsisLabel->visible();
}

void PathBarWidget::relayoutComponentButtons()
{
	ellipsisLabel->hide();
	const size_t n = componentButtons.size();
	if (n == 0)
	{
		cachedIdealWidth = 0;
		return;
	}
	const int W = width(), s = separatorLabel->width(), e = ellipsisLabel->width();
	// at() throws on a missing key, so this depends on indices 0 to n - 1 all being present.
	const auto B = [&](size_t i) -> W_BUTTON & { return *componentButtons.at(i); };
	cachedIdealWidth = B(0).width();
	for (size_t i = 1; i < n; ++i)
	{
		cachedIdealWidth += B(i).width() + s;
	}
	const auto moveTo = [](W_BUTTON &button, int x)
	{ button.setGeometry(VxRect{x, button.y(), x + button.width(), button.geometry().y1}); };
	moveTo(B(0), 0);
	B(0).show();
	if (n == 1)
	{
		return;
	}
	int available = W - s - B(0).width();
	int right = W + s;
	// Places components from the deepest backwards, right-aligned. With W 200, s 10, e 15, a root
	// of 40 and three components of 50, the third lands at 150 and the second at 90. The first
	// needs 60 but only 30 is available, so it is hidden; "..." takes 50 to 65 and the other two
	// move left by 15, to 75 and 135.
	for (size_t i = n - 1; i >= 1; --i)
	{
		// Room for "..." is reserved while shallower components remain, since the next one may not
		// fit. At i == 1 nothing is left to hide, so no reserve is needed.
		const int needed = B(i).width() + s + (i >= 2 ? e + s : 0);
		if (needed >= available)
		{
			// Overflow at i: "..." after the root, the placed ones follow it, the ones up to i are hidden.
			ellipsisLabel->setGeometry(B(0).geometry().x1 + s, ellipsisLabel->y(), e, ellipsisLabel->height());
			ellipsisLabel->show();
			const int gap = right - (ellipsisLabel->geometry().x1 + s);
			for (size_t j = i + 1; j < n && gap > 0; ++j)
			{
				moveTo(B(j), B(j).x() - gap);
			}
			for (size_t j = 1; j <= i; ++j)
			{
				B(j).hide();
			}
			return;
		}
		moveTo(B(i), right - B(i).width() - s);
		B(i).show();
		right = B(i).x();
		available -= B(i).width() + s;
	}
	// Everything fitted but sits against the right edge, so the row is moved left to follow the
	// root.
	const int gap = B(1).x() - (s + B(0).width());
	if (gap > 0)
	{
		for (size_t i = 1; i < n; ++i)
		{
			moveTo(B(i), B(i).x() - gap);
		}
	}
}

void PathBarWidget::display(int xOffset, int yOffset)
{
	const VxRect &r = geometry();
	const int x0 = xOffset + r.x0, y0 = yOffset + r.y0;
	pie_DrawBorderedBox(x0, y0, xOffset + r.x1, yOffset + r.y1, 0, pal_RGBA(20, 0, 88, 230), pal_Colours[62],
	                    pal_RGBA(20, 0, 88, 230));
	if (components.size() < 2)
	{
		return;
	}
	const WidgetGraphicsContext context =
		WidgetGraphicsContext{}.translatedBy(x0, y0).clippedBy(VxRect{0, 0, width(), height()});
	// The last component gets no separator, and neither does a hidden one.
	for (size_t i = 0; i + 1 < components.size(); ++i)
	{
		const auto button = componentButton(i);
		if (button != nullptr && button->visible())
		{
			separatorLabel->displayRecursive(context.translatedBy(button->geometry().x1, button->y()));
		}
	}
}

void PathButtonDisplayFunc(WIDGET *psWidget, int xOffset, int yOffset)
{
	auto *psButton = dynamic_cast<W_BUTTON *>(psWidget);
	ASSERT_OR_RETURN(, psButton, "psWidget is null");
	const VxRect &r = psButton->geometry();
	const int x0 = xOffset + r.x0, y0 = yOffset + r.y0, x1 = xOffset + r.x1, y1 = yOffset + r.y1;
	const unsigned state = psButton->getState();
	const bool pressed = (state & WBUT_DOWN_MASK) != 0, disabled = (state & WBUT_DISABLED) != 0;
	const PIELIGHT bottomRight = disabled ? pal_RGBA(255, 255, 255, 80) : pal_Colours[62];
	if (pressed)
	{
		pie_DrawBorderedBox(x0, y0, x1, y1, 0, pal_RGBA(0, 0, 0, 0), bottomRight, pal_RGBA(10, 0, 70, 250));
	}
	else if (psButton->userData2 == 0)
	{
		// userData2 holds the component index, so at rest only the root has a filled box; the
		// others show one while pressed.
		pie_DrawBorderedBox(x0, y0, x1, y1, 0, pal_RGBA(255, 255, 255, 80), bottomRight, pal_RGBA(25, 0, 110, 220));
	}
	if (psButton->isHighlighted())
	{
		pie_DrawBoxOutline(x0, y0, x1, y1, pal_Colours[61], pal_Colours[61]);
	}
	widget_local::drawButtonText(*psButton, static_cast<VxText *>(psButton->userData), x0, y0);
}
