// Choosers: a row of buttons with an optional label, each button standing for a value (MultibuttonWidget; in
// single-choice mode the current value's button stays locked, MultichoiceWidget); panel-tab text buttons for such
// rows; and the button that switches between numbered choices with their own images and tips.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "lib/widget/widget.h"

class MultibuttonWidget : public W_FORM
{
public:
	enum ButtonAlignment : int32_t
	{
		ButtonAlignmentRight = 0,
		ButtonAlignmentCenter = 1,
	};
	using ChooseHandler = std::function<void(MultibuttonWidget &, int)>;
	using CanChooseHandler = std::function<bool(MultibuttonWidget &, int)>;

	explicit MultibuttonWidget(int value);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	virtual void stateChanged();

	void setLabel(const char *text);
	void setLabel(const std::shared_ptr<WIDGET> &newLabel);
	void addButton(int value, const std::shared_ptr<W_BUTTON> &button);
	void clearButtons();
	size_t numButtons() const { return buttons.size(); }
	std::shared_ptr<W_BUTTON> getButtonByValue(int value) const;
	void setButtonAlignment(ButtonAlignment alignment);
	void setOuterPaddingX(int left, int right);
	void enable(bool enabled = true);
	void disable() { enable(false); }
	void setCanChooseHandler(const CanChooseHandler &handler) { canChooseHandler = handler; }
	void addOnChooseHandler(const ChooseHandler &handler) { onChooseHandlers.push_back(handler); }
	void choose(int value);
	int currentValue() const { return currentValue_; }

protected:
	std::shared_ptr<WIDGET> label;
	std::vector<std::pair<std::shared_ptr<W_BUTTON>, int>> buttons;
	int currentValue_;
	bool disabled = false;
	int32_t gap = 3;
	int32_t outerPaddingLeft = 0, outerPaddingRight = 0;
	bool lockCurrent = false;
	int32_t buttonAlignment = ButtonAlignmentRight;
	std::vector<ChooseHandler> onChooseHandlers;
	CanChooseHandler canChooseHandler;
};

class MultichoiceWidget : public MultibuttonWidget
{
public:
	explicit MultichoiceWidget(int value) : MultibuttonWidget(value) { lockCurrent = true; }
};

// A text button drawn as a coloured panel tab.
class VxPanelTabButton : public W_BUTTON
{
public:
	static std::shared_ptr<VxPanelTabButton> make(const VxString &text);
	void display(int xOffset, int yOffset) override;
};

// A button that switches between numbered choices, each with its own images and tip.
class MultipleChoiceButton : public W_BUTTON
{
public:
	void setChoice(unsigned newChoice);
	void setTip(unsigned forChoice, const std::string &text);
	void setTip(unsigned forChoice, const char *text) { setTip(forChoice, std::string(text != nullptr ? text : "")); }
	void setImages(unsigned forChoice, const W_BUTTON::Images &choiceImages);
	unsigned getChoice() const { return choice; }
	using W_BUTTON::setImages;
	using W_BUTTON::setTip;

private:
	unsigned choice = 0;
	std::map<unsigned, std::string> tips;
	std::map<unsigned, W_BUTTON::Images> choiceImagesByChoice;
};
