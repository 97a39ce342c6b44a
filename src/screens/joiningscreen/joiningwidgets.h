// The joining screen's widgets: its flat text button, the three progress dots, the password prompt and the
// status form in the middle of the screen that tells how a join attempt goes.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/widget/widget.h"

#include <functional>
#include <memory>

class W_EDITBOX;
class Paragraph;
class ScrollableListWidget;

class VxJoiningActionButton : public W_BUTTON
{
public:
	~VxJoiningActionButton() override;
	static std::shared_ptr<VxJoiningActionButton> make(const VxString &text);
	void display(int xOffset, int yOffset) override;
	int32_t idealHeight() override;

private:
	void initialize(const VxString &text);
	std::unique_ptr<VxText> text;
	int32_t textMargin = 12;
};

class VxJoiningIndeterminateIndicatorWidget : public WIDGET
{
public:
	explicit VxJoiningIndeterminateIndicatorWidget(iV_fonts font);
	~VxJoiningIndeterminateIndicatorWidget() override;
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	// The alpha of dot k (0..2) at real time t.
	static uint8_t dotAlpha(uint32_t realTimeMs, int dot);

private:
	std::unique_ptr<VxText> dotText;
};

class VxJoiningPasswordPrompt : public WIDGET
{
public:
	~VxJoiningPasswordPrompt() override;
	static std::shared_ptr<VxJoiningPasswordPrompt> make(std::function<void(const VxString &)> onPasswordSubmit);
	void submitPassword(const VxString &text);
	void clearAndSetCurrentEntryAsInvalid();
	void setDisabled(bool disabled);
	void activate();
	void geometryChanged() override;
	int32_t idealHeight() override;

	std::function<void(const VxString &)> onPasswordSubmit;
	std::shared_ptr<W_EDITBOX> passwordEdit;
	std::shared_ptr<VxJoiningActionButton> okButton;

private:
	void initialize(std::function<void(const VxString &)> onSubmit);
	bool showingInvalidEntry = false;
	int32_t minimumHeight = 20;
};

class VxJoiningStatusForm : public W_FORM
{
public:
	~VxJoiningStatusForm() override;
	static std::shared_ptr<VxJoiningStatusForm> make();
	void run(W_CONTEXT *) override {}
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override { recalcLayout(); }
	int32_t idealWidth() override { return 540; }
	int32_t idealHeight() override;
	void recalcLayout();

	void displayStatus(const VxString &text);
	void displayDetailsParagraph(const VxString &text);
	void displayPasswordPrompt(std::function<void(const VxString &)> onPasswordSubmit);
	void displayResolvableJoinErrorWidget(const std::shared_ptr<WIDGET> &widget);
	void displayUnableToJoinError(const VxString &text);
	void displayNetLobbyError(const VxString &text);
	void displayRejectionMessage(const VxString &text);
	// The success view: the status text, and the button disabled and hidden.
	void displaySuccess(const VxString &text);

	// What the joining root's layout rule reads: the height above the button, and the button's height.
	int32_t contentHeightForLayout();
	int32_t buttonHeight() const;

	std::shared_ptr<W_LABEL> titleLabel;
	std::shared_ptr<VxJoiningIndeterminateIndicatorWidget> progressIndicator;
	std::shared_ptr<W_LABEL> statusLabel;
	std::shared_ptr<W_LABEL> statusDescription;
	std::shared_ptr<Paragraph> detailsParagraph;
	std::shared_ptr<ScrollableListWidget> detailsList;
	std::shared_ptr<WIDGET> resolvableErrorWidget;
	std::shared_ptr<VxJoiningActionButton> cancelButton;

private:
	void initialize();
	void displayErrorView(const char *title, const char *label, const VxString &text, bool asParagraph);
};
