// The options title screen: the options browser inside a title form wrapper on a screen of its own.
#pragma once

#include "src/titleui/frontend.h"

#include <memory>
#include <string>

class W_SCREEN;
class WIDGET;
class OptionsBrowserForm;

class VxOptionsTitleUI : public VxTitleUI
{
public:
	explicit VxOptionsTitleUI(std::shared_ptr<VxTitleUI> parent);
	~VxOptionsTitleUI() override;
	void start() override;
	TITLECODE run() override;
	void screenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight) override;
	std::shared_ptr<OptionsBrowserForm> browser() const;

private:
	std::shared_ptr<W_SCREEN> screen;
	std::shared_ptr<VxTitleUI> parent;
	std::shared_ptr<WIDGET> hostedForm;
	bool started = false;
};

// One frame of a screen that hosts one form on a widget screen of its own (options, game browser): run and draw
// that screen, then Escape makes the parent current at once.
void runHostedFormScreen(const std::shared_ptr<W_SCREEN> &screen, const std::shared_ptr<VxTitleUI> &parent);
