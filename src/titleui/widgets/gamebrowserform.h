// The game browser: a back button and the direct-connect field over the list of games the lobby server announces.
#pragma once

#include "lib/widget/widget.h"

#include <functional>
#include <memory>

class ConnectToForm;
class VxMultiButton;

class LobbyBrowser : public WIDGET
{
public:
	LobbyBrowser() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<LobbyBrowser> make(const std::function<void()> &onBack);

	void geometryChanged() override;
	int32_t idealWidth() override { return std::max(750, minimumTableWidth); }
	int32_t idealHeight() override { return 700; }
	const std::shared_ptr<ConnectToForm> &connectForm() const { return connectToForm; }

private:
	void initialize(const std::function<void()> &onBack);
	std::shared_ptr<VxMultiButton> makeBackButton();

	std::shared_ptr<VxMultiButton> backButton;
	std::shared_ptr<ConnectToForm> connectToForm;
	int minimumTableWidth = 10 * 6 + (16 + 40 + 150 + 100 + 60 + 30) + 10;
	int headerItemSpacing = 15;
};
