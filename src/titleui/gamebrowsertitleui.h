// The title screen that shows the game browser, from the multiplayer menu's "Join Game".
#pragma once

#include "src/titleui/frontend.h"

#include <memory>

class LobbyBrowser;
class W_SCREEN;
class WIDGET;

class VxGameBrowserTitleUI : public VxTitleUI
{
public:
	explicit VxGameBrowserTitleUI(std::shared_ptr<VxTitleUI> parent);
	~VxGameBrowserTitleUI() override;
	void start() override;
	TITLECODE run() override;
	void screenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight) override;
	std::shared_ptr<LobbyBrowser> browser() const;

private:
	std::shared_ptr<W_SCREEN> screen;
	std::shared_ptr<VxTitleUI> parent;
	std::shared_ptr<WIDGET> hostedForm;
	bool started = false;
};
