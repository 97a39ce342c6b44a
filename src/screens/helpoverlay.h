// Help mode: an overlay over the in-game interface that marks every widget with help, opens a popup with that help
// when the mouse rests on a marked widget or clicks it, and dims everything but the explained widget.
#pragma once

#include "lib/widget/screen.h"
#include "lib/widget/widget.h"

#include <functional>
#include <memory>
#include <string>

class W_HELPSCREEN_CLICKFORM;

class W_HELP_OVERLAY_SCREEN : public W_SCREEN
{
public:
	static std::shared_ptr<W_HELP_OVERLAY_SCREEN> make(const std::function<void(std::shared_ptr<W_HELP_OVERLAY_SCREEN>)> &onClose);
	void closeHelpOverlayScreen();
	// Records the help of every visible widget below root (its tooltip when it has no help record).
	void setHelpFromWidgets(const std::shared_ptr<WIDGET> &root);

	std::shared_ptr<W_HELPSCREEN_CLICKFORM> helpClickForm;
	std::function<void(std::shared_ptr<W_HELP_OVERLAY_SCREEN>)> onCloseFunc;
};

// The help popup of one widget: its title, description and interactions.
// The help popup of one widget: its title, description, interactions and the keys of its related key functions.
class HelpDisplayForm : public W_FORM
{
public:
	static std::shared_ptr<HelpDisplayForm> make(const WidgetHelp &help);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override { updateLayout(); }
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void updateLayout();

	std::shared_ptr<W_LABEL> m_titleLabel;
	std::shared_ptr<class Paragraph> m_descriptionParagraph;
	std::shared_ptr<class ScrollableListWidget> m_interactionsList;
	std::shared_ptr<class ScrollableListWidget> m_keyMappingsList;

private:
	void initialize(const WidgetHelp &help);
	// The keys are read now, so the popup shows the player's current key map.
	void addRelatedKeyMappings(const WidgetHelp &help);
};

std::string to_string(WidgetHelp::InteractionTriggers trigger);
// The triggers' texts in increasing value order, one per line.
std::string to_string(const std::set<WidgetHelp::InteractionTriggers> &triggers);
// Number of widgets that carry a help marker (for the interface and its tests).
size_t helpOverlayMarkerCount(const W_HELP_OVERLAY_SCREEN &overlay);
