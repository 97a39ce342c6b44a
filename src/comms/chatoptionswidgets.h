// The cells of the chat options table and the form's buttons: the player's name with a mute mark, the "Global" and
// "Local" switches, the "New Joins" switch and plain text buttons.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/widget.h"

#include <memory>
#include <optional>

class VxChatOptionsForm;

// The slot is fixed by make. run refreshes the name and flags, and display draws from them, but
// asks for the mute state itself.
class VxPlayerMuteStatusLabel : public WIDGET
{
public:
	static std::shared_ptr<VxPlayerMuteStatusLabel> make(uint32_t playerIdx);
	void run(W_CONTEXT *) override;
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override;
	const std::string &text() const { return name; }

private:
	void updateText();
	uint32_t playerIdx = 0;
	std::string name;
	VxText cache;
	bool isLocalPlayer = false;
	bool noLongerHuman = false;
};

// Handles clicks and drawing for a switch whose state lives elsewhere. Subclasses supply isMuted
// and setMuted; no copy is kept here, so a change made by other means shows on the next frame.
class VxChatMuteColButtonBase : public W_BUTTON
{
public:
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override { return 26; }
	virtual bool isMuted() const = 0;
	virtual void setMuted(bool muted) = 0;
	// Reads the state at the moment of the click, so the switch reverses what is current then and
	// not what was last drawn.
	virtual void toggleMuted() { setMuted(!isMuted()); }
	virtual void secondaryClick() {}

protected:
	bool hideUnmutedImage = false;
};

class VxGlobalChatMuteColButton : public VxChatMuteColButtonBase
{
public:
	static std::shared_ptr<VxGlobalChatMuteColButton>
	make(uint32_t playerIdx, const std::shared_ptr<VxChatOptionsForm> &form, bool readOnly);
	void run(W_CONTEXT *) override;
	bool isMuted() const override;
	void setMuted(bool muted) override;

private:
	// While empty, the switch is disabled by run, reports not muted and ignores setMuted.
	std::optional<uint32_t> playerIdx;
	// Weak because the form holds this button through its table; a strong pointer would keep both
	// alive.
	std::weak_ptr<VxChatOptionsForm> form;
	// Set once by make for viewers who are not the host; run then keeps the switch disabled.
	bool readOnly = false;
};

class VxLocalChatMuteColButton : public VxChatMuteColButtonBase
{
public:
	static std::shared_ptr<VxLocalChatMuteColButton> make(uint32_t playerIdx);
	void run(W_CONTEXT *) override;
	bool isMuted() const override;
	void setMuted(bool muted) override;

private:
	uint32_t playerIdx = 0;
};

// A switch that stands for no particular player: its own text beside the mute mark.
class VxPlayerChatMuteButtonBase : public W_BUTTON
{
public:
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override;
	virtual void updateText() = 0;
	virtual bool isMuted() const = 0;
	virtual void setMuted(bool muted) = 0;
	// A primary click ends here after released has checked it.
	virtual void toggleMuted() { setMuted(!isMuted()); }
	virtual void secondaryClick() {}

protected:
	VxText cache;
};

// The host's free-chat default for players who join later.
class VxHostFreeChatPlayerMuteButton : public VxPlayerChatMuteButtonBase
{
public:
	static std::shared_ptr<VxHostFreeChatPlayerMuteButton> make(const std::shared_ptr<VxChatOptionsForm> &form);
	// Does nothing per pass, not even the base class's work; display reads the default whenever it
	// draws.
	void run(W_CONTEXT *) override {}
	void updateText() override;
	bool isMuted() const override;
	void setMuted(bool muted) override;

private:
	std::weak_ptr<VxChatOptionsForm> form;
};

class VxChatOptionsButton : public W_BUTTON
{
public:
	static std::shared_ptr<VxChatOptionsButton> make(const std::string &text, iV_fonts font);
	std::string getTip() override;
	void display(int xOffset, int yOffset) override;
	bool truncated() const { return wasTruncated; }

private:
	VxText cache;
	// The result of the last font fit and the width and text it was made for. The three belong
	// together: display reuses the font only if both others still match, and updates them as one.
	// Empty until the first display.
	std::optional<iV_fonts> lastFont;
	int lastWidth = -1;
	std::string lastText;
	// Written by display and read by getTip, so it describes the last drawn frame.
	bool wasTruncated = false;
};
