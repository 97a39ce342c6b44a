// The title screen that shows the game browser, from the multiplayer menu's "Join Game".
#pragma once

#include "src/titleui/optionstitleui.h"

class LobbyBrowser;

class VxGameBrowserTitleUI : public VxHostedFormTitleUI
{
public:
	using VxHostedFormTitleUI::VxHostedFormTitleUI;
	std::shared_ptr<LobbyBrowser> browser() const;

protected:
	std::shared_ptr<WIDGET> makeHostedForm() override;
	std::string caption() const override;
	void restarted() override;
	void forgetMapPreview() override;
};
