// The message view of the intelligence overlay: a message's title, its research model and video or its briefing
// text, and the close button.
#pragma once

#include "src/hci/intforms.h"

#include <functional>
#include <memory>

struct MESSAGE;
struct RESEARCH;
class GridLayout;
class Paragraph;
class W_BUTTON;

class VxMessageView : public IntFormAnimated
{
protected:
	explicit VxMessageView(bool animate) : IntFormAnimated(animate) {}

public:
	// The only way to make a view: its close button holds it weakly, so it must be owned by a shared pointer.
	static std::shared_ptr<VxMessageView> make(MESSAGE *message, bool animate);
	// False only for a proximity message.
	bool initialize(MESSAGE *message);
	// Stops the view's video, then closes with the animation or at once.
	void close(bool animate);
	void geometryChanged() override;

	std::function<void()> onClose;
	std::shared_ptr<W_BUTTON> closeButton;
};

void intDisplayPIEView(WIDGET *widget, int xOffset, int yOffset);
void intDisplayFLICView(WIDGET *widget, int xOffset, int yOffset);
// The research topic's model, turning once every 2 s of real time when asked, centred near (x, y).
void renderResearchToBuffer(const RESEARCH *research, int x, int y, bool rotate);
std::shared_ptr<GridLayout> makeGridLayout();
std::shared_ptr<Paragraph> makeParagraph();
