// Sliders: a knob moved along one axis to a whole stop from 0 to numStops. Drawn by a display function.
#pragma once

#include "lib/widget/widget.h"

enum SliderOrientation : int32_t
{
	WSLD_FROM_LEFT = 1,
	WSLD_FROM_RIGHT = 2,
	WSLD_FROM_TOP = 3,
	WSLD_FROM_BOTTOM = 4,
};

struct W_SLDINIT : W_INIT
{
	int32_t orientation = WSLD_FROM_LEFT;
	uint16_t numStops = 0;
	uint16_t barSize = 0;
	uint16_t pos = 0;
	std::string tip;
};

class W_SLIDER : public WIDGET
{
public:
	enum : uint16_t
	{
		WSLD_STATE_DRAGGING = 0x1,
		WSLD_STATE_HIGHLIGHTED = 0x2,
		WSLD_STATE_DISABLED = 0x4,
	};

	explicit W_SLIDER(const W_SLDINIT *init);
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	std::string getTip() override { return tip; }
	void setTip(std::string newTip) override { tip = std::move(newTip); }
	const WidgetHelp *getHelp() override { return help ? &*help : nullptr; }
	void setHelp(std::optional<WidgetHelp> newHelp) override { help = std::move(newHelp); }
	bool capturesMouseDrag(WIDGET_KEY) override { return true; }
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlight(W_CONTEXT *psContext) override;
	void highlightLost() override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void mouseDragged(WIDGET_KEY key, W_CONTEXT *start, W_CONTEXT *current) override;

	void addOnChange(const std::function<void(W_SLIDER &)> &func);
	bool isEnabled() const { return (state & WSLD_STATE_DISABLED) == 0; }
	void disable() { state |= WSLD_STATE_DISABLED; }
	bool isHighlighted() const { return (state & WSLD_STATE_HIGHLIGHTED) != 0; }
	// Moves to the stop under the mouse (parent coordinates) and tells the handlers when it changed.
	void updateSliderFromMousePosition(W_CONTEXT *psContext);
	// Moves the knob to a stop and tells the handlers when it changed.
	void setPosition(uint16_t newPos);

	int32_t orientation;
	uint16_t numStops;
	uint16_t barSize;
	uint16_t pos;
	uint16_t state = 0;
	std::string tip;
	std::optional<WidgetHelp> help;

private:
	bool isGrabbed = false;
	std::vector<std::function<void(W_SLIDER &)>> onChangeHandlers;
};
