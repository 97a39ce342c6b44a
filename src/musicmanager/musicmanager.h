// The music manager: every playlist track in a table (title, album, a check box per game music mode) above a box
// that shows the playing track with its album. A row click plays its track; the check boxes change where a track may
// play. In a game only the current mode's boxes can change; closing it outside a game brings back the music of the
// current song context.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/sound/playlist.h"
#include "lib/widget/widget.h"

namespace gfx_api
{
class texture;
}
class ScrollableTableWidget;
class ScrollableListWidget;
class TableRow;
class MusicManager_CDAudioEventSink;

// A PNG texture, or null for an empty name, a name not ending in ".png" (logged) or a file that fails to load.
gfx_api::texture *loadImageToTexture(const std::string &fileName);

class TrackDetailsForm : public W_FORM
{
public:
	static std::shared_ptr<TrackDetailsForm> make();
	~TrackDetailsForm() override;
	void displayTrack(const std::shared_ptr<const VX_TRACK> &track);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;

	const std::string &coverFileName() const { return albumCoverFilename; }
	bool hasCover() const { return coverTexture != nullptr; }
	std::string headingText() const;
	std::string titleText() const;
	std::string albumText() const;
	std::string dateText() const;
	size_t descriptionItems() const;

private:
	void initialize();
	void loadAlbumCover(const std::string &fileName);
	void releaseCover();

	gfx_api::texture *coverTexture = nullptr;
	std::string albumCoverFilename;
	std::shared_ptr<W_LABEL> heading, title, author, album, date;
	std::shared_ptr<ScrollableListWidget> description;
	int32_t padding = 20;
};

class W_MusicModeCheckboxButton : public W_BUTTON
{
public:
	W_MusicModeCheckboxButton(MusicGameMode mode, bool checked);
	void display(int xOffset, int yOffset) override;
	void highlight(W_CONTEXT *psContext) override;
	void highlightLost() override;
	MusicGameMode mode() const { return musicMode; }
	bool isChecked() const { return checked; }
	void setCheckboxSize(int32_t size) { checkboxSize = size; }

private:
	MusicGameMode musicMode;
	bool checked = false;
	int32_t checkboxSize = 0;
};

class MusicManagerForm : public W_FORM
{
public:
	static std::shared_ptr<MusicManagerForm> make(bool inGame);
	~MusicManagerForm() override;
	void display(int, int) override {}
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void updateActiveTrackImpl(const std::shared_ptr<const VX_TRACK> &track);

	const std::shared_ptr<const VX_TRACK> &activeTrack() const { return activeTrackValue; }
	ScrollableTableWidget &table() { return *trackTable; }
	TrackDetailsForm &details() { return *detailsBox; }
	// The check box of a row and mode, for the interface tests.
	std::shared_ptr<W_MusicModeCheckboxButton> checkbox(size_t row, size_t mode) const;

private:
	explicit MusicManagerForm(bool inGame);
	void addTrackList();
	void addTrackDetailsBox();
	std::shared_ptr<TableRow> createTrackRow(const std::shared_ptr<const VX_TRACK> &track);
	static std::shared_ptr<WIDGET> createColumnHeaderLabel(const char *text, int32_t leftMargin);

	std::vector<std::shared_ptr<const VX_TRACK>> trackList;
	std::shared_ptr<const VX_TRACK> activeTrackValue;
	std::shared_ptr<ScrollableTableWidget> trackTable;
	std::shared_ptr<TrackDetailsForm> detailsBox;
	std::shared_ptr<MusicManager_CDAudioEventSink> eventSink;
	int32_t minimumTableWidth = 0;
	bool inGame = false;
	int32_t sidePadding = 6;
};
