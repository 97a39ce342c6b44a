// The message view: title and close button above either a briefing's text lines, or a research subject's model
// with its video and the message text.
#include "src/hci/messageview.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/sequence/sequence.h"
#include "lib/sequence/video.h"
#include "lib/widget/gridlayout.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/screen.h"
#include "src/display/modelbuttons.h"
#include "src/hci/componentmodels.h"
#include "src/hci/intelscreen.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/objects_stats.h"
#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/scene/drawshape.h"
#include "src/stats/research.h"
#include "src/stats/statsqueries.h"
#include "src/structure/structuredef.h"

#include <algorithm>

namespace
{
constexpr int textPadding = 10;

// Gives the message a panel was made for, or null when there is none, when it is a proximity
// message or when it has no view data. Both display functions below start here, so past their null
// test they may read pViewData freely.
MESSAGE *viewMessage(WIDGET *widget)
{
	MESSAGE *message = static_cast<MESSAGE *>(widget->userData);
	return message && message->type != MSG_PROXIMITY && message->pViewData ? message : nullptr;
}

// The list must have its width before this is called, as the wrapping width is taken from it. The
// lower bound of 1 keeps a list narrower than its paddings and scrollbar from asking for a zero or
// negative width.
void addTextLine(ScrollableListWidget &list, const std::string &line)
{
	auto paragraph = makeParagraph();
	paragraph->setFontColor(pal_Colours[16]);
	// The list stacks its items by the height they have when added: the line is laid out at the list's text
	// width first, so that a line (and one that wraps) takes its own room instead of lying over the next.
	paragraph->setGeometry(0, 0, std::max(1, list.width() - 2 * textPadding - list.getScrollbarWidth()), 0);
	paragraph->addText(line);
	paragraph->updateLayout();
	list.addItem(paragraph);
}
} // namespace

std::shared_ptr<GridLayout> makeGridLayout()
{
	return std::make_shared<GridLayout>();
}

std::shared_ptr<Paragraph> makeParagraph()
{
	return std::make_shared<Paragraph>();
}

std::shared_ptr<VxMessageView> VxMessageView::make(MESSAGE *message, bool animate)
{
	// The constructor is protected, so make_shared cannot call it; this local subclass offers it a
	// public one.
	struct Enabler : VxMessageView
	{
		explicit Enabler(bool animate) : VxMessageView(animate) {}
	};
	std::shared_ptr<VxMessageView> view = std::make_shared<Enabler>(animate);
	view->id = IDINTEL_MESSAGE_VIEW;
	// Runs only once a shared pointer owns the view, because initialize calls shared_from_this,
	// which throws in an object that has no owner yet.
	view->initialize(message);
	return view;
}

// Attaches the title, the close button and the grid for every message, then fills the grid by
// kind: a replay gets the text list alone, any other message the model, the video if there are
// videos, and its text.
bool VxMessageView::initialize(MESSAGE *message)
{
	W_LABINIT titleInit;
	titleInit.width = 440;
	titleInit.height = 25;
	titleInit.fontID = font_regular;
	titleInit.text = VxString::fromUtf8(messageTitle(message));
	auto title = std::make_shared<W_LABEL>(&titleInit);
	title->fontColour = pal_Colours[9];
	title->setTextAlignment(WLAB_ALIGNCENTRE);
	attach(title);

	W_BUTINIT closeInit;
	closeInit.id = IDINTEL_CLOSE;
	closeInit.y = 5;
	closeInit.width = 15;
	closeInit.height = 15;
	closeInit.pTip = _("Close");
	closeInit.displayFunction = intDisplayImageHighlight;
	closeInit.userData2 = packImageIds(0, 45, 43);
	closeButton = std::make_shared<W_BUTTON>(&closeInit);
	// The place is worked out from the parent's current width, so the button keeps to the right
	// edge when the view is resized; geometryChanged runs this again. A button without a parent
	// stays where it is.
	closeButton->setCalcLayout(
	    [](WIDGET *button)
	    {
		    if (auto parent = button->parent())
			    button->setGeometry({parent->width() - 20, 5, parent->width() - 5, 20});
	    });
	// The view owns the button and the button owns this handler, so a strong pointer here would
	// form a cycle and the view would never be freed.
	std::weak_ptr<VxMessageView> weak = std::static_pointer_cast<VxMessageView>(shared_from_this());
	closeButton->addOnClickHandler(
	    [weak](W_BUTTON &)
	    {
		    // Closing can destroy the button, so it is put off until the click handler has
		    // returned. The view may be gone by then, which is why the pointer is locked inside
		    // the task.
		    widgDeferTask(
		        [weak]
		        {
			        auto view = weak.lock();
			        ASSERT_OR_RETURN(, view != nullptr, "No parent");
			        view->close(true);
			        // The locked pointer keeps the view alive during the callback, even if the
			        // callback drops the owner's last reference.
			        if (view->onClose)
				        view->onClose();
		        });
	    });
	attach(closeButton);

	auto grid = makeGridLayout();
	attach(grid);
	grid->setGeometry({1, 25, 439, 287});
	auto text = ScrollableListWidget::make();
	text->setItemSpacing(3);
	text->setBackgroundColor(pal_Colours[95]);
	text->setPadding({textPadding, textPadding, textPadding, textPadding});
	// The width is set now, ahead of the grid's own layout, because addTextLine wraps to it; from
	// a width of 0 the lines would be laid out one unit wide.
	text->setGeometry({0, 0, grid->width(), 0});

	const VIEW_DATA *viewData = message ? message->pViewData : nullptr;
	// Replay data on a research message does not count here. If the data is not really a
	// VIEW_REPLAY, the cast gives null and the list is placed empty.
	if (message && message->type != MSG_RESEARCH && viewData && viewData->type == VIEW_RPL)
	{
		if (const auto *replay = dynamic_cast<const VIEW_REPLAY *>(viewData->pData.get()))
			for (const SEQ_ENTRY &sequence : replay->seqList)
				for (const std::string &line : sequence.textMsg)
					addTextLine(*text, line);
		grid->place({0, 1, false}, {0, 1, true}, text);
		return true;
	}
	// The title, close button and empty grid are attached by now, so a message refused here still
	// leaves a view that can be closed.
	ASSERT_OR_RETURN(false, message && message->type != MSG_PROXIMITY, "Invalid message type for research");
	W_FORMINIT pieInit;
	pieInit.id = IDINTEL_PIE_VIEW;
	pieInit.width = 238;
	pieInit.height = 168;
	pieInit.displayFunction = intDisplayPIEView;
	// The panel only borrows the message and reads it at each drawing, so the message must outlive
	// the view.
	pieInit.userData = message;
	auto pieView = std::make_shared<W_CLICKFORM>(&pieInit);
	if (seq_videosAvailable())
	{
		W_FORMINIT videoInit;
		videoInit.id = IDINTEL_VIDEO_VIEW;
		videoInit.width = 192;
		videoInit.height = 168;
		videoInit.displayFunction = intDisplayFLICView;
		videoInit.userData = message;
		grid->place({0, 2, true}, {0, 1, false}, pieView);
		grid->place({2, 1, false}, {0, 1, false}, std::make_shared<W_FORM>(&videoInit));
	}
	else
	{
		// Without video the model takes the middle one of the three columns that the text below
		// spans.
		grid->place({1, 1, false}, {0, 1, false}, pieView);
	}
	if (viewData)
		for (const std::string &line : viewData->textMsg)
			addTextLine(*text, line);
	grid->place({0, 3, true}, {1, 1, true}, text);
	return true;
}

void VxMessageView::close(bool animate)
{
	seq_RenderMessageVideo(VxString(), 3);
	if (animate)
	{
		closeAnimateDelete();
	}
	else
	{
		// Detaching comes last, since it gives up the parent's hold on the view; nothing may use
		// the view after it.
		deleteLater();
		if (auto parent = this->parent())
			parent->detach(this);
	}
}

void VxMessageView::geometryChanged()
{
	// The geometry can change before initialize has made the button.
	if (closeButton)
		closeButton->callCalcLayout();
}

// The frame is drawn before the type is checked, so view data of another kind leaves an empty
// frame, as does a message with no research topic.
void intDisplayPIEView(WIDGET *widget, int xOffset, int yOffset)
{
	const MESSAGE *message = viewMessage(widget);
	if (message == nullptr)
		return;
	const int x0 = xOffset + widget->x(), y0 = yOffset + widget->y(), w = widget->width(), h = widget->height();
	drawWindowFrame(FRAME_NORMAL, x0, y0, w, h, pie_ScreenOrthoMatrix());
	ASSERT_OR_RETURN(, message->pViewData->type == VIEW_RES, "intDisplayPIEView: Invalid message type");
	if (const RESEARCH *topic = findResearchForViewData(message->pViewData))
	{
		renderResearchToBuffer(topic, x0 + w / 2, y0 + h / 2, true);
		// Drawn after the model so that the icon lies over it.
		if (topic->iconID > 0)
			drawInterfaceImage(topic->iconID, x0 + 3, y0 + 3);
	}
}

// Unlike the model panel, this one draws no frame for view data of the wrong type.
void intDisplayFLICView(WIDGET *widget, int xOffset, int yOffset)
{
	const MESSAGE *message = viewMessage(widget);
	if (message == nullptr)
		return;
	ASSERT_OR_RETURN(, message->pViewData->type == VIEW_RES, "intDisplayFLICView: Invalid message type");
	const int x0 = xOffset + widget->x(), y0 = yOffset + widget->y();
	drawWindowFrame(FRAME_NORMAL, x0, y0, widget->width(), widget->height(), pie_ScreenOrthoMatrix());
	// The area repeats the panel size given in initialize; change both together.
	seq_SetDisplayArea(192, 168, x0, y0);
	if (const auto *research = dynamic_cast<const VIEW_RESEARCH *>(message->pViewData->pData.get()))
		seq_RenderMessageVideo(VxString::fromUtf8(research->sequenceName), 4);
}

void renderResearchToBuffer(const RESEARCH *research, int x, int y, bool rotate)
{
	if (research == nullptr)
		return;
	pie_SetProjectionCentre(x, y + 10);
	// Taking the remainder first keeps the product small: 500 ms gives 90 degrees, 1999 ms gives
	// 359, and then it starts again at 0. A still model stands at 45.
	const int turn = rotate ? int(realTime % 2000 * 360 / 2000) : 45;
	glm::ivec3 position(0, 0, 2000);
	const glm::ivec3 rotation(-30, turn, 0);
	if (const BASE_STATS *shown = research->psStat)
	{
		if (isStructureStat(shown))
		{
			const auto *building = static_cast<const STRUCTURE_STATS *>(shown);
			const unsigned footprint = structureStatsFootprintMax(building);
			// The smaller the footprint, the larger the scale, so that buildings fill the panel
			// about equally: 1 tile gives 150, 2 give 75, anything else 60.
			int scale = 60;
			if (footprint == 2)
				scale = 75;
			else if (footprint == 1)
			{
				scale = 150;
				const iIMDBaseShape *model = building->pIMD.empty() ? nullptr : building->pIMD[0];
				const iIMDShape *shape = model ? displayModelOf(model) : nullptr;
				// Only a one-tile building with connectors and a height above 100 is shifted, as
				// at scale 150 it would otherwise sit off centre.
				if (shape && !shape->connectors.empty() && structureStatsModelHeight(building) > 100)
					position.y = -30;
			}
			displayStructureStatButton(building, rotation, position, scale);
			return;
		}
		if (componentTypeOfStat(shown) != COMP_NUMCOMPONENTS)
		{
			const int scale = research->id == "R-SuperTransport" ? 100 : research->id == "R-Cyborg-Transport" ? 150 : 300;
			displayComponentButton(static_cast<const COMPONENT_STATS *>(shown), rotation, position, scale);
			return;
		}
		// A stat that is neither structure nor component is reported, and the topic's own model is
		// drawn instead.
		ASSERT(false, "intDisplayMessageButton: invalid stat");
	}
	// A topic without a model counts as radius 100 and so gets scale 150. Larger models are shrunk
	// in steps: radius 128 gives 100, 200 gives 75 and 300 gives 60.
	const int radius = research->pIMD ? getResearchRadius(research) : 100;
	const int scale = radius <= 100 ? 150 : radius <= 128 ? 100 : radius <= 256 ? 75 : 60;
	displayResearchButton(research, rotation, position, scale);
}
