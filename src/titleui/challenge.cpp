// Challenges: the list screen of up to 36 challenge files shown over the single-player menu, the start of a
// challenge through the lobby, and the best result per challenge in "scores.json".
#include "src/titleui/challenge.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/framework/timeutil.h"
#include "lib/framework/vxconfig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/missionlists.h"
#include "src/save/saveload.h"
#include "src/screens/screensize.h"
#include "src/titleui/frontend.h"
#include "src/titleui/frontendwidgets.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
// Both the folder scan and the stored paths use this name, so a reported "a.json" is read and
// started as "challenges/a.json".
constexpr const char *kChallengeFolder = "challenges";
constexpr int kButtonWidth = 176, kButtonHeight = 24;

// The screen exists from addChallenges until releaseList. The menu loop goes by the flag, through
// challengeListUp, to decide who gets the input, so releaseList changes both together.
std::shared_ptr<W_SCREEN> challengeScreen;
bool challengesUp = false;

// The buttons point at these texts, so they outlive every list.
using SlotTexts = std::array<std::array<char, 256>, CHALLENGE_SLOTS>;
// Index n in all three arrays belongs to the button with id CHALLENGE_FIRST_BUTTON + n. A new
// listing overwrites them from index 0.
SlotTexts challengeSlotCaptions{}, challengeSlotTips{}, challengeSlotFiles{};

// Per-button state hung on userData and freed by the button's onDelete. A null file marks a slot
// that no challenge filled, which runChallengeList treats as a request to close.
struct ChallengeButtonData
{
	std::string laidOutCaption;
	VxText text;
	const char *file = nullptr;
};

// A text of 256 bytes or more is cut to 255, as snprintf reserves the last byte for the
// terminator.
void copyBounded(std::array<char, 256> &target, const std::string &text)
{
	snprintf(target.data(), target.size(), "%s", text.c_str());
}

void displayTitleBar(WIDGET *widget, int xOffset, int yOffset)
{
	const int x0 = xOffset + widget->x(), y0 = yOffset + widget->y();
	const int x1 = x0 + widget->width(), y1 = y0 + widget->height();
	pie_FillBoxOpaque(x0, y0, x1, y1, pal_Colours[7]);
	pie_FillBoxOpaque(x0 + 2, y0 + 2, x1 - 2, y1 - 2, pal_Colours[10]);
}

// Draws the frame for every slot, but text only where a caption was set, so unfilled slots appear
// as empty boxes.
void displayChallengeButton(WIDGET *widget, int xOffset, int yOffset)
{
	auto *button = static_cast<W_BUTTON *>(widget);
	auto *data = static_cast<ChallengeButtonData *>(widget->userData);
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	drawFramedBox(x, y, widget->width(), widget->height());
	const std::string caption = button->getString().toStdString();
	if (caption.empty() || data == nullptr)
		return;
	std::string cut = caption.substr(0, 63);
	// The key is the caption before it is shrunk to the button's width. Comparing the shrunk text
	// instead would miss on each frame for a long caption and measure it all over again.
	if (cut != data->laidOutCaption)
	{
		data->laidOutCaption = cut;
		while (!cut.empty() && iV_MeasureTextWidth(VxString::fromUtf8(cut), font_regular) > widget->width())
			cut.pop_back();
		data->text.setText(VxString::fromUtf8(cut), font_regular);
	}
	data->text.render(float(x + 4), float(y + 17), pal_Colours[60]);
}

// Allocates the slot's data along with the button. The button starts without caption or file;
// listChallengeFile fills it in later, looking it up by the id given here.
std::shared_ptr<W_BUTTON> makeChallengeButton(int n)
{
	W_BUTINIT init;
	init.id = CHALLENGE_FIRST_BUTTON + uint32_t(n);
	// Slots run down three columns of 12, with rows 33 apart. Slot 13 is the second row of the
	// second column: x 216, y 58 + 33 * 1 = 91. The last slot, 35, lands at x 401, y 421.
	init.x = int16_t(n < 12 ? 31 : n < 24 ? 216 : 401);
	init.y = int16_t(58 + 33 * (n % 12));
	init.width = kButtonWidth;
	init.height = kButtonHeight;
	init.displayFunction = displayChallengeButton;
	init.userData = new ChallengeButtonData();
	init.onDelete = [](WIDGET *w) {
		delete static_cast<ChallengeButtonData *>(w->userData);
		w->userData = nullptr;
	};
	return std::make_shared<W_BUTTON>(&init);
}

// The key is the challenge's file name without ".json", which is also the group name in the scores
// file. A challenge with no recorded entry falls back to -1 seconds and so reads "no score".
std::string resultText(const std::string &key)
{
	VxConfig scores(VxString::fromUtf8(kScoresFile), VxConfig::OpenReadOnly);
	scores.beginGroup(VxString::fromUtf8(key));
	const std::string player = scores.value("player", "NO NAME").toVxString().toUtf8();
	const bool victory = scores.value("victory", false).toBool();
	const int seconds = scores.value("seconds", -1).toInt();
	scores.endGroup();
	if (seconds <= 0)
		return "no score";
	// The duration is formatted as a time of day counted from the epoch. UTC matters here, since a
	// local time zone would shift the hours: 3725 seconds gives "01:02:05".
	const std::tm time = getUtcTime(std::time_t(seconds));
	char clock[32];
	strftime(clock, sizeof(clock), "%H:%M:%S", &time);
	return std::string(clock) + " by " + player + " (" + (victory ? "Victory" : "Survived") + ")";
}

std::string textOf(const VxConfig &config, const char *key, const char *fallback)
{
	return config.value(key, fallback).toVxString().toUtf8();
}

// Lists one reported file in the next slot; false once every slot is taken.
bool listChallengeFile(const char *fileName, int &counter)
{
	// The length test comes first because size() is unsigned: for a name under five characters,
	// size() - 5 would wrap to a huge position. Skipped files return true, so the scan goes on
	// without using up a slot.
	const std::string name = fileName;
	if (name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0)
		return true;
	const std::string key = name.substr(0, name.size() - 5);
	const std::string result = resultText(key);

	char path[1024];
	snprintf(path, sizeof(path), "%s/%s", kChallengeFolder, fileName);
	VxConfig challenge(VxString::fromUtf8(path), VxConfig::OpenReadOnlyRequired);
	ASSERT(challenge.contains("challenge"), "Invalid challenge file %s - no challenge section!", path);
	challenge.beginGroup("challenge");
	ASSERT(challenge.contains("name"), "Invalid challenge file %s - no name", path);
	ASSERT(challenge.contains("map"), "Invalid challenge file %s - no map", path);
	// A missing key shows up in the list as its "BAD ..." fallback, while a missing description
	// just leaves the tip's last line empty.
	const std::string caption = textOf(challenge, "name", "BAD NAME");
	const std::string tip = textOf(challenge, "map", "BAD MAP") + ", " +
	                        textOf(challenge, "difficulty", "BAD DIFFICULTY") + ", " + result + ".\n" +
	                        textOf(challenge, "description", "");
	challenge.endGroup();

	// counter is below CHALLENGE_SLOTS here, because the call that fills the last slot returns
	// false and ends the scan. The buttons must already be attached for this lookup to find them.
	auto *button = dynamic_cast<W_BUTTON *>(widgGetFromID(challengeScreen, CHALLENGE_FIRST_BUTTON + uint32_t(counter)));
	debug(LOG_SAVE, "We found [%s]", fileName);
	copyBounded(challengeSlotCaptions[counter], caption);
	copyBounded(challengeSlotTips[counter], tip);
	copyBounded(challengeSlotFiles[counter], path);
	if (button != nullptr)
	{
		button->setTip(challengeSlotTips[counter].data());
		button->setString(challengeSlotCaptions[counter].data());
		static_cast<ChallengeButtonData *>(button->userData)->file = challengeSlotFiles[counter].data();
	}
	++counter;
	return counter < CHALLENGE_SLOTS;
}

// The common end of the list, whether it is closed or a challenge starts. It leaves the active
// flag alone, so each caller sets that to suit its case. The input reset keeps the press that
// ended the list from acting on the next screen.
void releaseList()
{
	challengeScreen.reset();
	inputResetState();
	challengesUp = false;
}

void closeFromInput()
{
	releaseList();
	setChallengeActive(false);
}

// Takes the file and name out of the widget before releasing the list, then marks the challenge
// active before the lobby is created. The current menu is handed to the lobby as its parent
// screen.
void startChallenge(const W_BUTTON &button, const ChallengeButtonData &data)
{
	sRequestResult = data.file;
	setChallengeFileName(data.file);
	setChallengeName(button.getString().toStdString());
	releaseList();
	setChallengeActive(true);
	ingame.side = InGameSide::HOST_OR_SINGLEPLAYER;
	switchTitleUI(std::make_shared<VxMultiplayerOptionsTitleUI>(currentTitleUI));
}
} // namespace

void addChallenges()
{
	auto root = std::make_shared<W_FORM>();
	root->setGeometry(0, 0, int(pie_GetRenderWidth()), int(pie_GetRenderHeight()));
	root->style |= WFORM_INVISIBLE;
	challengeScreen = W_SCREEN::make(root);

	auto form = std::make_shared<IntFormAnimated>(true);
	form->id = CHALLENGE_FORM;
	challengeScreen->psForm->attach(form);
	// The position is worked out from the render size on each call, so a resized window gives a
	// new centre. At 1280 by 960 the form sits at x 320 + 16 = 336, y 250 + 5 = 255.
	form->setCalcLayout([](WIDGET *w) {
		w->setGeometry((int(pie_GetRenderWidth()) - 640) / 2 + 16, (int(pie_GetRenderHeight()) - 460) / 2 + 5, 610,
		               458);
	});

	auto banner = std::make_shared<W_FORM>();
	banner->id = CHALLENGE_BANNER;
	banner->displayFunction = displayTitleBar;
	form->attach(banner);
	banner->setGeometry(9, 9, 592, 40);

	W_LABINIT labelInit;
	labelInit.id = CHALLENGE_LABEL;
	labelInit.style = WLAB_ALIGNCENTRE;
	labelInit.width = 592;
	labelInit.height = 40;
	auto label = std::make_shared<W_LABEL>(&labelInit);
	label->fontID = font_large;
	label->fontColour = pal_Colours[60];
	label->setTextAlignment(WLAB_ALIGNCENTRE);
	label->setString("Challenge");
	banner->attach(label);

	W_BUTINIT closeInit;
	closeInit.id = CHALLENGE_CLOSE;
	closeInit.displayFunction = intDisplayImageHighlight;
	closeInit.userData2 = packImageIds(0, 224, 224);
	auto close = std::make_shared<W_BUTTON>(&closeInit);
	banner->attach(close);
	close->setGeometry(8, 8, int(intImageWidth(224)), int(intImageHeight(224)));
	close->setTip(_("Close"));

	// All slots are created before the folder is scanned, since the scan only fills existing
	// buttons.
	for (int n = 0; n < CHALLENGE_SLOTS; ++n)
		form->attach(makeChallengeButton(n));

	int counter = 0;
	char pattern[1024];
	snprintf(pattern, sizeof(pattern), "%s/*.json", kChallengeFolder);
	debug(LOG_SAVE, "Searching \"%s\" for challenges", pattern);
	VX_PHYSFS_enumerateFiles(kChallengeFolder,
	                         [&counter](const char *fileName) { return listChallengeFile(fileName, counter); });
	// Set even when the scan found nothing; the list then opens with empty slots and can still be
	// closed.
	challengesUp = true;
}

// Handles one frame: Escape or the close button ends the list, a filled slot starts its challenge,
// and an empty slot closes the list as well. The caller draws afterwards, so it has to check again
// whether the list is still up.
bool runChallengeList()
{
	const auto &clicked = widgRunScreen(challengeScreen);
	// The clicked widgets go when a start or a close releases the screen.
	const std::vector<std::shared_ptr<WIDGET>> widgets(clicked.begin(), clicked.end());
	const bool escape = escapeKeyPressed();
	for (const auto &widget : widgets)
	{
		// Drops the result of an earlier load dialog or challenge; startChallenge sets it again
		// when a slot is chosen.
		sRequestResult.clear();
		if (escape || widget->id == CHALLENGE_CLOSE)
		{
			closeFromInput();
			return false;
		}
		// The form, banner and label ids lie below the first slot's id, so a click reported for
		// one of them is passed over here.
		if (widget->id < CHALLENGE_FIRST_BUTTON || widget->id >= CHALLENGE_FIRST_BUTTON + uint32_t(CHALLENGE_SLOTS))
			continue;
		auto *button = static_cast<W_BUTTON *>(widget.get());
		auto *data = static_cast<ChallengeButtonData *>(button->userData);
		if (button->getString().toStdString().empty() || data == nullptr || data->file == nullptr)
		{
			closeFromInput();
			return false;
		}
		startChallenge(*button, *data);
		return true;
	}
	// Reached with Escape down only when no widget was clicked, because the loop returns on its
	// first widget in that case.
	if (escape)
		closeFromInput();
	return false;
}

void displayChallengeList()
{
	if (challengeScreen)
		widgDisplayScreen(challengeScreen);
}

bool closeChallengeList()
{
	releaseList();
	return true;
}

bool challengeListUp()
{
	return challengesUp;
}

const std::shared_ptr<W_SCREEN> &challengeListScreen()
{
	return challengeScreen;
}

// Does nothing while the list is closed, so it can be called on any resize.
void challengeListScreenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight)
{
	if (challengeScreen)
		challengeScreen->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
}

void challengeGameShutdown()
{
	challengesUp = false;
	setChallengeActive(false);
}
