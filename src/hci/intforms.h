// The animated panel form that interface and front-end forms open and close with, and the transparent form.
#pragma once

#include "lib/widget/widget.h"

#include <functional>

class IntFormAnimated : public W_FORM
{
public:
	explicit IntFormAnimated(bool openAnimate = true);
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	// Closes with the animation, then deletes itself and calls the callback.
	void closeAnimateDelete(const std::function<void(IntFormAnimated &)> &onCloseAnimFinished = nullptr);
	bool isClosing() const { return currentAction > 2; }

private:
	bool advance(bool &opening, uint32_t &elapsed);

	uint32_t startTime = 0;
	int currentAction;
	std::function<void(IntFormAnimated &)> closeCallback;
};

// A form that draws nothing itself; only its children show.
class IntFormTransparent : public W_FORM
{
public:
	void display(int, int) override {}
};

// The open and close sound track ids of animated forms (-1 none).
void setFormAudioIds(int openId, int closeId);
