// The game browser's one-line direct-connect field: an edit box for a game id or an address, and a "Join" area
// that opens a menu to join as player or spectator, or to use or forget the remembered address.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/widget.h"

#include <functional>
#include <memory>
#include <optional>

class W_EDITBOX;
class PopoverWidget;
class PopoverMenuWidget;
class VxClickableOptionsChoiceWidget;

class ConnectToForm : public W_BUTTON
{
public:
	using OnSubmit = std::function<void(VxString, bool)>;

	ConnectToForm() = default;
	~ConnectToForm() override;
	static std::shared_ptr<ConnectToForm> make(const OnSubmit &onSubmitFunc);

	void submit(VxString text, bool asSpectator);
	// Submits what the box holds, then empties it.
	void submitInputBox(bool asSpectator);
	void displayJoinOptionsMenu(const std::shared_ptr<WIDGET> &psParent);
	std::shared_ptr<PopoverMenuWidget> buildJoinOptionsMenu();
	const std::shared_ptr<W_EDITBOX> &inputBox() const { return editBox; }
	// Width of the join area at the right end.
	int joinAreaWidth();

	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlight(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override { return 360; }
	int32_t idealHeight() override;
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;

private:
	void initialize(const OnSubmit &onSubmitFunc);

	OnSubmit onSubmitFunc;
	std::shared_ptr<W_EDITBOX> editBox;
	VxString joinButtonText;
	VxText joinButtonTextCache;
	std::optional<uint16_t> joinOptionsImage;
	PIELIGHT backgroundColour, backgroundHoverColour;
	std::shared_ptr<PopoverWidget> joinOptionsPopover;
	uint32_t lastMouseOverFrame = 0;
	bool isMouseOver = false;

	// Layout, in pixels.
	static constexpr int minContentHeight = 16;
	static constexpr int editBoxInset = 6;
	static constexpr int verticalPadding = 5;
	static constexpr int joinAreaPadding = 8;
	static constexpr int maxJoinTextWidth = 100;
	static constexpr int joinImageSize = 12;
	static constexpr int joinTextSpacing = 6;
};

// What a paste into the connect field becomes: line breaks turned to spaces and trimmed, and of "label: value" only
// the value.
VxString connectFormPasteFilter(const VxString &pasted);

std::shared_ptr<VxClickableOptionsChoiceWidget> addClickableJoinMenuItem(const std::shared_ptr<PopoverMenuWidget> &menu,
                                                                         const VxString &text,
                                                                         const std::function<void(WIDGET_KEY)> &onClick,
                                                                         bool disabled, iV_fonts font);
