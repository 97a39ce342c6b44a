// The intelligence overlay: an overlay screen above the interface with the list of the player's intelligence
// messages; a click makes a message current, plays its narration or video and opens its message view.
#include "src/hci/intelscreen.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/sequence/sequence.h"
#include "lib/sound/audio.h"
#include "lib/sound/track.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/hci/componentmodels.h"
#include "src/hci/fancybutton.h"
#include "src/hci/hci.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/messageview.h"
#include "src/hci/multimenu.h"
#include "src/hci/objects_stats.h"
#include "src/hci/reticule.h"
#include "src/main/loop.h"
#include "src/mission/message.h"
#include "src/hci/missiontimer.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/viewnotify.h"
#include "src/stats/research.h"
#include "src/stats/statsqueries.h"

// Lists the selected player's messages as buttons on an overlay screen that counts as open while
// intelScreen is set. A press is deferred to the overlay form, which marks the message read, makes
// it psCurrentMsg and, depending on its view data, plays a narration or queues video sequences
// along with a message view. A message that is already current at opening has its button pressed
// by the form itself. In single player, opening stops game time and pauses updates; both ways of
// closing end in finishClosing, which undoes this and removes the research reports that were read.
MESSAGE *psCurrentMsg = nullptr;

namespace
{
std::shared_ptr<W_SCREEN> intelScreen;
// Noted at opening, before the form exists: true when psCurrentMsg was already set, so the form
// knows to press that message's button.
bool playCurrentOnOpen = false;
bool immediateIntelPlay = false;

// The narration of a research report, by the topic's category icon.
const char *researchNarration(uint16_t iconID)
{
	switch (iconID)
	{
	case 148: // droids
	case 253: // cyborgs
		return "sequenceaudio/res_droid.ogg";
	case 149:
		return "sequenceaudio/res_weapons.ogg";
	case 150:
		return "sequenceaudio/res_com.ogg";
	case 151:
		return "sequenceaudio/res_pow.ogg";
	case 152:
		return "sequenceaudio/res_systech.ogg";
	case 153: // structures
	case 314: // defences
		return "sequenceaudio/res_strutech.ogg";
	default:
		// Null means the icon has no narration, and playNarration then stays silent.
		return nullptr;
	}
}

class IntMessageButton;
using MessageClick = std::function<void(IntMessageButton &, WIDGET_KEY)>;

// A message's picture button; held down it counts as a right click.
class IntMessageButton : public IntFancyButton
{
public:
	explicit IntMessageButton(MESSAGE *message) : psMsg(message) {}
	std::string getTip() override
	{
		// The pointer is not owned: the button relies on the message staying in the player's list
		// while the button is in use.
		ASSERT_OR_RETURN("", psMsg != nullptr, "Null message?");
		return messageTitle(psMsg);
	}
	void released(W_CONTEXT *context, WIDGET_KEY key) override
	{
		// The pressed flag is sampled before the base class handles the release, because that call
		// may change the state; a release without a press on this button is not a click.
		const bool wasDown = (state & WBUT_PRESSED) != 0;
		W_CLICKFORM::released(context, key);
		if (wasDown && onClick)
			onClick(*this, key);
	}
	bool clickHeld(W_CONTEXT *, WIDGET_KEY key) override
	{
		if (key != WKEY_PRIMARY)
			return false;
		// The hold is passed on as a secondary click. The overlay's own handler ignores the key,
		// so there a hold does the same as a plain click.
		if (onClick)
			onClick(*this, WKEY_SECONDARY);
		return true;
	}
	void display(int xOffset, int yOffset) override
	{
		initDisplay();
		if (psMsg == nullptr)
			return;
		switch (psMsg->type)
		{
		case MSG_RESEARCH:
		{
			// A report may lack view data or match no topic; it then gets an empty picture but
			// keeps its highlight, since the break still leads to displayIfHighlight.
			const RESEARCH *topic = psMsg->pViewData ? findResearchForViewData(psMsg->pViewData) : nullptr;
			if (topic == nullptr)
			{
				displayImage(AtlasImage{}, xOffset, yOffset);
				break;
			}
			const AtlasImage image = topic->iconID != 0 ? AtlasImage{IntImages, uint16_t(topic->iconID)} : AtlasImage{};
			// A report shows the building or part its topic gives, else the topic itself.
			ImdObject object{IMDTYPE_RESEARCH, topic};
			if (const BASE_STATS *shown = topic->psStat)
			{
				// COMP_NUMCOMPONENTS marks a stat that is no component. A stat that is neither
				// structure nor component trips the assertion and the topic itself stays as the
				// object shown.
				if (isStructureStat(shown))
					object = {IMDTYPE_STRUCTURESTAT, shown};
				else if (componentTypeOfStat(shown) != COMP_NUMCOMPONENTS)
					object = {IMDTYPE_COMPONENT, shown};
				else
					ASSERT(false, "intDisplayMessageButton: invalid stat");
			}
			displayIMD(image, object, xOffset, yOffset);
			break;
		}
		case MSG_CAMPAIGN:
			displayImage(AtlasImage{IntImages, 132}, xOffset, yOffset);
			break;
		case MSG_MISSION:
			displayImage(AtlasImage{IntImages, 130}, xOffset, yOffset);
			break;
		case MSG_PROXIMITY:
			// Proximity messages get no picture and no highlight; the list leaves them out anyway.
			return;
		default:
			debug(LOG_ERROR, "Unknown message type: %i", int(psMsg->type));
			return;
		}
		displayIfHighlight(xOffset, yOffset);
	}

	MESSAGE *psMsg;
	MessageClick onClick;
};

class W_INTELLIGENCEOVERLAY_FORM : public W_FORM
{
public:
	static std::shared_ptr<W_INTELLIGENCEOVERLAY_FORM> make(bool playCurrent, uint32_t formId)
	{
		auto form = std::make_shared<W_INTELLIGENCEOVERLAY_FORM>();
		form->id = formId;
		form->setGeometry({0, 0, std::max(1, widgScreenWidth() - 1), std::max(1, widgScreenHeight() - 1)});
		form->setCalcLayout([](WIDGET *self) { self->setGeometry({0, 0, widgScreenWidth(), widgScreenHeight()}); });
		// Separate from construction because initialize calls shared_from_this, which needs the
		// form to be owned by a shared_ptr already.
		form->initialize(playCurrent, true);
		return form;
	}

	~W_INTELLIGENCEOVERLAY_FORM() override
	{
		// A narration still playing is stopped with the form, which holds the stream's pointer.
		if (researchAudioStream)
			sound_StopStream(researchAudioStream);
	}

	void initialize(bool playCurrent, bool animate)
	{
		// The label is for single player, where opening the overlay stops the game.
		if (!bMultiPlayer)
		{
			W_LABINIT pausedInit;
			pausedInit.id = IDINTEL_PAUSE_LABEL;
			pausedInit.x = 6;
			pausedInit.y = 10;
			pausedInit.width = 60;
			pausedInit.height = 20;
			pausedInit.text = _("PAUSED");
			attach(std::make_shared<W_LABEL>(&pausedInit));
		}
		// apsMessages is indexed by player, so a viewer outside the player slots gets no message
		// list; intelligenceForm stays null and later code has to check for it.
		if (selectedPlayer < MAX_PLAYERS)
		{
			intelligenceForm = std::make_shared<IntFormAnimated>(animate);
			intelligenceForm->id = IDINTEL_FORM;
			attach(intelligenceForm);
			intelligenceForm->setCalcLayout(
			    [](WIDGET *form)
			    {
				    // Braced geometry gives corners, not sizes. The form is 320 wide and 115 high,
				    // centred in a 640-wide area: at a render width of 1280, c is 320 and the form
				    // spans 464 to 784.
				    const int c = (pie_GetRenderWidth() - 640) / 2, h = pie_GetRenderHeight();
				    form->setGeometry({c + 144, h - 136, c + 464, h - 21});
			    });
			auto list = IntListTabWidget::make(TAB_ALIGN_LEFT);
			list->id = IDINTEL_MESSAGE_LIST;
			intelligenceForm->attach(list);
			list->setChildSize(60, 46);
			list->setChildSpacing(2, 2);
			// The width of 308 holds five buttons of 60 with four gaps of 2. In a form 320 wide
			// the list runs from 6 to 314, and two rows of 46 with their gap take 94 of its
			// height.
			list->setGeometry({(intelligenceForm->width() - 308) / 2, 6, (intelligenceForm->width() - 308) / 2 + 308,
			                   intelligenceForm->height()});
			// The form owns the buttons through its list, so a strong pointer in their handlers
			// would form a cycle and the form would never be freed.
			std::weak_ptr<W_INTELLIGENCEOVERLAY_FORM> weak =
			    std::static_pointer_cast<W_INTELLIGENCEOVERLAY_FORM>(shared_from_this());
			for (MESSAGE *message : apsMessages[selectedPlayer])
			{
				if (message->type == MSG_PROXIMITY)
					continue;
				auto button = std::make_shared<IntMessageButton>(message);
				button->setGeometry({0, 0, 60, 46});
				list->addWidgetToLayout(button);
				if (message == psCurrentMsg)
				{
					currentMessageButton = button;
					button->setState(WBUT_LOCK);
					// Done right after the button is added, while the last page is the one that
					// holds it; later messages may add pages. The check for zero keeps the index
					// from going below the first page.
					list->setCurrentPage(list->pages() > 0 ? list->pages() - 1 : 0);
				}
				button->onClick = [weak](IntMessageButton &clicked, WIDGET_KEY)
				{
					std::weak_ptr<IntMessageButton> pressed =
					    std::static_pointer_cast<IntMessageButton>(clicked.shared_from_this());
					// The press is put off because it closes and attaches views, which should not
					// happen while the click is still being delivered. Both pointers are weak, as
					// the form or button may be gone by then.
					widgDeferTask(
					    [weak, pressed]
					    {
						    auto form = weak.lock();
						    ASSERT_OR_RETURN(, form != nullptr, "No parent");
						    form->intIntelButtonPressed(pressed.lock());
					    });
				};
			}
			// currentMessageButton is set only for a message equal to psCurrentMsg, so testing it
			// first makes reading psCurrentMsg->type valid. The press itself waits for run.
			playCurrentPending = playCurrent && currentMessageButton && psCurrentMsg->type != MSG_PROXIMITY;
		}
		if (bMultiPlayer && !multiMenuForm)
		{
			multiMenuForm = createMultiMenuForm();
			attach(multiMenuForm);
			// The layout has to be calculated after attaching, because the menu's layout function
			// does nothing while it has no parent.
			multiMenuForm->callCalcLayout();
		}
	}

	void run(W_CONTEXT *) override
	{
		// While the closing animation plays the form still exists, but it must not react to Escape
		// or start the current message again.
		if (closing)
			return;
		if (keyPressed(KEY_ESC))
		{
			// Input is reset so the same Escape press is not acted on again, and the interface
			// reset is deferred because it can remove this very form while it is running.
			inputResetState();
			widgDeferTask([] { intResetInterface(false, false); });
		}
		if (playCurrentPending && currentMessageButton)
		{
			// Cleared before the task is queued, so the message is started once and not again on
			// the next run.
			playCurrentPending = false;
			std::weak_ptr<W_INTELLIGENCEOVERLAY_FORM> weak =
			    std::static_pointer_cast<W_INTELLIGENCEOVERLAY_FORM>(shared_from_this());
			widgDeferTask(
			    [weak]
			    {
				    auto form = weak.lock();
				    ASSERT_OR_RETURN(, form != nullptr, "Null");
				    form->intIntelButtonPressed(form->currentMessageButton);
			    });
		}
	}

	// The form draws nothing itself; what is seen comes from its child widgets.
	void display(int, int) override {}

	void geometryChanged() override
	{
		// The children place themselves from the render size or the parent's width, so their
		// layouts are calculated again when the form changes. Each of the three may be absent.
		if (multiMenuForm)
			multiMenuForm->callCalcLayout();
		if (intelligenceForm)
			intelligenceForm->callCalcLayout();
		if (messageView)
			messageView->callCalcLayout();
	}

	// Makes the button's message current and presents it. A null button, from a press whose button
	// has gone, just clears the old selection; pressing the current button again plays its message
	// again.
	void intIntelButtonPressed(const std::shared_ptr<IntMessageButton> &button)
	{
		if (currentMessageButton && currentMessageButton != button)
		{
			currentMessageButton->setState(0);
			psCurrentMsg = nullptr;
			currentMessageButton.reset();
		}
		if (!button)
			return;
		currentMessageButton = button;
		button->setState(WBUT_CLICKLOCK);
		MESSAGE *message = button->psMsg;
		if (message == nullptr)
			return;
		ASSERT_OR_RETURN(, message->type != MSG_PROXIMITY, "Shouldn't be able to get a proximity message!");
		psCurrentMsg = message;
		// Marked read even when there is no view data to show. For a research report this decides
		// that finishClosing removes it.
		message->read = true;
		debug(LOG_GUI, "intIntelButtonPressed: Dealing with a new message type=%d", int(message->type));
		if (message->pViewData == nullptr)
			return;
		if (message->pViewData->type == VIEW_RES)
		{
			if (const RESEARCH *topic = findResearchForViewData(message->pViewData))
				playNarration(topic->iconID);
			// The view opens whether or not a topic was found; without one there is simply no new
			// narration.
			intShowMessageView(message);
		}
		else if (message->pViewData->type == VIEW_RPL)
		{
			intShowMessageView(message);
			StartMessageSequences(message);
		}
	}

	void intShowMessageView(MESSAGE *message)
	{
		// Taken before the old view is closed, since its onClose handler resets messageView. The
		// new view's second argument is true only when no view was open before.
		const bool hadView = messageView != nullptr;
		if (messageView)
			messageView->close(false);
		if (multiMenuForm)
			multiMenuForm->hide();
		messageView = VxMessageView::make(message, !hadView);
		attach(messageView);
		messageView->setCalcLayout(
		    [](WIDGET *view)
		    {
			    // The view is 440 wide and 288 high: at 1280 x 720, c is 320 and r is 130, so it
			    // spans 420 to 860 across and 160 to 448 down.
			    const int c = (pie_GetRenderWidth() - 640) / 2, r = (pie_GetRenderHeight() - 460) / 2;
			    view->setGeometry({c + 100, r + 30, c + 540, r + 318});
		    });
		std::weak_ptr<W_INTELLIGENCEOVERLAY_FORM> weak =
		    std::static_pointer_cast<W_INTELLIGENCEOVERLAY_FORM>(shared_from_this());
		// A strong pointer here would tie form and view into a cycle. Closing the view also clears
		// the current message and brings back the multiplayer menu hidden above.
		messageView->onClose = [weak]
		{
			auto form = weak.lock();
			ASSERT_OR_RETURN(, form != nullptr, "Null");
			psCurrentMsg = nullptr;
			form->messageView.reset();
			if (bMultiPlayer && form->multiMenuForm)
				form->multiMenuForm->show();
		};
	}

	// Starts the closing and returns; the callback runs when the message form has shrunk. Without
	// a message form it runs inside this call, so the caller must hold the form alive.
	void closeAnimated(const std::function<void()> &onCloseAnimateFinished)
	{
		if (messageView)
		{
			messageView->close(false);
			messageView.reset();
		}
		if (intelligenceForm)
			intelligenceForm->closeAnimateDelete([onCloseAnimateFinished](IntFormAnimated &)
			                                     { onCloseAnimateFinished(); });
		else
			onCloseAnimateFinished(); // a viewer outside the player slots has no form to animate
		if (auto screen = screenPointer())
			widgDelete(screen, IDINTEL_PAUSE_LABEL);
		// The menu is kept as a plain WIDGET, so the cast finds out whether it can animate. It
		// closes without a callback; the message form alone reports the end.
		if (bMultiPlayer)
			if (auto *menu = dynamic_cast<IntFormAnimated *>(multiMenuForm.get()))
				menu->closeAnimateDelete();
		closing = true;
	}

	std::shared_ptr<IntFormAnimated> intelligenceForm;
	std::shared_ptr<WIDGET> multiMenuForm;
	std::shared_ptr<IntMessageButton> currentMessageButton;
	std::shared_ptr<VxMessageView> messageView;
	bool closing = false;
	bool playCurrentPending = false;
	AUDIO_STREAM *researchAudioStream = nullptr;

private:
	// The multiplayer menu as a page of the overlay, without a close button.
	static std::shared_ptr<WIDGET> createMultiMenuForm()
	{
		auto menu = makeMultiMenuWidget({});
		menu->id = IDINTEL_MULTI_MENU;
		menu->setCalcLayout(
		    [](WIDGET *widget)
		    {
			    auto parent = widget->parent();
			    if (!parent)
				    return;
			    // Leaves at least 10 pixels on either side: in a parent 640 wide, an ideal width
			    // of 700 becomes 620 at x 10. Unlike the braced form, these four numbers are
			    // position and size.
			    const int w = std::min(widget->idealWidth(), parent->width() - 20);
			    widget->setGeometry((parent->width() - w) / 2, 50, w, widget->idealHeight());
		    });
		return menu;
	}

	void playNarration(uint16_t iconID)
	{
		// The previous narration stops even if the new topic has none.
		if (researchAudioStream)
		{
			sound_StopStream(researchAudioStream);
			researchAudioStream = nullptr;
		}
		const char *narration = researchNarration(iconID);
		if (narration == nullptr)
			return;
		std::weak_ptr<W_INTELLIGENCEOVERLAY_FORM> weak =
		    std::static_pointer_cast<W_INTELLIGENCEOVERLAY_FORM>(shared_from_this());
		researchAudioStream = audio_PlayStream(
		    narration,
		    [weak](const AUDIO_STREAM *finished, const void *)
		    {
			    // The comparison matters when an older stream reports its end late: it must not
			    // clear the pointer to the narration that has since replaced it.
			    if (auto form = weak.lock(); form && form->researchAudioStream == finished)
				    form->researchAudioStream = nullptr;
		    },
		    nullptr, sound_GetVoiceVolume());
	}
};

// Read research reports go for good; the game goes on in single player.
void finishClosing()
{
	if (selectedPlayer < MAX_PLAYERS)
	{
		// Collected first, because removeMessage changes the list and would upset a loop running
		// over it. Unread reports and other message types stay.
		std::vector<MESSAGE *> readReports;
		for (MESSAGE *message : apsMessages[selectedPlayer])
			if (message->type == MSG_RESEARCH && message->read)
				readReports.push_back(message);
		for (MESSAGE *message : readReports)
		{
			// The current message must not outlive its record.
			if (message == psCurrentMsg)
				psCurrentMsg = nullptr;
			removeMessage(message, selectedPlayer);
		}
		if (!readReports.empty())
			notifyMessagesChanged();
	}
	if (!bMultiPlayer)
	{
		intRebuildMissionTimers();
		setGameUpdatePaused(false);
		// Scripts were not paused in the tutorial, so they are not resumed there either.
		if (!bInTutorial)
			setScriptPaused(false);
		setScrollPaused(false);
		setConsolePaused(false);
		resumeGameTime();
		screenClearDumpRequest();
	}
	immediateIntelPlay = false;
}
} // namespace

bool intAddIntelligenceScreen()
{
	// Opening twice is harmless: the call returns before it stops sounds or time again.
	if (intelScreen)
		return true;
	// Read before the form is made, which needs it to decide on the automatic press.
	playCurrentOnOpen = psCurrentMsg != nullptr;
	audio_StopAllSamples();
	if (!bMultiPlayer)
	{
		intRemoveMissionTimers();
		stopGameTime();
		setGameUpdatePaused(true);
		if (!bInTutorial)
		{
			setScriptPaused(true);
			setConsolePaused(true);
		}
		setScrollPaused(true);
		screenWantsDumpRequest();
	}
	intelScreen = W_SCREEN::make();
	auto form = W_INTELLIGENCEOVERLAY_FORM::make(playCurrentOnOpen, 0);
	form->setTransparentToMouse(true);
	intelScreen->psForm->hide();
	intelScreen->psForm->attach(form);
	widgRegisterOverlayScreenAbove(intelScreen, psWScreen);
	return true;
}

void intRemoveIntelMap()
{
	if (!intelScreen)
		return;
	const auto &children = intelScreen->psForm->children();
	auto form = children.empty() ? nullptr : std::dynamic_pointer_cast<W_INTELLIGENCEOVERLAY_FORM>(children.front());
	if (form)
	{
		// Weak because the form stores this callback and the screen holds the form; a strong
		// pointer would keep both alive.
		std::weak_ptr<W_SCREEN> screen = intelScreen;
		form->closeAnimated(
		    [screen]
		    {
			    if (auto closed = screen.lock())
				    widgUnregisterOverlayScreen(closed);
		    });
	}
	else
	{
		ASSERT(false, "Failed to get intelligence form?");
		widgUnregisterOverlayScreen(intelScreen);
	}
	// Dropped without waiting for the animation, so the overlay counts as closed at once and can
	// be opened anew while the old one shrinks.
	intelScreen.reset();
	// Comes after the overlay has begun to close, as its buttons hold plain pointers to messages
	// that are removed here.
	finishClosing();
}

void intRemoveIntelMapImmediately()
{
	if (!intelScreen)
		return;
	widgUnregisterOverlayScreen(intelScreen);
	intelScreen.reset();
	finishClosing();
}

const std::shared_ptr<W_SCREEN> &intelligenceScreen()
{
	return intelScreen;
}

void intRunIntelligenceScreen()
{
	if (keyPressed(KEY_ESC))
	{
		intResetInterface(false, false);
		inputResetState();
	}
}

void setCurrentMsg()
{
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "Unsupported selectedPlayer: %u", selectedPlayer);
	const auto &messages = apsMessages[selectedPlayer];
	// Walks from the back, where the newest message is: with research, campaign and proximity in
	// that order, the campaign message is chosen. If there are only proximity messages,
	// psCurrentMsg keeps its old value.
	for (auto it = messages.rbegin(); it != messages.rend(); ++it)
	{
		if ((*it)->type != MSG_PROXIMITY)
		{
			psCurrentMsg = *it;
			return;
		}
	}
}

bool getImmediateIntelPlay()
{
	return immediateIntelPlay;
}

void setImmediateIntelPlay(bool play)
{
	immediateIntelPlay = play;
}

bool StartMessageSequences(MESSAGE *psMessage)
{
	debug(LOG_GUI, "StartMessageSequences: start message sequence");
	if (psMessage == nullptr || psMessage->type == MSG_PROXIMITY)
		return false;
	// Null and proximity messages return quietly above; a missing view data pointer is reported as
	// an error. In all these cases the sequence queue is left untouched.
	ASSERT_OR_RETURN(false, psMessage->pViewData != nullptr, "Invalid ViewData pointer");
	const VIEW_DATA &viewData = *psMessage->pViewData;
	if (viewData.type == VIEW_RES)
	{
		const auto *research = dynamic_cast<const VIEW_RESEARCH *>(viewData.pData.get());
		if (research == nullptr)
			return false;
		// The queue is emptied first, so sequences of an earlier message do not play before this
		// one.
		seq_ResetSeqList();
		seq_AddSeqToList(VxString::fromUtf8(research->sequenceName), VxString::fromUtf8(research->audio), nullptr,
		                 false);
		return seq_PlayNextSeqInList();
	}
	if (viewData.type == VIEW_RPL)
	{
		const auto *replay = dynamic_cast<const VIEW_REPLAY *>(viewData.pData.get());
		if (replay == nullptr)
			return false;
		seq_ResetSeqList();
		for (size_t i = 0; i < replay->seqList.size(); ++i)
		{
			const SEQ_ENTRY &sequence = replay->seqList[i];
			seq_AddSeqToList(VxString::fromUtf8(sequence.sequenceName), VxString::fromUtf8(sequence.audio), nullptr,
			                 sequence.loop == 1);
			debug(LOG_GUI, "StartMessageSequences: sequence=%d", int(i));
			for (size_t line = 0; line < sequence.textMsg.size(); ++line)
			{
				const int x = line < 2 ? 20 : 0;
				// The first line goes to the top at (20, 20), the second near the bottom, scaled
				// from a height of 480: at 720 its y is 666. Further lines get (0, 0).
				const int y = line == 0 ? 20 : line == 1 ? int(double(pie_GetRenderHeight()) / 480.0 * 444.0) : 0;
				seq_AddTextForVideo(sequence.textMsg[line].c_str(), x, y, 0, 0, 9999);
			}
		}
		return seq_PlayNextSeqInList();
	}
	return false;
}

void displayNewIntelMessage(MESSAGE *psMessage)
{
	psCurrentMsg = psMessage;
	// The message stays current only if a sequence started. The console line and the flashing
	// button follow in either case.
	if (!StartMessageSequences(psMessage))
		psCurrentMsg = nullptr;
	addConsoleMessage(_("New Intelligence Report"), 2, -1);
	flashReticuleButton(IDINT_RET_INTELLIGENCE);
}

std::string messageTitle(const MESSAGE *psMessage)
{
	if (psMessage == nullptr)
		return {};
	switch (psMessage->type)
	{
	case MSG_MISSION:
		return _("Current Objective");
	case MSG_CAMPAIGN:
		return _("Project Goals and Updates");
	case MSG_RESEARCH:
	{
		// The topic's name is translated when the title is asked for; a report without a known
		// topic gets the general title.
		const RESEARCH *topic = psMessage->pViewData ? findResearchForViewData(psMessage->pViewData) : nullptr;
		return topic ? std::string(_(topic->name.c_str())) : std::string(_("Research Update"));
	}
	default:
		return {};
	}
}
