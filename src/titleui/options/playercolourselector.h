// An option value widget of clickable player-colour swatches; the owner's functions hold the selection.
#pragma once

#include "lib/widget/widget.h"
#include "src/titleui/widgets/optionsform.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Keeps no selection of its own: a press asks the owner to accept the colour, and the locked
// swatch is then redrawn from the owner's answer. Create it through make(), then add the colours,
// then give it a size, because the layout works on the swatches present at that moment.
class VxMultiButton;

class PlayerColorOptionsSelector : public WIDGET, public OptionValueChangerInterface
{
public:
	using CurrentColorFunc = std::function<std::optional<unsigned int>()>;
	using SelectColorFunc = std::function<bool(std::optional<unsigned int>)>;

	PlayerColorOptionsSelector() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<PlayerColorOptionsSelector> make(CurrentColorFunc currentColorFunc,
	                                                        SelectColorFunc selectColorFunc);
	void addColor(std::optional<unsigned int> color);
	void handleColorPressed(std::optional<unsigned int> color);

	void update(bool force) override;
	void informAvailable(bool) override {}
	void addOnChangeHandler(std::function<void(WIDGET &)> handler) override;

	void display(int, int) override {}
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

	const std::vector<std::shared_ptr<VxMultiButton>> &swatches() const { return colorButtons; }

private:
	void setStates(std::optional<unsigned int> color);

	CurrentColorFunc currentColorFunc;
	// Returns whether the owner took the colour; false cancels the press.
	SelectColorFunc selectColorFunc;
	std::vector<std::function<void(WIDGET &)>> onChangeHandlers;
	// The same buttons that are attached as children, in the order added, which is also their
	// order on screen.
	std::vector<std::shared_ptr<VxMultiButton>> colorButtons;
	// Image size read in make(); zero until then.
	int buttonWidth = 0;
	int buttonHeight = 0;
	int buttonSpacing = 5;
	int outerPaddingX = 8;
	int outerPaddingY = 5;
};
