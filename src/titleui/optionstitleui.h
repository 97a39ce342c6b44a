// Title screens that host one large form on a screen of their own: the options browser, and the game browser
// (src/titleui/gamebrowsertitleui.h).
#pragma once

#include "src/titleui/frontend.h"

#include <memory>
#include <string>

class W_SCREEN;
class WIDGET;
class OptionsBrowserForm;

// What such screens share: the backdrop and the wrapped form built on the first start, a re-layout on every later
// start, running and drawing their own screen, and Escape back to the screen that opened them.
class VxHostedFormTitleUI : public VxTitleUI, public std::enable_shared_from_this<VxHostedFormTitleUI>
{
public:
	explicit VxHostedFormTitleUI(std::shared_ptr<VxTitleUI> parent);
	~VxHostedFormTitleUI() override;
	void start() override;
	TITLECODE run() override;
	void screenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight) override;
	const std::shared_ptr<W_SCREEN> &widgetScreen() const { return screen; }
	const std::shared_ptr<VxTitleUI> &parentScreen() const { return parent; }

protected:
	// The form to host, made on the first start; its caption.
	virtual std::shared_ptr<WIDGET> makeHostedForm() = 0;
	virtual std::string caption() const = 0;
	// Each later start, after the re-layout.
	virtual void restarted() {}
	virtual void forgetMapPreview() {}

	std::shared_ptr<WIDGET> hostedForm;

private:
	std::shared_ptr<W_SCREEN> screen;
	std::shared_ptr<VxTitleUI> parent;
	bool started = false;
};

class VxOptionsTitleUI : public VxHostedFormTitleUI
{
public:
	using VxHostedFormTitleUI::VxHostedFormTitleUI;
	std::shared_ptr<OptionsBrowserForm> browser() const;

protected:
	std::shared_ptr<WIDGET> makeHostedForm() override;
	std::string caption() const override;
};
