// The value widget of an option row that offers an action instead of holding a value.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/widget.h"
#include "src/titleui/widgets/optionsform.h"

#include <functional>
#include <memory>

// A button whose text and click handlers its update function sets; the form refreshes and disables it.
class OptionsButton : public W_BUTTON, public OptionValueChangerInterface
{
public:
	OptionsButton();
	static std::shared_ptr<OptionsButton> make(std::function<void(OptionsButton &)> updateButtonFunc,
	                                           bool alwaysRefresh);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override {}
	void setString(VxString text) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void update(bool force) override;
	void informAvailable(bool isAvailable) override { setState(isAvailable ? 0u : unsigned(WBUT_DISABLED)); }
	// The button holds no value, so there is never a change to report.
	void addOnChangeHandler(std::function<void(WIDGET &)>) override {}
	bool getIsTruncated() const { return isTruncated; }

	PIELIGHT highlightBackgroundColor;

private:
	VxText renderedText;
	std::string drawnText;
	iV_fonts drawnFont = font_regular;
	iV_fonts textFont = font_regular;
	int textWidth = 0;
	int lastLayoutWidth = 0;
	int verticalPadding = 10;
	int horizontalPadding = 14;
	bool isTruncated = false;
	std::function<void(OptionsButton &)> updateButtonFunc;
	bool alwaysRefresh = false;
};
