// The lobby's "Start Hosting" button and, for a game about to be hosted over the network, the small button at its
// right end that opens the advanced hosting options: whether the host plays or only watches, and the blind modes.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/widget.h"
#include "src/objects/multiplaydefs.h"

#include <functional>
#include <memory>

class OptionsForm;
class VxFrontendImageButton;
class VxMultiplayerOptionsTitleUI;
class W_SCREEN;

class VxStartHostingButton : public W_BUTTON
{
public:
	~VxStartHostingButton() override;
	// The caller places the button and attaches the click that starts hosting.
	static std::shared_ptr<VxStartHostingButton> make(const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI);

	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;

	const std::weak_ptr<VxMultiplayerOptionsTitleUI> &titleUI() const { return weakTitleUI; }
	// Empty outside a network game on the hosting side.
	const std::shared_ptr<VxFrontendImageButton> &advancedOptionsButton() const { return optionsButton; }
	// The open popover's screen; empty while none is open.
	const std::shared_ptr<W_SCREEN> &optionsOverlay() const { return optionsOverlayScreen; }

protected:
	VxStartHostingButton() = default;

private:
	void initialize();
	std::shared_ptr<WIDGET> createOptionsPopoverForm();
	void displayOptionsOverlay(const std::shared_ptr<WIDGET> &psParent);

	std::weak_ptr<VxMultiplayerOptionsTitleUI> weakTitleUI;
	VxText captionText;
	std::shared_ptr<W_SCREEN> optionsOverlayScreen;
	std::shared_ptr<VxFrontendImageButton> optionsButton;
};

class HostingAdvancedOptionsForm : public WIDGET
{
public:
	static std::shared_ptr<HostingAdvancedOptionsForm> make(const std::shared_ptr<VxStartHostingButton> &parent,
	                                                        const std::function<void()> &onCloseFunc);

	// True when the value was taken.
	bool setSpectatorHost(bool value);
	bool setBlindMode(BLIND_MODE value);

	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

	const std::shared_ptr<OptionsForm> &options() const { return optionsForm; }
	const std::shared_ptr<VxFrontendImageButton> &close() const { return closeButton; }

protected:
	HostingAdvancedOptionsForm() : WIDGET(WIDG_UNSPECIFIED) {}

private:
	void initialize(const std::shared_ptr<VxStartHostingButton> &parent, const std::function<void()> &onCloseFunc);
	std::shared_ptr<OptionsForm> makeHostOptionsForm();

	std::weak_ptr<VxMultiplayerOptionsTitleUI> weakTitleUI;
	std::shared_ptr<W_LABEL> formTitle;
	std::shared_ptr<VxFrontendImageButton> closeButton;
	std::shared_ptr<OptionsForm> optionsForm;
	const int outerPaddingX = 20, outerPaddingY = 20, titleSpacing = 15, optionsFormIndent = 10,
	          closeButtonPaddingY = 5;
};
