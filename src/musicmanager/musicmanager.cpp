// The music manager form, its track details box, the mode check boxes and the playback listener that keeps both
// showing what plays.
#include "src/musicmanager/musicmanager.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/sound/cdaudio.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/table.h"
#include "lib/widget/wrappers.h"

namespace
{
// Indexed by the numeric value of MusicGameMode, so the order must follow that enum.
// addTrackList() pairs each picture with the tip for the same index.
const char *const MUSIC_MODE_IMAGES[NUM_MUSICGAMEMODES] = {
	"images/frontend/image_music_campaign.png", "images/frontend/image_music_challenges.png",
	"images/frontend/image_music_skirmish.png", "images/frontend/image_music_multiplayer.png"};

constexpr int32_t TRACK_ROW_HEIGHT = 25;
// The details box takes this height at the bottom of the form, and geometryChanged() gives the
// table what remains.
constexpr int32_t DETAILS_HEIGHT = 84;

// Takes the colour by value, so the shared palette entry passed in is not altered.
PIELIGHT withAlpha(PIELIGHT colour, uint8_t alpha)
{
	colour.a = alpha;
	return colour;
}

// A column header that shows a 16 x 16 picture.
class W_MusicListHeaderColImage : public W_BUTTON
{
public:
	// The header owns its texture and deletes it in the destructor. A failed load leaves a null
	// pointer, and display() then draws nothing.
	explicit W_MusicListHeaderColImage(const char *imageFile) : picture(loadImageToTexture(imageFile)) {}
	~W_MusicListHeaderColImage() override { delete picture; }
	void display(int xOffset, int yOffset) override
	{
		if (picture != nullptr)
		{
			pie_DrawTextureRotated(*picture, xOffset + x(), yOffset + y(), pal_Colours[1], glm::vec2(0.f),
			                       glm::vec2(16.f, 16.f), 0.f);
		}
	}
	// addTrackList() reads this width to set the minimum width of the mode columns.
	int32_t idealWidth() override { return 16; }

private:
	gfx_api::texture *picture = nullptr;
};

std::shared_ptr<W_LABEL> makeLabel(iV_fonts font, int paletteEntry, bool canTruncate)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font;
	label->fontColour = pal_Colours[paletteEntry];
	label->setTextAlignment(WLAB_ALIGNLEFT | WLAB_ALIGNTOP);
	// Lets the mouse reach the widget behind the label.
	label->setTransparentToMouse(true);
	label->setCanTruncate(canTruncate);
	return label;
}
} // namespace

// Keeps the form's highlighted row and details box on the playing track; holds the form weakly.
class MusicManager_CDAudioEventSink : public CDAudioEventSink
{
public:
	// The form holds the sink through a shared pointer, so a strong pointer back would keep both
	// alive forever. Each callback locks the weak pointer and does nothing once the form is gone.
	explicit MusicManager_CDAudioEventSink(const std::shared_ptr<MusicManagerForm> &form) : form(form) {}
	void startedPlayingTrack(const std::shared_ptr<const VX_TRACK> &track) override { show(track); }
	// The finished track stays on display until another one starts or the music stops.
	void trackEnded(const std::shared_ptr<const VX_TRACK> &) override {}
	void musicStopped() override
	{
		if (auto strong = form.lock(); strong && strong->activeTrack())
		{
			strong->updateActiveTrackImpl(nullptr);
		}
	}
	void musicPaused(const std::shared_ptr<const VX_TRACK> &track) override { show(track); }
	void musicResumed(const std::shared_ptr<const VX_TRACK> &track) override { show(track); }
	// The form does not unregister the sink itself. Its destructor sets the flag, and this reports
	// it to the playback code that holds the sink.
	bool wantsRemoval() const override { return removeMe; }
	void requestRemoval() { removeMe = true; }

private:
	void show(const std::shared_ptr<const VX_TRACK> &track)
	{
		// Compares pointers, so pausing or resuming the track already shown leaves the widgets
		// untouched.
		if (auto strong = form.lock(); strong && strong->activeTrack() != track)
		{
			strong->updateActiveTrackImpl(track);
		}
	}
	std::weak_ptr<MusicManagerForm> form;
	bool removeMe = false;
};

// The caller owns the returned texture and must delete it. Null comes back for an empty name, a
// name that does not end in .png, a missing graphics context or a failed load, so callers have to
// test for it.
gfx_api::texture *loadImageToTexture(const std::string &fileName)
{
	if (fileName.empty())
	{
		return nullptr;
	}
	const size_t dot = fileName.rfind('.');
	// Only the part from the last dot counts, so "cover.v2.png" passes. The comparison is case
	// sensitive, and "cover.PNG" is refused.
	if (dot == std::string::npos || fileName.substr(dot) != ".png")
	{
		debug(LOG_ERROR, "Bad image filename: %s", fileName.c_str());
		return nullptr;
	}
	// Returns quietly, so the widgets can still be built without pictures when no graphics context
	// is running.
	if (!gfx_api::context::isInitialized())
	{
		return nullptr;
	}
	return gfx_api::context::get().loadTextureFromFile(fileName.c_str(), gfx_api::texture_type::interface_image, -1,
	                                                   -1, false);
}

// The details box.

std::shared_ptr<TrackDetailsForm> TrackDetailsForm::make()
{
	auto form = std::make_shared<TrackDetailsForm>();
	// initialize() creates the child widgets that the other methods use without a null check, so a
	// form should be obtained through make().
	form->initialize();
	return form;
}

TrackDetailsForm::~TrackDetailsForm()
{
	releaseCover();
}

void TrackDetailsForm::initialize()
{
	heading = makeLabel(font_regular, 17, false);
	title = makeLabel(font_regular_bold, 16, true);
	author = makeLabel(font_regular, 16, true);
	album = makeLabel(font_small, 16, true);
	date = makeLabel(font_small, 16, true);
	description = ScrollableListWidget::make();
	const std::pair<std::shared_ptr<WIDGET>, VxRect> placed[] = {
		{heading, {20, 14, 230, 34}}, {title, {20, 34, 230, 54}}, {author, {20, 51, 230, 71}},
		{album, {310, 14, 520, 34}}, {date, {310, 27, 520, 47}}, {description, {310, 45, 520, 65}}};
	// These positions are only a start. geometryChanged() replaces them when the box gets its real
	// size.
	for (const auto &[widget, rect] : placed)
	{
		attach(widget);
		widget->setGeometry(rect);
	}
}

void TrackDetailsForm::geometryChanged()
{
	const int32_t w = width(), h = height(), p = padding;
	// Splits the box into two text columns around the cover, with 80 reserved for a 60 wide
	// picture and a gap of 10 on each side. With w = 540 and p = 20, c is (540 - 40 - 80) / 2 =
	// 210, so the cover starts at 230 and X, the right column, at 300.
	const int32_t c = (w - 2 * p - 80) / 2;
	const int32_t X = p + c + 70;
	heading->setGeometry(p, 14, c - 10, 20);
	title->setGeometry(p, 34, c - 10, 20);
	author->setGeometry(p, 51, c - 10, 20);
	album->setGeometry(X, 14, w - p - X, 20);
	date->setGeometry(X, 27, w - p - X, 20);
	// The description takes the height that is left: in a box 84 high it gets 29 and ends at 72,
	// which is 12 above the lower edge.
	description->setGeometry(X, 43, w - p - X, h - 55);
}

void TrackDetailsForm::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	pie_FillRectColour(float(x0), float(y0), float(x0 + width()), float(y0 + height()), pal_RGBA(0, 0, 0, 100));
	if (coverTexture != nullptr && !isMinimized())
	{
		// Must stay the same formula as c in geometryChanged(), or the cover would slide over one
		// of the text columns.
		const int c = (width() - 2 * padding - 80) / 2;
		pie_DrawTextureRotated(*coverTexture, x0 + padding + c, y0 + 12, pal_Colours[1], glm::vec2(0.f),
		                       glm::vec2(60.f, 60.f), 0.f);
	}
}

// A null track blanks every field, which is how the box looks when nothing plays.
void TrackDetailsForm::displayTrack(const std::shared_ptr<const VX_TRACK> &track)
{
	heading->setString(VxString::fromUtf8(track ? std::string(_("NOW PLAYING")) + ":" : std::string()));
	title->setString(VxString::fromUtf8(track ? track->title : std::string()));
	author->setString(VxString::fromUtf8(track ? track->author : std::string()));
	// The track holds its album weakly. If the album is gone, the title and author still show,
	// while the album fields, description and cover are cleared.
	const std::shared_ptr<VX_ALBUM> trackAlbum = track ? track->album.lock() : nullptr;
	album->setString(
	    VxString::fromUtf8(trackAlbum ? std::string(_("Album")) + ": " + trackAlbum->title : std::string()));
	date->setString(VxString::fromUtf8(trackAlbum ? std::string(_("Date")) + ": " + trackAlbum->date : std::string()));
	// The list would otherwise keep the previous album's paragraph and grow with each track.
	description->clear();
	if (trackAlbum)
	{
		auto paragraph = std::make_shared<Paragraph>();
		paragraph->setGeometry(0, 0, description->width(), 20);
		paragraph->setFont(font_small);
		paragraph->setFontColor(pal_Colours[17]);
		paragraph->setTransparentToMouse(true);
		paragraph->addText(trackAlbum->description);
		description->addItem(paragraph);
	}
	loadAlbumCover(trackAlbum ? trackAlbum->album_cover_filename : std::string());
}

void TrackDetailsForm::releaseCover()
{
	delete coverTexture;
	// Deleting null does nothing, so this can run repeatedly. Clearing the pointer keeps display()
	// and the destructor from using a deleted texture.
	coverTexture = nullptr;
}

void TrackDetailsForm::loadAlbumCover(const std::string &fileName)
{
	if (fileName.empty())
	{
		releaseCover();
		albumCoverFilename.clear();
		return;
	}
	// Tracks of the same album share a cover, so moving between them keeps the loaded texture.
	if (fileName == albumCoverFilename)
	{
		return;
	}
	releaseCover();
	coverTexture = loadImageToTexture(fileName);
	// The name is remembered only if the load succeeded. After a failure it stays empty, so the
	// next track with this cover tries again.
	albumCoverFilename = coverTexture ? fileName : std::string();
}

std::string TrackDetailsForm::headingText() const
{
	return heading->getString().toStdString();
}
std::string TrackDetailsForm::titleText() const
{
	return title->getString().toStdString();
}
std::string TrackDetailsForm::albumText() const
{
	return album->getString().toStdString();
}
std::string TrackDetailsForm::dateText() const
{
	return date->getString().toStdString();
}
size_t TrackDetailsForm::descriptionItems() const
{
	return description->numItems();
}

// The mode check box.

W_MusicModeCheckboxButton::W_MusicModeCheckboxButton(MusicGameMode mode, bool checked)
	: musicMode(mode), checked(checked)
{
	// Registered in the constructor, ahead of the handler that createTrackRow() adds. That second
	// handler reads isChecked() and relies on the value having been flipped already.
	addOnClickHandler(
		[](W_BUTTON &button)
		{
			auto &self = static_cast<W_MusicModeCheckboxButton &>(button);
			if ((self.getState() & WBUT_DISABLED) == 0)
			{
				self.checked = !self.checked;
			}
		});
}

void W_MusicModeCheckboxButton::highlight(W_CONTEXT *psContext)
{
	// A disabled box ignores the mouse, so it does not look clickable.
	if ((getState() & WBUT_DISABLED) == 0)
	{
		W_BUTTON::highlight(psContext);
	}
}

void W_MusicModeCheckboxButton::highlightLost()
{
	if ((getState() & WBUT_DISABLED) == 0)
	{
		W_BUTTON::highlightLost();
	}
}

void W_MusicModeCheckboxButton::display(int xOffset, int yOffset)
{
	const int s = checkboxSize;
	const int X = xOffset + x();
	// Centres the square vertically: in a widget 25 high with a box of 12, it starts (25 - 12) / 2
	// = 6 below the top.
	const int Y = yOffset + y() + (height() - s) / 2;
	const bool disabled = (getState() & WBUT_DISABLED) != 0;
	PIELIGHT fill = pal_Colours[97];
	fill.a = uint8_t(float(fill.a) * (disabled ? 0.2f : 0.7f));
	pie_FillRectColour(float(X), float(Y), float(X + s), float(Y + s), fill);
	const PIELIGHT outline = disabled ? withAlpha(pal_Colours[17], 60) : pal_Colours[17];
	pie_DrawBoxOutline(X, Y, X + s, Y + s, outline, outline);
	// The mark is also drawn while the button is held down, before the click has changed the
	// value. It is inset by 2 on each side, so a box of 12 gets a mark of 8.
	if ((getState() & WBUT_DOWN_MASK) != 0 || checked)
	{
		pie_FillRectColour(float(X + 2), float(Y + 2), float(X + s - 2), float(Y + s - 2),
		                   withAlpha(pal_Colours[17], disabled ? 60 : 200));
	}
}

// The form.

MusicManagerForm::MusicManagerForm(bool inGame) : inGame(inGame)
{
}

MusicManagerForm::~MusicManagerForm()
{
	if (eventSink)
	{
		// The playback code may hold the sink longer than the form does, so dropping the pointer
		// alone is not enough. The flag has to be set first.
		eventSink->requestRemoval();
		eventSink.reset();
	}
	if (!inGame)
	{
		// Outside a game, a track picked in the list plays only while the form is open. Closing it
		// goes back to the music of the current song context. In a game the picked track carries
		// on.
		cdAudio_PlayTrack(cdAudio_CurrentSongContext());
	}
}

std::shared_ptr<MusicManagerForm> MusicManagerForm::make(bool inGame)
{
	std::shared_ptr<MusicManagerForm> form(new MusicManagerForm(inGame));
	// The order matters: the rows are built from trackList, and updateActiveTrackImpl() needs both
	// the table and the details box. The sink is registered last, so an event cannot reach a
	// half-built form.
	form->trackList = PlayList_AllTracks();
	form->activeTrackValue = cdAudio_GetCurrentTrack();
	form->addTrackList();
	form->addTrackDetailsBox();
	form->updateActiveTrackImpl(form->activeTrackValue);
	form->eventSink = std::make_shared<MusicManager_CDAudioEventSink>(form);
	cdAudio_RegisterForEvents(form->eventSink);
	return form;
}

std::shared_ptr<WIDGET> MusicManagerForm::createColumnHeaderLabel(const char *text, int32_t leftMargin)
{
	auto label = std::make_shared<W_LABEL>();
	label->setTextAlignment(WLAB_ALIGNLEFT | WLAB_ALIGNTOP);
	label->fontID = font_regular;
	label->fontColour = pal_Colours[17];
	label->setString(text);
	// The label is measured at its full text width before truncation is switched on.
	label->setGeometry(0, 0, label->getMaxLineWidth(), label->requiredHeight());
	label->setCanTruncate(true);
	return Margin{7, 0, 0, leftMargin}.wrap(label);
}

void MusicManagerForm::addTrackList()
{
	std::vector<TableColumn> columns;
	// The two text columns come first and the mode columns follow, one per mode. checkbox() relies
	// on this order when it looks in column 2 + mode.
	columns.push_back({createColumnHeaderLabel(_("Title"), 0), TCOL_FILL});
	columns.push_back({createColumnHeaderLabel(_("Album"), 0), TCOL_FILL});
	for (size_t mode = 0; mode < NUM_MUSICGAMEMODES; ++mode)
	{
		auto header = std::make_shared<W_MusicListHeaderColImage>(MUSIC_MODE_IMAGES[mode]);
		header->setGeometry(0, 0, 16, 30);
		header->setTip(to_string(static_cast<MusicGameMode>(mode)));
		columns.push_back({Margin{7, 0, 0, 0}.wrap(header), TCOL_FIXED});
	}
	std::vector<size_t> minimumWidths = {180, 130};
	for (size_t mode = 0; mode < NUM_MUSICGAMEMODES; ++mode)
	{
		// The clamp to 0 keeps a negative ideal width from turning into a huge number when it is
		// converted to size_t.
		minimumWidths.push_back(size_t(std::max(columns[2 + mode].columnWidget->idealWidth(), 0)));
	}
	size_t sum = 0;
	for (size_t w : minimumWidths)
	{
		sum += w;
	}
	// Allows 20 for each column and 20 more for the whole table. With four mode columns of 16 this
	// is 20 * 6 + (180 + 130 + 64) + 20 = 514.
	minimumTableWidth = int32_t(20 * columns.size() + sum + 20);

	trackTable = ScrollableTableWidget::make(columns, 30);
	trackTable->setColumnPadding({10, 0});
	attach(trackTable);
	trackTable->setBackgroundColor(pal_RGBA(0, 0, 0, 0));
	trackTable->setMinimumColumnWidths(minimumWidths);
	trackTable->setDrawColumnLines(false);

	// shared_from_this() works only once a shared pointer owns the form, so this cannot move into
	// the constructor. The handlers capture it weakly because the form owns the table and its
	// rows, and a strong capture would close a cycle.
	std::weak_ptr<MusicManagerForm> weakSelf = std::static_pointer_cast<MusicManagerForm>(shared_from_this());
	for (size_t i = 0; i < trackList.size(); ++i)
	{
		auto row = createTrackRow(trackList[i]);
		row->setHighlightsOnMouseOver(true);
		row->setGeometry(0, 0, 460, TRACK_ROW_HEIGHT);
		// The captured index stands for both the row and its track, so trackList must not be
		// reordered or shortened while the rows exist.
		row->addOnClickHandler(
			[weakSelf, i](W_BUTTON &)
			{
				auto self = weakSelf.lock();
				if (!self)
				{
					ASSERT(false, "Widget gone?");
					return;
				}
				// Clicking the track that is already active does not restart it.
				if (self->trackList[i] != self->activeTrackValue)
				{
					// Only playback is requested here. The highlight and the details follow when
					// the event sink hears that the track has started.
					cdAudio_PlaySpecificTrack(self->trackList[i]);
				}
			});
		trackTable->addRow(row);
	}
}

std::shared_ptr<TableRow> MusicManagerForm::createTrackRow(const std::shared_ptr<const VX_TRACK> &track)
{
	std::vector<std::shared_ptr<WIDGET>> widgets;
	const auto trackAlbum = track->album.lock();
	// The album cell is left empty when the track's album no longer exists.
	for (const std::string &text : {track->title, trackAlbum ? trackAlbum->title : std::string()})
	{
		auto label = std::make_shared<W_LABEL>();
		label->fontID = font_regular;
		label->fontColour = pal_Colours[16];
		label->setString(VxString::fromUtf8(text));
		label->setGeometry(0, 0, label->getMaxLineWidth(), label->requiredHeight());
		label->setTransparentToMouse(true);
		label->setCanTruncate(true);
		widgets.push_back(label);
	}
	// In a game only the column of the mode being played can be changed: in a skirmish, the
	// skirmish box stays active and the others are disabled. Outside a game the value is MENUS,
	// which leaves all of them enabled.
	const MusicGameMode current = inGame ? PlayList_MusicMode() : MusicGameMode::MENUS;
	for (size_t mode = 0; mode < NUM_MUSICGAMEMODES; ++mode)
	{
		auto box = std::make_shared<W_MusicModeCheckboxButton>(static_cast<MusicGameMode>(mode),
		                                                        PlayList_IsTrackEnabledForMode(track, mode));
		// Runs on a click and stores the box's new state in the playlist at once, so there is no
		// separate save step in the form.
		box->addOnClickHandler(
			[track](W_BUTTON &button)
			{
				auto &self = static_cast<W_MusicModeCheckboxButton &>(button);
				PlayList_SetTrackEnabledForMode(track, size_t(self.mode()), self.isChecked());
			});
		box->setGeometry(0, 0, 12, 12);
		box->setCheckboxSize(12);
		if (current != MusicGameMode::MENUS && current != static_cast<MusicGameMode>(mode))
		{
			box->setState(WBUT_DISABLED);
		}
		widgets.push_back(box);
	}
	auto row = TableRow::make(widgets, TRACK_ROW_HEIGHT);
	row->setDisabledColor(pal_Colours[62]);
	return row;
}

void MusicManagerForm::addTrackDetailsBox()
{
	detailsBox = TrackDetailsForm::make();
	attach(detailsBox);
}

void MusicManagerForm::geometryChanged()
{
	const int32_t w = width(), h = height();
	// Without a size there is nothing to lay out, and the subtractions below would give negative
	// heights.
	if (w == 0 || h == 0)
	{
		return;
	}
	// At a height of 480 the box starts at 396 and the table gets 391, which leaves a gap of 5
	// between them.
	detailsBox->setGeometry(0, h - DETAILS_HEIGHT, w, DETAILS_HEIGHT);
	trackTable->setGeometry(sidePadding, 0, w - 2 * sidePadding, h - DETAILS_HEIGHT - 5);
	// The columns are laid out again within their minimum widths for the new table width.
	const std::vector<size_t> minimumWidths = trackTable->getMinimumColumnWidths();
	trackTable->setMinimumColumnWidths(minimumWidths);
}

int32_t MusicManagerForm::idealWidth()
{
	// The form asks for the larger of the table's own wish and the computed minimum with its side
	// padding and 100 to spare.
	return std::max(trackTable->idealWidth(), minimumTableWidth + 2 * sidePadding + 100);
}

int32_t MusicManagerForm::idealHeight()
{
	return detailsBox->idealHeight() + 400;
}

// Called by make() for the first display and by the event sink after that. A track that is not in
// the list, for example one added by other code, still appears in the details box.
void MusicManagerForm::updateActiveTrackImpl(const std::shared_ptr<const VX_TRACK> &track)
{
	activeTrackValue = track;
	detailsBox->displayTrack(track);
	const auto it = std::find(trackList.begin(), trackList.end(), track);
	if (!track || it == trackList.end())
	{
		return;
	}
	// addTrackList() adds one row per track in list order, so the position in trackList is also
	// the row number.
	const size_t k = size_t(it - trackList.begin());
	ASSERT(k < trackTable->numRows(), "Invalid row index: %zu", k);
	const auto &rows = trackTable->getRows();
	for (size_t i = 0; i < rows.size(); ++i)
	{
		// Every row is set, not just the new one, so the previously active row loses its
		// background in the same pass.
		rows[i]->setBackgroundColor(i == k ? std::optional<PIELIGHT>(pal_Colours[27]) : std::nullopt);
		// The active row gives up its mouse-over highlight, and the row it replaces gets that
		// back.
		rows[i]->setHighlightsOnMouseOver(i != k);
	}
}

std::shared_ptr<W_MusicModeCheckboxButton> MusicManagerForm::checkbox(size_t row, size_t mode) const
{
	// at() throws for a row that does not exist. The result is null if the widget in that column
	// is not a mode check box.
	return std::dynamic_pointer_cast<W_MusicModeCheckboxButton>(trackTable->getRows().at(row)->getWidgetAtColumn(2 + mode));
}
