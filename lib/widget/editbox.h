// The one-line text entry: idle until clicked, then typed keys insert or overwrite at the caret, the text scrolls to
// keep the caret in view, and Return, Tab and Escape go to the owner's handlers.
#pragma once

#include <functional>

#include "lib/framework/vxstring.h"
#include "lib/widget/widget.h"

struct W_EDBINIT : W_INIT
{
	std::string pText;
	iV_fonts FontID = iV_fonts(0);
	WIDGET_DISPLAY pBoxDisplay = nullptr;
};

enum : int32_t
{
	WEDB_NOT_EDITING = 1,
	WEDB_INSERTING = 2,
	WEDB_OVERWRITING = 3,
	WEDB_MODE_MASK = 0x0f,
	WEDB_HOVER = 0x10,
	WEDB_DISABLED = 0x20,
};

class W_EDITBOX : public WIDGET
{
public:
	W_EDITBOX();
	explicit W_EDITBOX(const W_EDBINIT *init);
	~W_EDITBOX() override;
	void focusLost() override;
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	std::string getTip() override { return tip; }
	void setTip(std::string text) override { tip = std::move(text); }
	void highlight(W_CONTEXT *psContext) override;
	void highlightLost() override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	void setState(unsigned state) override;
	VxString getString() const override { return aText; }
	void setString(VxString text) override;

	void setMaxStringSize(int size) { maxStringSize = size; }
	void setPlaceholder(const std::string &text);
	void setPlaceholderTextColor(std::optional<PIELIGHT> colour) { placeholderTextColour = colour; }
	void setBoxColours(PIELIGHT topLeft, PIELIGHT bottomRight, PIELIGHT background);
	void setOnReturnHandler(std::function<void(W_EDITBOX &)> func) { onReturnHandler = std::move(func); }
	void setOnTabHandler(std::function<bool(W_EDITBOX &)> func) { onTabHandler = std::move(func); }
	void setOnEscapeHandler(std::function<void(W_EDITBOX &)> func) { onEscapeHandler = std::move(func); }
	void setOnEditingStoppedHandler(std::function<void(W_EDITBOX &)> func)
	{
		onEditingStoppedHandler = std::move(func);
	}
	void setOnPasteTransformFunc(std::function<VxString(const VxString &)> func)
	{
		onPasteTransformFunc = std::move(func);
	}
	bool isEditing() const { return (state & WEDB_MODE_MASK) != WEDB_NOT_EDITING; }
	void stopEditing();
	void simulateClick(W_CONTEXT *psContext, bool silenceClickAudio, WIDGET_KEY key = WKEY_PRIMARY);
	int cursorPosition() const { return insPos; }
	// A masked box draws a star for every character, for secrets such as passwords.
	void setMasked(bool mask) { masked = mask; }
	int32_t editState() const { return state; }

private:
	bool insertChar(uint32_t ch);
	bool overwriteChar(uint32_t ch);
	void fitStringStart();
	void fitStringEnd();
	void setCursorPosPixels(int xPos);
	int textWidth(int from, int count) const;
	// The characters as drawn (stars when masked).
	VxString shownText(int from, int count) const;
	void scrollLeft();
	void paste();
	// Handles one typed key; false when editing ended or the frame's keys must wait.
	bool handleKey(int32_t key, uint32_t unicode, W_CONTEXT *psContext);

	int32_t state = WEDB_NOT_EDITING;
	VxString aText;
	VxString placeholder;
	iV_fonts fontId = iV_fonts(0);
	uint32_t blinkOffset = 0;
	int32_t maxStringSize = 72;
	int32_t insPos = 0;
	int32_t scrollStart = 0;
	int32_t visibleChars = 0;
	int32_t visibleWidth = 0;
	WIDGET_DISPLAY customBoxDisplay = nullptr;
	int16_t highlightSound, clickSound, errorSound;
	WIDGET_AUDIOCALLBACK soundCallback;
	PIELIGHT boxColourTopLeft, boxColourBottomRight, boxColourBackground;
	std::optional<PIELIGHT> placeholderTextColour;
	std::unique_ptr<VxText> displayCache;
	bool suppressClickSound = false;
	bool masked = false;
	std::function<void(W_EDITBOX &)> onReturnHandler;
	std::function<bool(W_EDITBOX &)> onTabHandler;
	std::function<void(W_EDITBOX &)> onEscapeHandler;
	std::function<void(W_EDITBOX &)> onEditingStoppedHandler;
	std::function<VxString(const VxString &)> onPasteTransformFunc;
	std::string tip;
};
