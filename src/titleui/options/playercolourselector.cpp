// Player colour swatches as an option value: a block of front-end image buttons wrapped to the widget's width,
// the locked one always the colour the owner reports.
#include "src/titleui/options/playercolourselector.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imagefile.h"
#include "src/data/init.h"
#include "src/hci/multibutton.h"

namespace
{
// A swatch stands for no colour with this colour value.
constexpr unsigned kNoColour = 12;
constexpr uint16_t kSwatchImage = 31, kSwatchLockedImage = 111;
// The inner width the ideal size wraps at.
constexpr int kIdealInnerWidth = 157;

// Folds a missing colour into the plain number kept in a swatch's tc, so setStates can find the
// locked swatch with one integer comparison. A real colour must therefore never be 12, or it would
// share its key with "no colour".
unsigned colourKey(std::optional<unsigned int> color)
{
	return color.value_or(kNoColour);
}

// Gives 0 while the front-end sheet is not loaded. make() asks once and keeps the answer, so the
// sheet has to be loaded before a selector is made.
int frontendImageSize(bool width)
{
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	if (sheet == nullptr)
		return 0;
	return int(width ? iV_GetImageWidth(sheet, kSwatchImage) : iV_GetImageHeight(sheet, kSwatchImage));
}
} // namespace

std::shared_ptr<PlayerColorOptionsSelector> PlayerColorOptionsSelector::make(CurrentColorFunc currentColorFunc,
                                                                             SelectColorFunc selectColorFunc)
{
	auto selector = std::make_shared<PlayerColorOptionsSelector>();
	selector->currentColorFunc = std::move(currentColorFunc);
	selector->selectColorFunc = std::move(selectColorFunc);
	selector->buttonWidth = frontendImageSize(true);
	selector->buttonHeight = frontendImageSize(false);
	return selector;
}

// Needs both owner functions set, since it ends by asking for the current colour. It does not
// position the swatch; geometryChanged does that for the whole block.
void PlayerColorOptionsSelector::addColor(std::optional<unsigned int> color)
{
	auto swatch = makeMultiButton(0, buttonWidth, buttonHeight, nullptr, kSwatchImage, kSwatchLockedImage, 1,
	                              static_cast<int32_t>(colourKey(color)), 255);
	attach(swatch);
	// The selector owns the swatch, so a strong pointer in its click handler would form a cycle
	// and neither would be freed.
	std::weak_ptr<PlayerColorOptionsSelector> weakSelf =
	    std::static_pointer_cast<PlayerColorOptionsSelector>(shared_from_this());
	swatch->addOnClickHandler([weakSelf, color](W_BUTTON &) {
		auto strongSelf = weakSelf.lock();
		ASSERT_OR_RETURN(, strongSelf != nullptr, "Parent gone?");
		strongSelf->handleColorPressed(color);
	});
	colorButtons.push_back(swatch);
	setStates(currentColorFunc());
}

// Writes the whole state of each swatch, so bits other than the lock are dropped too. A colour
// without a swatch leaves none locked.
void PlayerColorOptionsSelector::setStates(std::optional<unsigned int> color)
{
	const unsigned key = colourKey(color);
	for (const auto &swatch : colorButtons)
		swatch->setState(swatch->tc == static_cast<int32_t>(key) ? unsigned(WBUT_LOCK) : 0u);
}

void PlayerColorOptionsSelector::handleColorPressed(std::optional<unsigned int> color)
{
	if (currentColorFunc() == color)
		return;
	// The owner can refuse a colour by returning false; the lock then stays where it was and no
	// change handler runs.
	if (!selectColorFunc(color))
		return;
	setStates(color);
	for (const auto &handler : onChangeHandlers)
		handler(*this);
}

void PlayerColorOptionsSelector::update(bool)
{
	setStates(currentColorFunc());
}

void PlayerColorOptionsSelector::addOnChangeHandler(std::function<void(WIDGET &)> handler)
{
	onChangeHandlers.push_back(std::move(handler));
}

void PlayerColorOptionsSelector::geometryChanged()
{
	const int w = width(), h = height(), n = int(colorButtons.size());
	if (w == 0 || h == 0 || n == 0)
		return;
	// r is the number of rows after the first. With 8 swatches 20 wide, spacing 5 and width 173,
	// it is (195 - 1) / 173 = 1.
	const int bw = buttonWidth, bh = buttonHeight, s = buttonSpacing, px = outerPaddingX, py = outerPaddingY;
	// Rows for the vertical centring are counted against the full width; wrapping uses the inner width.
	const int r = (n * bw + (n - 1) * s - 1) / w;
	const int contentHeight = (r + 1) * bh + (r > 0 ? r * s : 0);
	const int top = std::max(0, (h - 2 * py - contentHeight) / 2);
	int x = 0, y = top;
	for (const auto &swatch : colorButtons)
	{
		swatch->setGeometry(px + x, py + y, bw, bh);
		x += bw + s;
		// Tested after placing, so a row holds at least one swatch however narrow the widget is.
		// At width 173 the inner width is 157: six 20-wide swatches fit, and the next would end at
		// 170 and wraps.
		if (x + bw > w - 2 * px)
		{
			x = 0;
			y += bh + s;
		}
	}
}

int32_t PlayerColorOptionsSelector::idealWidth()
{
	return 2 * outerPaddingX + kIdealInnerWidth;
}

int32_t PlayerColorOptionsSelector::idealHeight()
{
	const int n = int(colorButtons.size());
	if (n == 0)
		return buttonHeight + 2 * outerPaddingY;
	const int b = n * buttonWidth + (n - 1) * buttonSpacing;
	// Subtracting 1 keeps an exact fit on one row: 157 gives 156 / 157 + 1 = 1, while 158 gives 2.
	const int rows = (b - 1) / kIdealInnerWidth + 1;
	return 2 * outerPaddingY + rows * buttonHeight + (rows - 1) * buttonSpacing;
}
