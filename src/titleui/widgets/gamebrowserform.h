// The game browser: a back button, the direct-connect field, filters and refresh over the table of games the lobby
// server lists, a status overlay laid over the table and the lobby's message of the day under it; and the cells of
// the table's rows; and the information button other screens place beside an item.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/widget/widget.h"
#include "src/objects/multiplaydefs.h"
#include "src/titleui/widgets/frontendimagebutton.h"

#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Forward declarations are enough here because this header uses these types only through
// shared_ptr, which accepts an incomplete type. Code that calls into such a widget needs its full
// definition.
class ConnectToForm;
class VxMultiButton;
class ScrollableTableWidget;
class ScrollableListWidget;
class PopoverMenuWidget;
class VxJoiningIndeterminateIndicatorWidget;
namespace netlobby
{
// These stay incomplete in this header, so code that reads a listing or builds a fetch result must
// include their definitions first.
struct GameListing;
struct ListResponse;
struct LobbyError;
struct ModDetails;
} // namespace netlobby

// The information button placed beside an item: front-end image 233, framed only while active, no padding.
class VxInfoButton : public VxFrontendImageButton
{
public:
	static std::shared_ptr<VxInfoButton> make();

protected:
	VxInfoButton() = default;
};

// The status shown over the games table: a message, a busy indicator and a button that resets the lobby address.
class LobbyStatusOverlayWidget : public WIDGET
{
public:
	static std::shared_ptr<LobbyStatusOverlayWidget> make(const std::function<void()> &onResetLobbyAddressClick);

	void display(int xOffset, int yOffset) override;
	// A resize runs the whole layout again, so child positions are never left over from the old
	// size. recalcLayout() is public, so it can also be run when the size stays the same.
	void geometryChanged() override { recalcLayout(); }
	void setString(VxString text) override;
	VxString getString() const override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void recalcLayout();

	std::shared_ptr<W_LABEL> messageLabel;
	std::shared_ptr<VxJoiningIndeterminateIndicatorWidget> busyIndicator;
	std::shared_ptr<VxFrontendImageButton> resetLobbyAddressButton;

protected:
	// The constructor sets only the widget type, which leaves the three child pointers null. They
	// need initialize(), which takes the reset callback, before anything may use them.
	LobbyStatusOverlayWidget() : WIDGET(WIDG_UNSPECIFIED) {}

private:
	void initialize(const std::function<void()> &onResetLobbyAddressClick);

	// Held by value, so the callback lives as long as the overlay. Capturing a shared_ptr to the
	// browser here would form an ownership cycle, since the browser holds the overlay.
	std::function<void()> onResetLobbyAddressClickFunc;
	int childSpacing = 20;
};

// One front-end image centred in a cell, tinted; a filled square when the image is missing from the sheet.
class LobbyGameIconWidget : public WIDGET
{
public:
	// An empty optional means no image was asked for, which differs from id 0 and from an id the
	// sheet lacks.
	static std::shared_ptr<LobbyGameIconWidget> make(std::optional<uint16_t> image);
	std::string getTip() override { return tip; }
	void display(int xOffset, int yOffset) override;
	void setTip(std::string text) override { tip = std::move(text); }
	int32_t idealWidth() override { return iconWidth; }
	// The extra 8 is vertical room around the icon: with the default height of 16 the cell asks
	// for 24, 4 above and 4 below once centred.
	int32_t idealHeight() override { return iconHeight + 8; }
	void setTintColour(PIELIGHT colour) { tintColour = colour; }
	std::optional<uint16_t> imageId() const { return image; }
	bool isMissingImage() const { return missingImage; }

protected:
	LobbyGameIconWidget() : WIDGET(WIDG_UNSPECIFIED) {}

private:
	void initialize(std::optional<uint16_t> image);

	std::optional<uint16_t> image;
	// Empty until setTintColour() is called; that setter can replace a tint but not remove it.
	std::optional<PIELIGHT> tintColour;
	bool missingImage = false;
	int iconWidth = 16, iconHeight = 16;
	std::string tip;
};

class LobbyGamePlayersWidget : public WIDGET
{
public:
	static std::shared_ptr<LobbyGamePlayersWidget> make(uint8_t current, uint8_t maximum);
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	// Changes the counts of an existing cell. Both are 8 bits wide, so a larger count wraps on
	// conversion: 256 arrives as 0.
	void updateValue(uint8_t current, uint8_t maximum);
	std::shared_ptr<W_LABEL> label;

protected:
	LobbyGamePlayersWidget() : WIDGET(WIDG_UNSPECIFIED) {}

private:
	void initialize(uint8_t current, uint8_t maximum);
};

class LobbyGameNameWidget : public WIDGET
{
public:
	static std::shared_ptr<LobbyGameNameWidget> make(const VxString &gameName, const VxString &hostName,
	                                                 const std::string &hostPublicKey);
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	// Takes no public key, unlike make(), and the class stores none. A row that passes to a
	// different host therefore needs a new cell, not an update.
	void updateValue(const VxString &gameName, const VxString &hostName);
	std::shared_ptr<W_LABEL> nameLabel, hostLabel;

protected:
	LobbyGameNameWidget() : WIDGET(WIDG_UNSPECIFIED) {}

private:
	void initialize(const VxString &gameName, const VxString &hostName, const std::string &hostPublicKey);
};

class LobbyGameMapWidget : public WIDGET
{
public:
	// An empty alliance means the value is unknown or absent, and is distinct from every
	// AllianceType value.
	static std::shared_ptr<LobbyGameMapWidget> make(const VxString &mapName, std::optional<AllianceType> alliance,
	                                                BLIND_MODE blindMode);
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void updateValue(const VxString &mapName, std::optional<AllianceType> alliance, BLIND_MODE blindMode);
	std::shared_ptr<W_LABEL> mapLabel, detailsLabel;

protected:
	LobbyGameMapWidget() : WIDGET(WIDG_UNSPECIFIED) {}

private:
	void initialize(const VxString &mapName, std::optional<AllianceType> alliance, BLIND_MODE blindMode);

	// Keeps the mode between calls, since it otherwise arrives only as an argument.
	BLIND_MODE lastBlindMode = BLIND_MODE_NONE;
};

class LobbyGameModsWidget : public WIDGET
{
public:
	// The three flags are neighbouring bools, so swapped arguments still compile; keep the order
	// VTOL, tanks, cyborgs here, in updateValue() and in initialize().
	static std::shared_ptr<LobbyGameModsWidget> make(const std::vector<netlobby::ModDetails> &mods, bool noVtol,
	                                                 bool noTanks, bool noCyborgs);
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void updateValue(const std::vector<netlobby::ModDetails> &mods, bool noVtol, bool noTanks, bool noCyborgs);
	std::shared_ptr<W_LABEL> modsLabel, limitsLabel;

protected:
	LobbyGameModsWidget() : WIDGET(WIDG_UNSPECIFIED) {}

private:
	void initialize(const std::vector<netlobby::ModDetails> &mods, bool noVtol, bool noTanks, bool noCyborgs);
};

// The spectate button at the right of a row; hidden when the game has no free spectator seat.
class LobbyActionWidgets : public WIDGET
{
public:
	// No seat count is passed in, so the widget cannot work out by itself whether a spectator seat
	// is free; its creator has to decide that.
	static std::shared_ptr<LobbyActionWidgets> make(const std::function<void()> &onSpectate);
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	std::shared_ptr<VxFrontendImageButton> spectateButton;

protected:
	LobbyActionWidgets() : WIDGET(WIDG_UNSPECIFIED) {}

private:
	void initialize(const std::function<void()> &onSpectate);
};

class LobbyBrowser : public WIDGET
{
public:
	// The constructor and destructor are defined out of line because currentResults is a vector of
	// a type incomplete here, and both need its full definition.
	LobbyBrowser();
	~LobbyBrowser() override;
	static std::shared_ptr<LobbyBrowser> make(const std::function<void()> &onBack);

	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	// With the initial minimum of 466 this gives 750; the table minimum takes over only once it
	// exceeds 750.
	int32_t idealWidth() override { return std::max(750, minimumTableWidth); }
	int32_t idealHeight() override { return 700; }

	void triggerAsyncGameListFetch();
	// Receives either a list or an error, so the outcome must be checked before the list is read.
	// The rvalue reference lets the contents be moved out; callers must not rely on them
	// afterwards.
	void processAsyncGameListFetchResults(tl::expected<netlobby::ListResponse, netlobby::LobbyError> &&result);
	// Takes no list, so it works from the stored results. Changed filters can thus be applied
	// without another request, and afterFetch tells the two cases apart.
	void populateTableFromGameList(bool afterFetch);
	// The index refers to the stored results, not to the visible row. If results 0, 1 and 2 exist
	// and 1 is filtered out, the second row shown carries index 2. A new list makes old indices
	// stale.
	void joinLobbyGame(size_t index, bool asSpectator);

	const std::shared_ptr<ConnectToForm> &connectForm() const { return connectToForm; }
	const std::shared_ptr<VxFrontendImageButton> &filters() const { return filtersButton; }
	const std::shared_ptr<VxFrontendImageButton> &refresh() const { return refreshButton; }
	const std::shared_ptr<ScrollableTableWidget> &table() const { return gamesTable; }
	const std::shared_ptr<LobbyStatusOverlayWidget> &overlay() const { return statusOverlay; }
	const std::shared_ptr<ScrollableListWidget> &motd() const { return motdList; }
	// Refers to the live vector, so references to its elements do not survive a replacement of the
	// list; copy what must last longer.
	const std::vector<netlobby::GameListing> &results() const { return currentResults; }
	bool isFetching() const { return asyncFetchInProgress; }

	// Plain flags: assigning one does not touch the table, which changes only when it is populated
	// again. By default only incompatible games are hidden.
	bool hideIncompatibleGames = true;
	bool hideEmptyGames = false;
	bool hideModdedGames = false;
	bool hideIPv6OnlyGames = false;

private:
	void initialize(const std::function<void()> &onBack);
	std::shared_ptr<VxMultiButton> makeBackButton();
	std::shared_ptr<ScrollableTableWidget> createGamesList();
	std::shared_ptr<WIDGET> createColumnHeaderLabel(const char *text, VxTextAlignment alignment, int leftPadding);
	// The widgets must come in the same order as the column headers, because position in the
	// vector is what ties a cell to its column.
	std::vector<std::shared_ptr<WIDGET>> createLobbyGameRowColumnWidgets(size_t index,
	                                                                     const netlobby::GameListing &listing);
	void setMotd(const std::string &motd);
	// The overlay is a separate widget from the table it covers, so it needs placing again
	// whenever the table's geometry changes.
	void placeOverlay();
	void showBusy(bool busy);
	std::shared_ptr<PopoverMenuWidget> createFiltersPopoverForm();
	void displayFiltersOverlay(const std::shared_ptr<WIDGET> &anchor);

	std::shared_ptr<VxMultiButton> backButton;
	std::shared_ptr<ConnectToForm> connectToForm;
	std::shared_ptr<VxFrontendImageButton> filtersButton;
	std::shared_ptr<VxFrontendImageButton> refreshButton;
	std::shared_ptr<ScrollableTableWidget> gamesTable;
	// Unsigned, unlike the int geometry: subtracting a larger width from a smaller one wraps to a
	// huge value instead of going negative.
	std::vector<size_t> minimumColumnWidths;
	// Six columns with 10 of padding each make 60, their minimum widths sum to 396, and a further
	// 10 gives 466. Adding a column means changing both the 6 and the sum.
	int minimumTableWidth = 10 * 6 + (16 + 40 + 150 + 100 + 60 + 30) + 10;
	std::shared_ptr<LobbyStatusOverlayWidget> statusOverlay;
	std::shared_ptr<ScrollableListWidget> motdList;
	std::vector<netlobby::GameListing> currentResults;
	// Held as a member so the menu outlives the call that opens it.
	std::shared_ptr<PopoverMenuWidget> filtersPopover;
	// Reported by isFetching(). It must be cleared after failure as well as success, or the
	// browser would seem to be fetching forever.
	bool asyncFetchInProgress = false;
	int headerItemSpacing = 15;
};

// Asks the browser for a fresh list; false (and an assertion) when the widget is no game browser.
bool refreshLobbyBrowser(const std::shared_ptr<WIDGET> &widget);

// Adds a check box item to a popover menu; a click passes the check box to onClick.
std::shared_ptr<VxAdvCheckbox> addPopoverMenuOptionsCheckbox(const std::shared_ptr<PopoverMenuWidget> &menu,
                                                             const VxString &title, bool isChecked,
                                                             const std::function<void(VxAdvCheckbox &)> &onClick);
