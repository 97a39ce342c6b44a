// Title screens that host one large form: the options browser.
#pragma once

#include "src/titleui/frontend.h"

#include <memory>

class W_SCREEN;
class WIDGET;
class OptionsBrowserForm;

class VxOptionsTitleUI : public VxTitleUI, public std::enable_shared_from_this<VxOptionsTitleUI>
{
public:
	explicit VxOptionsTitleUI(std::shared_ptr<VxTitleUI> parent);
	~VxOptionsTitleUI() override;
	void start() override;
	TITLECODE run() override;
	void screenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight) override;
	const std::shared_ptr<W_SCREEN> &widgetScreen() const { return screen; }
	std::shared_ptr<OptionsBrowserForm> browser() const;

private:
	std::shared_ptr<W_SCREEN> screen;
	std::shared_ptr<VxTitleUI> parent;
	std::shared_ptr<WIDGET> hostedForm;
	bool started = false;
};
