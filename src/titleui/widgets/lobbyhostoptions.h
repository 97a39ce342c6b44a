// The host's lobby options popover, opened from the gear beside the player list's tabs: spectator seats, locked teams
// and positions, the hosting defaults and the join policies published with the game's lobby listing. Every change
// takes effect at once.
#pragma once

#include "lib/netplay/netlobby/lobbyrecords.h"
#include "lib/widget/widget.h"
#include "src/titleui/widgets/optionsform.h"

#include <functional>
#include <memory>

class VxFrontendImageButton;
class VxMultiplayerOptionsTitleUI;

class LobbyHostOptionsForm : public WIDGET
{
public:
	static std::shared_ptr<LobbyHostOptionsForm> make(const std::weak_ptr<VxMultiplayerOptionsTitleUI> &titleUI,
	                                                  const std::function<void()> &onClose);
	void initialize(const std::weak_ptr<VxMultiplayerOptionsTitleUI> &titleUI, const std::function<void()> &onClose);
	std::shared_ptr<OptionsForm> makeHostOptionsForm();

	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

	const std::shared_ptr<OptionsForm> &options() const { return optionsForm; }
	const std::shared_ptr<VxFrontendImageButton> &close() const { return closeButton; }

protected:
	LobbyHostOptionsForm() : WIDGET(WIDG_UNSPECIFIED) {}

private:
	std::weak_ptr<VxMultiplayerOptionsTitleUI> weakTitleUI;
	std::shared_ptr<W_LABEL> formTitle;
	std::shared_ptr<VxFrontendImageButton> closeButton;
	std::shared_ptr<OptionsForm> optionsForm;
	int outerPaddingX = 20, outerPaddingY = 20, titleSpacing = 15, optionsFormIndent = 0, closeButtonPaddingY = 5;
};

// Available while the hosted game has a lobby game id.
OptionInfo::AvailabilityResult gameListedInLobbyCondition(const OptionInfo &);
// Available once the lobby has said that it supports this join option type.
OptionInfo::AvailabilityCondition MakeIsLobbyHostJoinOptSupportedCondition(netlobby::HostJoinOptionType type);
