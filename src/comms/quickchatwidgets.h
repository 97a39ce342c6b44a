// The quick chat buttons in their dark-blue style: a message button whose caption shrinks and is cut to fit, a
// three-state group check box and a player button shown locked down while its player is chosen.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/widget.h"

#include <cstdint>
#include <memory>

class VxQuickChatButton : public W_BUTTON
{
public:
	std::string getTip() override;
	void display(int xOffset, int yOffset) override;
	bool truncated() const { return captionTruncated; }

private:
	VxText captionText;
	iV_fonts captionFont = font_count;
	std::string fittedCaption;
	int32_t fittedWidth = 0;
	bool captionTruncated = false;
};

class VxQuickChatToggleMixedCheckButton : public W_BUTTON
{
public:
	enum CheckState : uint32_t
	{
		Unchecked = 0,
		Mixed = 1,
		Checked = 2,
	};
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	uint32_t checkState = Unchecked;

private:
	VxText captionText;
	VxText markText;
};

class VxQuickChatPlayerButton : public W_BUTTON
{
public:
	static std::shared_ptr<VxQuickChatPlayerButton> make(uint32_t playerIndex);
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	uint32_t playerIndex = 0;
	int32_t playerPosition = 0;

private:
	VxText captionText;
};
