// The load/save dialog and its helpers. The folder is read once when the dialog opens; each slot keeps its laid-out
// caption and lays it out again only when the caption changes.
#include "src/screens/loadsavedialog.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/framework/version.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/sound/audio.h"
#include "lib/widget/editbox.h"
#include "lib/widget/screen.h"
#include "src/hci/camerainput.h"
#include "src/hci/hci.h"
#include "src/hci/ingameop.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/hci/reticule.h"
#include "src/main/loop.h"
#include "src/hci/missiontimer.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/gamemode.h"
#include "src/save/jsonsave.h"
#include "src/save/saveload.h"
#include "src/save/savename.h"
#include "src/screens/screensize.h"
#include "src/titleui/frontendwidgets.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <stdexcept>

// The dialog's answer is read from these flags together with sRequestResult. Picking a slot to
// load sets exactly one of the two; a confirmed save leaves both false and puts its path in
// sRequestResult; cancelling leaves both false and the path empty.
bool bLoadSaveDialogUp = false;
bool bLoadRequested = false;
bool bReplayLoadRequested = false;

namespace
{
// Index i belongs to the widget with id LOADSAVE_FOLDER_BUTTON + i in the captions, the tooltips
// and the layout alike, so index 0 is the folder button.
constexpr size_t SLOT_COUNT = 36; // the folder button and 35 slots
constexpr size_t SHOWN_ENTRIES = 35;
constexpr uint16_t IMAGE_LOADSAVE_CLOSE = 224;

// Null while no dialog is open; the functions below use that as their test.
std::shared_ptr<W_SCREEN> loadSaveScreen;
LOADSAVE_MODE currentLoadSaveMode = LOADSAVE_CAMPAIGN_LOAD_TITLE;
const char *loadSaveTitle = "";
std::string loadSaveFolderPath;
bool bLoadSaveIsLoad = true;
bool bLoadSaveInGame = false;
bool bLoadSaveReplay = false;
// The save to delete when a name is confirmed; empty when the chosen slot was free.
std::string overwriteSavePath;
uint32_t chosenSlotId = 0;
// These are more than display text: the paths to load or overwrite are put together from the
// captions, and an empty caption marks a free slot.
std::array<std::string, SLOT_COUNT> slotCaptions;
std::array<std::string, SLOT_COUNT> slotTooltips;
// File name without extension, and time in seconds since 1970. Sorted newest first once
// addLoadSave is done.
std::vector<std::pair<std::string, int64_t>> entries;

// One per slot button, created through initUserDataFunction and deleted in onDelete. The text is
// the caption before it was shortened to fit.
struct SlotCache
{
	std::string text;
	VxText laidOut;
};

bool networkedGame()
{
	return bMultiPlayer && NetPlay.bComms;
}

struct VersionTag
{
	uint32_t major = 0, minor = 0, revision = 0;
	// Tuples compare from left to right and as numbers, so 4.10.0 counts as newer than 4.9.7.
	auto tuple() const { return std::make_tuple(major, minor, revision); }
};

// If the program's own version cannot be parsed the result is 0.0.0, and listSaves then hides each
// save with a higher tag.
VersionTag programTag()
{
	const std::optional<ParsedVersion> parsed = parseVersionString(vexmoorVersionNumber());
	if (!parsed)
	{
		ASSERT(false, "No extractable latest tag?? - Please try re-downloading the latest official source bundle");
		return {};
	}
	return {parsed->major, parsed->minor, parsed->revision};
}

// A tag shorter than three numbers has its missing numbers read as 0; a tag that is no array stops the listing.
VersionTag readTag(const nlohmann::json &array)
{
	if (!array.is_array())
		throw std::runtime_error("\"latestTagArray\" is not an array");
	VersionTag tag;
	uint32_t *parts[3] = {&tag.major, &tag.minor, &tag.revision};
	for (size_t i = 0; i < 3 && i < array.size(); ++i)
	{
		*parts[i] = array.at(i).get<uint32_t>();
	}
	return tag;
}

// Adds the saves that this version can load. A folder without a readable save-info.json is passed
// over, but a missing key or a wrong type throws; addLoadSave catches that.
void listSaves(const VersionTag &ours)
{
	VX_PHYSFS_enumerateFolders(loadSaveFolderPath.c_str(),
	                           [&ours](const char *name)
	                           {
		                           // The autosave folder is reached through the folder button, so
		                           // it must not take up a slot as well.
		                           if (strcmp(name, "auto") == 0)
			                           return true;
		                           const std::string info = loadSaveFolderPath + name + "/save-info.json";
		                           if (!PHYSFS_exists(info.c_str()))
			                           return true;
		                           const std::optional<nlohmann::json> doc = parseJsonFile(info.c_str());
		                           if (!doc)
			                           return true;
		                           const VersionTag tag = readTag(doc->at("latestTagArray"));
		                           // Only a strictly higher version is hidden; a save of the same
		                           // version is listed.
		                           if (tag.tuple() > ours.tuple())
		                           {
			                           debug(LOG_SAVEGAME,
			                                 "not showing savegame '%s', because version is higher than this game",
			                                 info.c_str());
			                           return true;
		                           }
		                           entries.emplace_back(name, doc->at("epoch").get<int64_t>());
		                           return true;
	                           });
}

void listReplays()
{
	VX_PHYSFS_enumerateFiles(loadSaveFolderPath.c_str(),
	                         [](const char *file)
	                         {
		                         const size_t length = strlen(file);
		                         constexpr size_t ext = 5; // ".vxrp"
		                         // The length test comes first, as the pointer arithmetic would
		                         // otherwise start before the text. "match.vxrp" has 10
		                         // characters, so the comparison starts at 5 and the name becomes
		                         // "match"; a file called just ".vxrp" is skipped.
		                         if (length <= ext || strcmp(file + length - ext, ".vxrp") != 0)
			                         return true;
		                         debug(LOG_SAVE, "We found [%s]", file);
		                         const std::string name(file, length - ext);
		                         if (std::any_of(entries.begin(), entries.end(),
		                                         [&name](const auto &entry) { return entry.first == name; }))
			                         return true;
		                         const std::string path = loadSaveFolderPath + file;
		                         PHYSFS_Stat stat{};
		                         // A file whose time cannot be read gets 0 and so sorts behind the
		                         // dated ones.
		                         const int64_t epoch = PHYSFS_stat(path.c_str(), &stat) ? stat.modtime : 0;
		                         entries.emplace_back(name, epoch);
		                         return true;
	                         });
}

// The frame is drawn for free slots too, so they can be seen and clicked when saving.
void displaySlot(WIDGET *widget, int xOffset, int yOffset)
{
	auto *button = static_cast<W_BUTTON *>(widget);
	auto *cache = static_cast<SlotCache *>(widget->userData);
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	drawFramedBox(x, y, widget->width(), widget->height());
	if (cache == nullptr || button->text.isEmpty())
		return;
	std::string text = button->text.toStdString().substr(0, 63);
	// Compared with the unshortened text. Comparing with the fitted one would lay out a long
	// caption again on each frame.
	if (text != cache->text)
	{
		cache->text = text;
		std::string fitted = text;
		cache->laidOut.setText(VxString::fromUtf8(fitted), font_regular);
		// Takes one byte off the end and measures again until the text fits the button; an empty
		// text ends the loop.
		while (!fitted.empty() && cache->laidOut.width() > widget->width())
		{
			fitted.pop_back();
			cache->laidOut.setText(VxString::fromUtf8(fitted), font_regular);
		}
	}
	cache->laidOut.render(float(x + 4), float(y + 17), pal_Colours[60]);
}

void displayBanner(WIDGET *widget, int xOffset, int yOffset)
{
	const int x = xOffset + widget->x(), y = yOffset + widget->y(), w = widget->width(), h = widget->height();
	const bool load = widget->userData2 != 0;
	// The outer rectangle shows as a two pixel border around the inner one, in one colour for
	// loading and another for saving.
	pie_FillRectOpaque(float(x), float(y), float(x + w), float(y + h), pal_Colours[load ? 7 : 12]);
	pie_FillRectOpaque(float(x + 2), float(y + 2), float(x + w - 2), float(y + h - 2), pal_Colours[10]);
}

// Fills three columns of 12 from top to bottom. Index 14 is column 1, row 2, so x is 216 and y is
// 58 + 66 = 124. Indexes must stay below SLOT_COUNT, or the column lookup runs past its array.
VxRect slotRect(size_t i)
{
	static const int columns[3] = {31, 216, 401};
	const int x = columns[i / 12], y = 58 + 33 * int(i % 12);
	return {x, y, x + 176, y + 24};
}

// Builds the widgets from the mode, the title and bLoadSaveIsLoad, so addLoadSave has to set those
// first. The slots are still empty afterwards; fillSlots writes their captions.
void buildScreen()
{
	loadSaveScreen = W_SCREEN::make();
	auto form = std::make_shared<IntFormAnimated>();
	form->id = LOADSAVE_FORM;
	loadSaveScreen->psForm->attach(form);
	// Given as a function so that the form can be centred again when the window size changes. At
	// 1280 x 960 the corner is at 320 + 16 = 336 and 250 + 5 = 255.
	form->setCalcLayout(
	    [](WIDGET *widget)
	    {
		    const int left = (widgScreenWidth() - 640) / 2 + 16, top = (widgScreenHeight() - 460) / 2 + 5;
		    widget->setGeometry({left, top, left + 610, top + 456});
	    });

	W_FORMINIT banner;
	banner.formID = LOADSAVE_FORM;
	banner.id = LOADSAVE_BANNER;
	banner.x = 9;
	banner.y = 9;
	banner.width = 592;
	banner.height = 40;
	banner.displayFunction = displayBanner;
	banner.userData2 = bLoadSaveIsLoad ? 1 : 0;
	widgAddForm(loadSaveScreen, &banner);

	W_LABINIT title;
	title.formID = LOADSAVE_BANNER;
	title.id = LOADSAVE_LABEL;
	title.width = 592;
	title.height = 40;
	title.style = WLAB_ALIGNCENTRE;
	title.fontID = font_large;
	title.text = loadSaveTitle;
	widgAddLabel(loadSaveScreen, &title);

	W_BUTINIT close;
	close.formID = LOADSAVE_BANNER;
	close.id = LOADSAVE_CANCEL;
	close.x = 8;
	close.y = 10;
	// The image's own size; 15 x 15 (its size in the bundled file) while the interface images are not loaded, so
	// that the button can still be clicked.
	close.width = uint16_t(std::max(intImageWidth(IMAGE_LOADSAVE_CLOSE), 15u));
	close.height = uint16_t(std::max(intImageHeight(IMAGE_LOADSAVE_CLOSE), 15u));
	close.pTip = _("Close");
	close.displayFunction = intDisplayImageHighlight;
	close.userData2 = packImageIds(0, IMAGE_LOADSAVE_CLOSE, IMAGE_LOADSAVE_CLOSE);
	widgAddButton(loadSaveScreen, &close);

	for (size_t i = 0; i < SLOT_COUNT; ++i)
	{
		const VxRect r = slotRect(i);
		W_BUTINIT slot;
		slot.formID = LOADSAVE_FORM;
		slot.id = LOADSAVE_FOLDER_BUTTON + uint32_t(i);
		slot.x = int16_t(r.x0);
		slot.y = int16_t(r.y0);
		slot.width = uint16_t(r.width());
		slot.height = uint16_t(r.height());
		slot.displayFunction = displaySlot;
		// Each button needs its own cache, hence a function that allocates one instead of a shared
		// pointer.
		slot.initUserDataFunction = [] { return static_cast<void *>(new SlotCache()); };
		slot.onDelete = [](WIDGET *widget)
		{
			delete static_cast<SlotCache *>(widget->userData);
			widget->userData = nullptr;
		};
		widgAddButton(loadSaveScreen, &slot);
	}
	// The folder caption is also stored in slotCaptions, so confirmName refuses it as the name of
	// a save.
	if (int32_t(currentLoadSaveMode) < LOADSAVE_AUTO_FOLDER)
	{
		widgSetString(loadSaveScreen, LOADSAVE_FOLDER_BUTTON, "[auto]");
		widgSetTip(loadSaveScreen, LOADSAVE_FOLDER_BUTTON,
		           bLoadSaveIsLoad ? _("Autosave directory") : _("Autosave directory (not allowed for saving)"));
		slotCaptions[0] = "[auto]";
	}
	else
	{
		widgSetString(loadSaveScreen, LOADSAVE_FOLDER_BUTTON, "[..]");
		widgSetTip(loadSaveScreen, LOADSAVE_FOLDER_BUTTON, _("Parent directory"));
		slotCaptions[0] = "[..]";
	}
}

// Slot k shows entry k - 1, because slot 0 is the folder button. Entries after the 35th are not
// shown, and slots without an entry keep the empty caption that addLoadSave gave them.
void fillSlots()
{
	for (size_t k = 1; k <= SHOWN_ENTRIES && k <= entries.size(); ++k)
	{
		const auto &[name, epoch] = entries[k - 1];
		slotCaptions[k] = name.substr(0, 63);
		const time_t when = time_t(epoch);
		char date[64] = "";
		// localtime returns null for a time it cannot represent; the tooltip then stays empty.
		if (const std::tm *local = std::localtime(&when))
			std::strftime(date, sizeof(date), "%F %H:%M:%S", local);
		slotTooltips[k] = date;
		widgSetString(loadSaveScreen, LOADSAVE_FOLDER_BUTTON + uint32_t(k), slotCaptions[k].c_str());
		widgSetTip(loadSaveScreen, LOADSAVE_FOLDER_BUTTON + uint32_t(k), slotTooltips[k]);
	}
}

// Undoes startNaming: the edit box lies where the hidden slot was, so removing one and revealing
// the other belong together.
void restoreChosenSlot()
{
	widgDelete(loadSaveScreen, LOADSAVE_EDIT_BOX);
	widgReveal(loadSaveScreen, chosenSlotId);
}

// Puts an edit box in place of the clicked slot. The result is false on each path, because the
// dialog stays open until the name is confirmed.
bool startNaming(uint32_t slotId)
{
	// Only one name can be edited at a time, since the box has a fixed id and chosenSlotId
	// remembers a single slot.
	if (widgGetFromID(loadSaveScreen, LOADSAVE_EDIT_BOX))
		return false;
	WIDGET *slot = widgGetFromID(loadSaveScreen, slotId);
	if (slot == nullptr)
		return false;
	const std::string &caption = slotCaptions[slotId - LOADSAVE_FOLDER_BUTTON];
	W_EDBINIT init;
	init.formID = LOADSAVE_FORM;
	init.id = LOADSAVE_EDIT_BOX;
	init.x = int16_t(slot->x());
	init.y = int16_t(slot->y());
	init.width = uint16_t(slot->width());
	init.height = uint16_t(slot->height());
	init.pText = caption;
	W_EDITBOX *box = widgAddEditBox(loadSaveScreen, &init);
	if (box == nullptr)
		return false;
	box->setBoxColours(pal_Colours[12], pal_Colours[12], pal_Colours[10]);
	// A free slot starts with a suggested name and has nothing to replace. A used slot starts with
	// its own name, and its path is noted now because the text may be changed before it is
	// confirmed.
	if (caption.empty())
	{
		box->setString(suggestSaveName(loadSaveFolderPath.c_str()));
		overwriteSavePath.clear();
	}
	else
	{
		overwriteSavePath = loadSaveFolderPath + caption + ".gam";
	}
	// Done after the last early return, so a failure to create the box never leaves a slot hidden.
	widgHide(loadSaveScreen, slotId);
	chosenSlotId = slotId;
	W_CONTEXT context;
	context.mx = getMouseX();
	context.my = getMouseY();
	// Acts as a click on the new box, so that the player can type at once without clicking a
	// second time.
	box->simulateClick(&context, true);
	return false;
}

// Ends the naming. A name that another slot uses is refused with a beep and the dialog stays open;
// otherwise it closes, and sRequestResult tells the caller where to save.
bool confirmName(bool resetMissionWidgets)
{
	W_EDITBOX *box = dynamic_cast<W_EDITBOX *>(widgGetFromID(loadSaveScreen, LOADSAVE_EDIT_BOX));
	const std::string text = box ? box->getString().toStdString().substr(0, 255) : std::string();
	for (uint32_t id = LOADSAVE_FOLDER_BUTTON; id <= LOADSAVE_SLOT_LAST; ++id)
	{
		const std::string &caption = slotCaptions[id - LOADSAVE_FOLDER_BUTTON];
		// The chosen slot is left out, so that a save can be overwritten under its own name.
		if (id == chosenSlotId || caption.empty())
			continue;
		if (caption == text)
		{
			restoreChosenSlot();
			audio_PlayErrorBeepThrottled();
			return true;
		}
	}
	// Confirming an empty name closes the dialog without a save request: sRequestResult was
	// cleared at the start of this run.
	if (!text.empty())
	{
		// sanitizeFileNameText changes the characters in place, so it gets a writable,
		// zero-terminated copy.
		std::vector<char> sanitized(text.begin(), text.end());
		sanitized.push_back('\0');
		sanitized.push_back('\0');
		sanitizeFileNameText(sanitized.data());
		sRequestResult = loadSaveFolderPath + sanitized.data() + ".gam";
		// Also applies when the name was changed: typing "b" over a slot called "a" removes "a"
		// and asks for "b".
		if (!overwriteSavePath.empty())
			deleteSaveGame_classic(overwriteSavePath.c_str());
	}
	closeLoadSaveScreen(false);
	bLoadRequested = bReplayLoadRequested = false;
	// The timers are left alone while the interface screen already has widget 11002.
	if (resetMissionWidgets && !(psWScreen && widgGetFromID(psWScreen, 11002)))
		intRebuildMissionTimers();
	return true;
}
} // namespace

// The result ends in a slash because callers append file names directly. A mode without a case of
// its own gives "savegames/campaign/".
std::string loadSaveFolder(LOADSAVE_MODE mode)
{
	const char *root = "savegames/";
	const char *sub = "campaign";
	switch (int32_t(mode))
	{
	case LOADSAVE_SKIRMISH_LOAD_TITLE:
	case LOADSAVE_SKIRMISH_LOAD_GAME:
	case LOADSAVE_SKIRMISH_SAVE_GAME:
		sub = "skirmish";
		break;
	case LOADSAVE_SKIRMISH_REPLAY:
		root = "replay/";
		sub = "skirmish";
		break;
	case LOADSAVE_MULTIPLAY_REPLAY:
		root = "replay/";
		sub = "multiplay";
		break;
	// Modes written as numbers are the ones that read an autosave folder.
	case 16:
	case 17:
	case 18:
		sub = "campaign/auto";
		break;
	case 19:
	case 20:
		sub = "skirmish/auto";
		break;
	default:
		break;
	}
	char folder[256];
	snprintf(folder, sizeof(folder), "%s%s/", root, sub);
	return folder;
}

const std::vector<std::pair<std::string, int64_t>> &loadSaveEntries()
{
	return entries;
}

const std::shared_ptr<W_SCREEN> &loadSaveDialogScreen()
{
	return loadSaveScreen;
}

// The title pointer is kept and not copied, so its text must outlive the dialog; the folder button
// passes it on again when it reopens the dialog.
bool addLoadSave(LOADSAVE_MODE mode, const char *title)
{
	currentLoadSaveMode = mode;
	loadSaveTitle = title ? title : "";
	loadSaveFolderPath = loadSaveFolder(mode);
	const int32_t m = mode;
	bLoadSaveIsLoad = !(m == 5 || m == 6 || m == 7);
	bLoadSaveInGame = m == 2 || m == 4 || m == 6 || m == 7 || m == 18 || m == 20;
	bLoadSaveReplay = m == 8 || m == 9;
	debug(LOG_SAVE, "called (%d, %s)", int(bLoadSaveIsLoad), loadSaveTitle);

	if (bLoadSaveInGame)
	{
		// A networked game cannot be stopped for one player, so it runs on behind the dialog.
		if (!networkedGame())
		{
			stopGameTime();
			if (getMainGameStatus() == GS_NORMAL)
				scrollWorldView();
			setGamePaused(true);
			setAllSubPauses(true);
		}
		intHidePowerBar(false);
		intRemoveReticule();
		intHideInGameOptionsButton();
		intHideGroupsBar();
	}
	// Has to come before buildScreen, which writes the folder button's caption into slot 0.
	std::fill(slotCaptions.begin(), slotCaptions.end(), std::string());
	std::fill(slotTooltips.begin(), slotTooltips.end(), std::string());
	overwriteSavePath.clear();
	chosenSlotId = 0;
	buildScreen();
	debug(LOG_SAVE, "Searching \"%s\" for savegames", loadSaveFolderPath.c_str());
	const VersionTag ours = programTag();
	entries.clear();
	// A damaged save-info.json must not keep the dialog from opening; the error is logged and the
	// entries already collected are used.
	try
	{
		if (!bLoadSaveReplay)
			listSaves(ours);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "can't load game: %s", e.what());
	}
	if (bLoadSaveReplay)
		listReplays();
	// Sorting comes before fillSlots so that the 35 shown are the newest. Times 100, 300, 200
	// become 300, 200, 100, and equal times keep the order in which they were found.
	std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
	fillSlots();
	bLoadSaveDialogUp = true;
	return true;
}

// Runs the dialog for one frame. True is returned after closing, but also when naming ends with
// the dialog still open, so the caller has to look at sRequestResult and the flags.
bool processLoadSaveScreen(bool resetMissionWidgets)
{
	if (!loadSaveScreen)
		return false;
	const auto &clicked = widgRunScreen(loadSaveScreen);
	const uint32_t id = clicked.empty() ? 0 : clicked.front()->id;
	// Cleared on each run, so a path is only valid until the next call.
	sRequestResult.clear();
	if (id == LOADSAVE_CANCEL || escapeKeyPressed())
	{
		closeLoadSaveScreen(true);
		bLoadRequested = bReplayLoadRequested = false;
		return true;
	}
	if (id == LOADSAVE_FOLDER_BUTTON)
	{
		if (bLoadSaveIsLoad && !bLoadSaveReplay)
		{
			// The XOR flips between a folder and its autosave folder, so a second click leads
			// back. Saving and replays have no such switch and ignore the button.
			const LOADSAVE_MODE other = LOADSAVE_MODE(int32_t(currentLoadSaveMode) ^ LOADSAVE_AUTO_FOLDER);
			// Read before closing and handed over, as addLoadSave sets the title anew.
			const char *title = loadSaveTitle;
			closeLoadSaveScreen(false);
			addLoadSave(other, title);
		}
		return false;
	}
	if (id >= LOADSAVE_SLOT_FIRST && id <= LOADSAVE_SLOT_LAST)
	{
		if (!bLoadSaveIsLoad)
			return startNaming(id);
		const std::string &caption = slotCaptions[id - LOADSAVE_FOLDER_BUTTON];
		if (caption.empty())
			return false;
		sRequestResult = loadSaveFolderPath + caption + (bLoadSaveReplay ? ".vxrp" : ".gam");
		bReplayLoadRequested = bLoadSaveReplay;
		bLoadRequested = !bLoadSaveReplay;
		closeLoadSaveScreen(false);
		return true;
	}
	// The edit box reports when editing ends. Without one of the Enter keys that counts as giving
	// up the name, and the slot comes back unchanged.
	if (id == LOADSAVE_EDIT_BOX)
	{
		if (keyPressed(KEY_RETURN) || keyPressed(KEY_KPENTER))
			return confirmName(resetMissionWidgets);
		restoreChosenSlot();
		return true;
	}
	return false;
}

// Reverses what addLoadSave did for an in-game dialog. On cancel the player returns to the options
// menu and game time stays stopped; otherwise the game resumes. For a networked game the pause
// calls are skipped, as it was never paused.
bool closeLoadSaveScreen(bool cancelled)
{
	bLoadSaveDialogUp = false;
	if (bLoadSaveInGame)
	{
		if (cancelled)
		{
			reopenInGameOptions();
		}
		if (!networkedGame())
		{
			setGameUpdatePaused(false);
			if (!cancelled)
			{
				resumeGameTime();
				setGamePaused(false);
				setAllSubPauses(false);
			}
		}
		intAddReticule();
		intShowPowerBar();
		intShowGroupSelectionMenu();
	}
	loadSaveScreen.reset();
	// Forgets the key or click that closed the dialog, so that the next screen does not react to
	// it too.
	inputResetState();
	return true;
}

bool displayLoadSaveScreen()
{
	if (loadSaveScreen)
		widgDisplayScreen(loadSaveScreen);
	return true;
}

// Only drops the dialog: unlike closeLoadSaveScreen, it neither resumes the game nor brings back
// the interface.
bool releaseLoadSaveScreen()
{
	bLoadSaveDialogUp = false;
	loadSaveScreen.reset();
	return true;
}

void resizeLoadSaveScreen(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
	if (loadSaveScreen)
		loadSaveScreen->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
}

// The mode is kept after the dialog closes, so this can still be asked while the save is being
// written.
bool isResultScreenSave()
{
	return currentLoadSaveMode == LOADSAVE_CAMPAIGN_SAVE_RESULT;
}

bool isMidMissionSave()
{
	return currentLoadSaveMode == LOADSAVE_CAMPAIGN_SAVE_GAME;
}

