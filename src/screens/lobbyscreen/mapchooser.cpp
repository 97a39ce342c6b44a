// The lobby's requester: a paged list of map or profile buttons on a screen of its own over the lobby, with the map
// chooser's player-count filter, search box and hover preview.
#include "src/control/commandline.h"
#include "src/screens/lobbyscreen/mapchooser.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/framework/vxstring.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/sdl/vxwindow.h"
#include "lib/widget/editbox.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/hci/intforms.h"
#include "src/multiplay/limits.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/save/saveload.h"
#include "src/screens/screensize.h"
#include "src/titleui/frontendwidgets.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Builds a requester screen of clickable map or profile entries and turns clicks and hovering into
// a choice. addMultiRequest creates the screen and records its mode, runMultiRequester then takes
// the clicked widget id and reports a result, and closeRequester drops the screen. Changing the
// player count or the search text closes the screen and builds a new one, so the filter, search
// text and hover state live in file-level variables, not in widgets. Each entry button owns a
// cache with its level pointer and shaped text, which the draw callback fills and the picking code
// reads.
std::shared_ptr<W_SCREEN> requesterScreen;
bool requesterOpen = false;

namespace
{
// Outlives the screen, so a rebuild for another player count can search for the same text again.
std::string requesterSearchText;
uint32_t requesterMode = 0;
// Last entry reported to the caller; hovering over it again reports nothing.
uint32_t requesterPreviewedId = 0;
uint32_t requesterHoverId = 0;
// Tick count before which the widget under the pointer is not acted on; it restarts whenever the
// pointer moves to another widget.
uint64_t requesterHoverDeadline = 0;
uint32_t requesterLastHashTime = 0;

constexpr uint16_t kPlayerFigureImage = 117;
constexpr uint16_t kRandomMapImage = 118;

// Per-button data, deleted by the button's delete handler. The texts are kept so that they are
// shaped again only when their input changes.
struct RequestEntryCache
{
	// Not owned. Null for entries made from file names, which then draw only their frame and name.
	LEVEL_DATASET *mapData = nullptr;
	// The hash that hashText currently shows; zero until one has been drawn.
	Sha256 hash;
	VxText hashText;
	VxText nameText;
	// The uncut name; together with width it tells whether nameText is still valid.
	std::string fullText;
	int width = 0;
};

// The same layout the lobby gives its own backdrop, so the requester sits over the player list.
void requesterBackdropGeometry(WIDGET *widget)
{
	const unsigned width = static_cast<unsigned>(pie_GetRenderWidth());
	const unsigned height = static_cast<unsigned>(pie_GetRenderHeight());
	// The height follows the window within 480 to 640: a window 768 high gives 640 at y 64, 600
	// gives 520 at y 40, and 540 gives 460, raised to 480, at y 30.
	unsigned h = height - 80 <= 639 ? height - 80 : 640;
	h = std::max(h, 480u);
	widget->setGeometry(static_cast<int>((width - 640) / 2), static_cast<int>((height - h) / 2), 640,
	                    static_cast<int>(h));
}

// Removes the last byte until the text fits, so long names and hashes are cut at the end.
std::string shortenToWidth(std::string text, int maxWidth, iV_fonts font)
{
	// The empty test ends the loop even when maxWidth is negative and nothing can fit.
	while (!text.empty() && iV_MeasureTextWidth(VxString::fromUtf8(text), font) > maxWidth)
		text.pop_back();
	return text;
}

void drawFrontendSheetImage(uint16_t image, int x, int y)
{
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	if (sheet != nullptr && image < sheet->imageDefs.size())
		iV_DrawAtlasImage(sheet, image, x, y, pie_ScreenOrthoMatrix(), nullptr, 255);
}

void displayMapRequestEntry(WIDGET *widget, int xOffset, int yOffset)
{
	auto *button = static_cast<W_BUTTON *>(widget);
	auto *cache = static_cast<RequestEntryCache *>(button->userData);
	const int x = xOffset + button->x(), y = yOffset + button->y(), w = button->width(), h = button->height();
	drawFramedBox(x, y, w, h);
	if (cache == nullptr)
		return;
	LEVEL_DATASET *level = cache->mapData;
	const std::string text = button->getTip().substr(0, 254);
	const PIELIGHT colour =
	    level != nullptr && level->realFileName != nullptr && CheckForMod(level->realFileName) ? pal_Colours[8]
	                                                                                           : pal_Colours[16];
	// Fitting measures the text again for each byte removed, so it runs only when the name or the
	// button width has changed.
	if (cache->width != w || cache->fullText != text)
	{
		cache->nameText.setText(VxString::fromUtf8(shortenToWidth(text, w - 10, font_regular)), font_regular);
		cache->fullText = text;
		cache->width = w;
	}
	cache->nameText.render(x + 6, y + 12, colour);
	if (level == nullptr)
		return;
	const int players = level->players;
	Sha256 hash = level->realFileHash;
	// At most one map file is hashed per frame, so a long list does not read every map at once.
	if (hash.isZero() && requesterLastHashTime != realTime)
	{
		hash = levGetFileHash(level);
		if (!hash.isZero())
			requesterLastHashTime = realTime;
	}
	if (!hash.isZero())
	{
		if (hash != cache->hash)
		{
			cache->hash = hash;
			// The hash starts after the row of player figures, 6 pixels each. With 4 players on a
			// 120 wide button it starts at x + 38 and may be 120 - 24 - 18 = 78 wide, ending 4
			// pixels inside the right edge.
			cache->hashText.setText(VxString::fromUtf8(shortenToWidth(hash.toString(), w - 6 * players - 18, font_small)),
			                        font_small);
		}
		cache->hashText.render(x + 6 * players + 14, y + 26, pal_Colours[18]);
	}
	for (int k = 1; k <= players; ++k)
		drawFrontendSheetImage(kPlayerFigureImage, x + 6 * k, y + 16);
	// A built-in level is script-generated when a script stands beside its game file.
	if (CheckForRandom(level->realFileName, level->game >= 0 ? level->apDataFiles[level->game].c_str() : nullptr))
		drawFrontendSheetImage(kRandomMapImage, x + 86, y + 15);
}

void displayPlayerCountFilter(WIDGET *widget, int xOffset, int yOffset)
{
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	drawFramedBox(x, y, widget->width(), widget->height());
	const uint32_t count = widget->userData2;
	const PIELIGHT colour = count == requesterPlayerFilter ? pal_Colours[16] : pal_Colours[17];
	char label[16] = " *";
	if (count != 0)
	{
		snprintf(label, sizeof(label), "%uP", count);
		// Keeps two characters: a count of 2 stays "2P", while 10 is printed as "10P" and cut to
		// "10", which fits the 17 pixel button.
		label[2] = '\0';
	}
	auto *text = static_cast<VxText *>(widget->userData);
	if (text == nullptr)
		return;
	text->setText(VxString::fromUtf8(label), font_regular);
	text->render(x + 2, y + 12, colour);
}

// Appends the button to the list at once when deferred is null; otherwise the button is only
// collected there, so the caller can sort before laying out. nextId advances either way, which
// keeps ids unique across both kinds of entry.
void addRequestEntry(const std::shared_ptr<ListTabWidget> &list, uint32_t &nextId, const std::string &text,
                     LEVEL_DATASET *level, std::vector<std::shared_ptr<W_BUTTON>> *deferred)
{
	auto button = std::make_shared<W_BUTTON>();
	button->id = nextId++;
	button->setTip(text);
	button->setString(VxString::fromUtf8(text));
	button->setGeometry(0, 0, 120, 30);
	button->displayFunction = displayMapRequestEntry;
	auto *cache = new RequestEntryCache();
	cache->hash.setZero();
	cache->mapData = level;
	button->userData = cache;
	// The widget does not know the type behind userData, so the cache has to be freed here, with
	// its real type.
	button->setOnDelete(
	    [](WIDGET *owner)
	    {
		    delete static_cast<RequestEntryCache *>(owner->userData);
		    owner->userData = nullptr;
	    });
	if (deferred != nullptr)
		deferred->push_back(button);
	else
		list->addWidgetToLayout(button);
}

void addPlayerCountButtons(const std::shared_ptr<W_FORM> &form)
{
	for (uint32_t k = 0; k < 10; ++k)
	{
		// There is no button for one player: k = 0 means any number, and k = 1 to 9 stand for 2 to
		// 10 players. runMultiRequester turns ids back into counts by the same rule, so the two
		// must change together.
		const uint32_t count = k == 0 ? 0 : k + 1;
		auto button = std::make_shared<W_BUTTON>();
		button->id = REQUESTER_PLAYERS_ANY + k;
		button->setGeometry(3, 17 + 22 * static_cast<int>(k), 17, 17);
		if (count == 0)
		{
			button->setTip(_("Any number of players"));
		}
		else
		{
			char tip[100];
			snprintf(tip, sizeof(tip), ngettext("%d player", "%d players", count), static_cast<int>(count));
			button->setTip(tip);
		}
		button->displayFunction = displayPlayerCountFilter;
		button->userData = new VxText();
		button->userData2 = count;
		button->setOnDelete(
		    [](WIDGET *owner)
		    {
			    delete static_cast<VxText *>(owner->userData);
			    owner->userData = nullptr;
		    });
		form->attach(button);
	}
}

void addSearchBox(const std::shared_ptr<W_FORM> &form, const std::string &searchDir, const std::string &extension,
                  unsigned mode, unsigned char numPlayers)
{
	auto box = std::make_shared<W_EDITBOX>();
	form->attach(box);
	// Placed from the form's own size, so the form must have its geometry before this is called.
	box->setGeometry(3, form->height() - 18, form->width() - 6, 15);
	box->setBoxColours(pal_Colours[11], pal_Colours[11], pal_Colours[10]);
	box->setPlaceholder(_("Search for map"));
	box->setString(VxString::fromUtf8(requesterSearchText));
	box->setOnEditingStoppedHandler(
	    [searchDir, extension, mode, numPlayers](W_EDITBOX &edit)
	    {
		    const std::string text = edit.getString().toStdString();
		    // Editing can stop without a change; rebuilding then would be wasted and would also
		    // run closeRequester's clearing of ready status.
		    if (text == requesterSearchText)
			    return;
		    // Rebuilding frees this box: do it once the widget pass is over.
		    widgDeferTask(
		        [searchDir, extension, mode, numPlayers, text]
		        {
			        closeRequester();
			        addMultiRequest(searchDir.c_str(), extension.c_str(), mode, numPlayers, text);
		        });
	    });
}

void reopenMapChooser(uint32_t players)
{
	closeRequester();
	// The search text is passed by reference and assigned to itself inside, which leaves it
	// unchanged.
	addMultiRequest(MultiCustomMapsPath, ".vrf", REQUESTER_MODE_MAP, static_cast<unsigned char>(players),
	                requesterSearchText);
}
} // namespace

// Scores how well search aligns with name, higher being better, by filling a table over prefixes
// of both. Equal characters add 100, those equal only after case folding add 80, and characters
// may be skipped on either side. An empty search scores 0 for every name.
uint32_t mapSearchScore(const std::string &name, const std::string &search)
{
	// NFKD splits an accented letter into its base letter and a mark, so a search typed without
	// accents still matches the base letters.
	const std::vector<uint32_t> a =
	    VxString::fromUtf8(name).normalized(VxString::NormalizationForm::NFKD).toUtf32();
	const std::vector<uint32_t> b =
	    VxString::fromUtf8(search).normalized(VxString::NormalizationForm::NFKD).toUtf32();
	const size_t columns = a.size() + 1, rows = b.size() + 1;
	// Bounding each side first keeps the product from overflowing; pairs too large to compare
	// cheaply score 0.
	if (columns > 10000 || rows > 10000 || columns * rows > 100000)
		return 0;
	std::vector<uint32_t> m(columns * rows, 0);
	const auto at = [&](size_t j, size_t i) -> uint32_t & { return m[j * columns + i]; };
	const auto folded = [](uint32_t c) { return VxUniCodepoint::fromUTF32(c).caseFolded(); };
	// Row by row visits every cell after its left, upper and upper-left neighbours, as the diagonals would.
	for (size_t j = 0; j < rows; ++j)
	{
		for (size_t i = 0; i < columns; ++i)
		{
			uint32_t v = 0;
			if (i > 0 && j > 0)
			{
				// The low bit marks a cell reached by a diagonal step, and a skip clears it, so
				// unbroken runs earn slightly more. Searching "ab" in "ab" goes 101, then 103 +
				// 100 = 203; in "axb" the skip drops 101 to 100, and the match gives 101 + 100 =
				// 201.
				const uint32_t d = (at(j - 1, i - 1) + 1) | 1u;
				if (a[i - 1] == b[j - 1])
					v = d + 100;
				else if (folded(a[i - 1]) == folded(b[j - 1]))
					v = d + 80;
				else
					v = d;
			}
			if (i > 0)
				v = std::max(v, at(j, i - 1) & ~1u);
			if (j > 0)
				v = std::max(v, at(j - 1, i) & ~1u);
			at(j, i) = v;
		}
	}
	return at(rows - 1, columns - 1);
}

void addMultiRequest(const char *searchDir, const char *fileExtension, unsigned mode, unsigned char numPlayers,
                     const std::string &searchString)
{
	requesterMode = mode;
	// Other modes leave the map filter and search text as they were.
	if (mode == REQUESTER_MODE_MAP)
	{
		requesterPlayerFilter = numPlayers;
		requesterSearchText = searchString;
	}
	requesterScreen = W_SCREEN::make();
	auto backdrop = addBackdrop(requesterScreen);
	if (backdrop)
		backdrop->setCalcLayout(requesterBackdropGeometry);

	auto form = std::make_shared<IntFormAnimated>(false);
	form->id = REQUESTER_FORM;
	if (backdrop)
		backdrop->attach(form);
	else
		requesterScreen->psForm->attach(form);
	form->setCalcLayout([](WIDGET *widget) { widget->setGeometry(315, 1, 613 - 315, 410 - 1); });

	auto close = std::make_shared<W_BUTTON>();
	close->id = REQUESTER_CLOSE;
	close->setGeometry(280, 0, 15, 15);
	close->setTip(_("Close"));
	close->displayFunction = intDisplayImageHighlight;
	close->userData2 = packImageIds(0, 45, 43);
	form->attach(close);

	auto list = ListTabWidget::make();
	form->attach(list);
	list->setChildSize(120, 30);
	list->setChildSpacing(4, 4);
	// Map mode leaves room for the player-count buttons, which span x 3 to 20. The right edge
	// stays at 274, so the remaining 250 pixels still hold two 120 wide entries and their spacing.
	const int left = mode == REQUESTER_MODE_MAP ? 24 : 19;
	list->setGeometry(left, 2, 274 - left, 407 - 2);

	uint32_t nextId = REQUESTER_FIRST_ENTRY;
	const std::string extension = fileExtension != nullptr ? fileExtension : "";
	VX_PHYSFS_enumerateFiles(searchDir,
	                         [&](const char *fileName)
	                         {
		                         const std::string entry = fileName;
		                         // A name that is nothing but the extension is skipped too, which
		                         // avoids an entry with an empty name; the size test also keeps
		                         // the subtraction after it from wrapping.
		                         if (entry.size() <= extension.size() ||
		                             entry.compare(entry.size() - extension.size(), extension.size(), extension) != 0)
			                         return true;
		                         const std::string stem = entry.substr(0, entry.size() - extension.size());
		                         addRequestEntry(list, nextId, mapNameWithoutTechlevel(stem.c_str()), nullptr, nullptr);
		                         return true;
	                         });
	// Ids start again from REQUESTER_FIRST_ENTRY on each new screen, so an old id could suppress
	// the preview of a different map.
	requesterPreviewedId = 0;
	requesterOpen = true;
	if (mode != REQUESTER_MODE_MAP)
		return;

	addSearchBox(form, searchDir != nullptr ? searchDir : "", extension, mode, numPlayers);
	std::vector<std::shared_ptr<W_BUTTON>> entries;
	std::vector<uint32_t> scores;
	for (LEVEL_DATASET *level : levListSkirmishMaps(static_cast<int>(game.techLevel), numPlayers))
	{
		addRequestEntry(list, nextId, mapNameWithoutTechlevel(level->name.c_str()), level, &entries);
		// The score uses the full level name, although the button shows it without the tech level.
		scores.push_back(mapSearchScore(level->name, searchString));
	}
	std::vector<size_t> order(entries.size());
	for (size_t i = 0; i < order.size(); ++i)
		order[i] = i;
	// Sorting indices keeps buttons and scores paired. The sort is stable, so equal scores, such
	// as all of them with an empty search, keep the order of the level list.
	std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) { return scores[l] > scores[r]; });
	for (size_t i : order)
		list->addWidgetToLayout(entries[i]);
	addPlayerCountButtons(form);
}

// Returns true when there is something to act on: *mode is 0 if the requester was closed without a
// choice, otherwise the requester's mode with *chosen and *chosenValue filled in. A hover preview
// also returns true but leaves the screen open. On false the caller should not use *chosen, which
// may already have been written.
bool runMultiRequester(unsigned id, unsigned *mode, VxString *chosen, LEVEL_DATASET **chosenValue,
                       bool *isHoverPreview)
{
	*isHoverPreview = false;
	if (id == REQUESTER_CLOSE || escapeKeyPressed())
	{
		closeRequester();
		*mode = 0;
		return true;
	}
	const bool hovering = requesterMode == REQUESTER_MODE_MAP && id == 0;
	if (hovering)
	{
		const uint32_t over = requesterScreen ? widgGetMouseOver(requesterScreen) : 0;
		if (over != requesterHoverId)
		{
			requesterHoverId = over;
			// Each change of widget restarts the 300 ms wait: entering one at tick 1000 and
			// another at 1200 moves the deadline to 1500, so sweeping across the list does not
			// load every preview.
			requesterHoverDeadline = vxGetTicks() + 300;
		}
		if (over == requesterPreviewedId || vxGetTicks() < requesterHoverDeadline)
			return false;
		// From here the hovered widget takes the same path as a clicked one.
		id = over;
	}
	if (id >= REQUESTER_FIRST_ENTRY && id <= REQUESTER_LAST_ENTRY)
	{
		auto *button = requesterScreen ? dynamic_cast<W_BUTTON *>(widgGetFromID(requesterScreen, id)) : nullptr;
		if (button == nullptr)
			return false;
		*chosen = button->getString();
		auto *data = static_cast<RequestEntryCache *>(button->userData);
		ASSERT_OR_RETURN(false, data != nullptr, "Unable to get map data pointer for: %s",
		                 button->getString().toStdString().c_str());
		if (requesterMode == REQUESTER_MODE_MAP)
		{
			ASSERT_OR_RETURN(false, data->mapData != nullptr, "Unable to get map data: %s",
			                 button->getString().toStdString().c_str());
			*chosenValue = data->mapData;
		}
		else
		{
			*chosenValue = nullptr;
		}
		*mode = requesterMode;
		*isHoverPreview = hovering;
		requesterPreviewedId = id;
		// Closing comes last because the button and its cache belong to the screen being released.
		if (!hovering)
			closeRequester();
		return true;
	}
	if (id == REQUESTER_PLAYERS_ANY)
		reopenMapChooser(0);
	else if (id > REQUESTER_PLAYERS_ANY && id <= REQUESTER_PLAYERS_ANY + 9)
		reopenMapChooser(id - (REQUESTER_PLAYERS_ANY - 1));
	return false;
}

// Also runs on each rebuild for a new filter or search, so ready status is cleared then as well.
// The filter and search text are kept.
void closeRequester()
{
	requesterOpen = false;
	clearAllReadyStatus(false, false);
	requesterScreen.reset();
}

void requesterScreenSizeChanged(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight)
{
	if (requesterScreen)
		requesterScreen->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
}
