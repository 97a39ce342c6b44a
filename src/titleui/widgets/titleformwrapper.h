// One large form presented in the front end: wrapped in an animated frame with its caption written upwards on
// its left, sized from its parts and kept centred.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "src/hci/intforms.h"

#include <functional>
#include <memory>
#include <string>

class W_SCREEN;

class IntFormAnimatedWrapper : public IntFormAnimated
{
public:
	static std::shared_ptr<IntFormAnimatedWrapper> make(const std::shared_ptr<WIDGET> &widget);
	void geometryChanged() override;
	int32_t idealWidth() override { return wrapped->idealWidth() + 2; }
	int32_t idealHeight() override { return wrapped->idealHeight() + 2; }

private:
	std::shared_ptr<WIDGET> wrapped;
};

class TitleFormSideText : public WIDGET
{
public:
	TitleFormSideText() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<TitleFormSideText> make(iV_fonts font, const std::string &text);
	void display(int xOffset, int yOffset) override;
	VxString getString() const override { return VxString::fromUtf8(text); }
	void setString(VxString newText) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	std::string text;
	iV_fonts requestedFont = font_large;
	VxText layout;
	iV_fonts layoutFont = font_count; // the font the layout holds; none at first
	std::string layoutText;
	int32_t horizontalMargin = 0, verticalMargin = 0;
	int32_t lastLayoutWidth = 0;
	bool truncated = false;
};

class TitleFormWrapper : public WIDGET
{
public:
	TitleFormWrapper() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<TitleFormWrapper> make(const std::function<std::string()> &titleProvider,
	                                              const std::shared_ptr<WIDGET> &form);
	void geometryChanged() override;
	void screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	std::function<std::string()> titleProvider;
	std::shared_ptr<TitleFormSideText> sideText;
	std::shared_ptr<IntFormAnimatedWrapper> wrappedForm;
	int32_t outerPaddingX = 10, sideTextGap = 10, outerPaddingY = 20;
};

// Wraps a form with its caption and attaches the wrapper to the screen's root form, filling the screen.
std::shared_ptr<TitleFormWrapper> attachFullScreenTitleForm(const std::shared_ptr<W_SCREEN> &screen,
                                                            const std::function<std::string()> &titleProvider,
                                                            const std::shared_ptr<WIDGET> &form);
