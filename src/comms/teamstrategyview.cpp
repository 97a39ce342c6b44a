// The team strategy view, its column headers with vertical labels and icons, its cells and the shared cache of
// the column images.
#include "src/comms/teamstrategyview.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/table.h"
#include "lib/widget/wrappers.h"
#include "src/comms/notifications.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"
#include "src/objects/baseobject.h"
#include "src/stats/stats.h"
#include "src/stats/statsdef.h"
#include "src/comms/weaponicon.h"

#include <algorithm>
#include <array>
#include <set>

namespace
{
// A unit kind's column image, loaded into a texture the caller owns; null for a kind without an image.
gfx_api::texture *loadImageForUnitType(VxStrategyPlanningUnitTypes type)
{
	// Indexed by the enum value, so the order of the paths has to follow
	// VxStrategyPlanningUnitTypes. A type of 3 or more gets no path and ends in the assertion.
	static const char *const paths[] = {"images/intfac/unittype_tank.png", "images/intfac/unittype_vtol.png",
	                                    "images/intfac/unittype_cyborg.png"};
	const char *imagePath = type < 3 ? paths[type] : nullptr;
	ASSERT_OR_RETURN(nullptr, imagePath != nullptr, "No image path");
	return VX_Notification_Image(imagePath).loadImageToTexture();
}
} // namespace

// Loads each column image on first request and keeps it, so headers and cells of one view share a
// single texture per column. The manager owns the textures; the raw pointers it returns are good
// only while it lives. A load that gives null leaves its entry empty, and the next request tries
// again.
class VxTeamStrategyColumnImagesManager
{
public:
	~VxTeamStrategyColumnImagesManager() = default;
	gfx_api::texture *weaponTexture(uint32_t subclass)
	{
		if (subclass >= weaponTextures.size())
		{
			return nullptr;
		}
		if (!weaponTextures[subclass])
		{
			weaponTextures[subclass].reset(loadImageForWeapSubclass(WEAPON_SUBCLASS(subclass)));
		}
		return weaponTextures[subclass].get();
	}
	gfx_api::texture *getUnitTypeImageTexture(VxStrategyPlanningUnitTypes type)
	{
		// The range is tested before the array is indexed, since the enum value is used directly
		// as the index.
		if (type >= unitTypeTextures.size())
		{
			return loadImageForUnitType(type); // no image: asserts and gives null
		}
		if (!unitTypeTextures[type])
		{
			unitTypeTextures[type].reset(loadImageForUnitType(type));
		}
		return unitTypeTextures[type].get();
	}
	void renderNeverSymbol(int x, int y, int width, int height)
	{
		neverText.setText(VxString::fromUtf8("x"), font_regular_bold);
		neverText.render(float(x + (width - neverText.width()) / 2),
		                 float(y + (height - neverText.lineSize()) / 2 - neverText.aboveBase()), pal_Colours[8]);
	}

private:
	std::array<std::unique_ptr<gfx_api::texture>, STRATEGY_WEAPON_CELLS> weaponTextures;
	std::array<std::unique_ptr<gfx_api::texture>, STRATEGY_UNIT_TYPE_CELLS> unitTypeTextures;
	// One text object serves all cells that show the symbol, and setText runs before each render.
	VxText neverText;
};

gfx_api::texture *VxTeamStrategyColumnImageRef::getImageTexture() const
{
	// A weapon subclass takes precedence if both kinds are set. A reference with neither, or
	// without a manager, is logged and gives null, which drawIcon skips.
	if (imagesManager && weaponSubclass)
	{
		return imagesManager->weaponTexture(uint32_t(*weaponSubclass));
	}
	if (imagesManager && unitType)
	{
		return imagesManager->getUnitTypeImageTexture(*unitType);
	}
	debug(LOG_ERROR, "Invalid reference");
	return nullptr;
}

namespace
{
const PIELIGHT ICON_COLOUR = pal_RGBA(255, 255, 255, 200);

void drawIcon(gfx_api::texture *texture, int x, int y, PIELIGHT colour)
{
	if (texture)
	{
		// The 16 by 16 size is assumed by the callers, which centre with (w - 16) / 2 and leave 20
		// pixels at the foot of a header.
		pie_DrawTextureRotated(*texture, x, y, colour, glm::vec2(0.f, 0.f), glm::vec2(16.f, 16.f), 0.f);
	}
}

// A player counts when a human holds the slot, or when asked, when the slot has a plan.
bool counted(uint32_t player, bool includePlayersWithPlans)
{
	const PLAYER &slot = NetPlay.players[player];
	// The difficulty test also takes in a slot marked HUMAN for which isHumanPlayer says no. The
	// index must be valid for NetPlay.players, which is why the loops stop at playerRange.
	return isHumanPlayer(player) || slot.difficulty == AIDifficulty::HUMAN ||
	       (includePlayersWithPlans && playerStrategyPlan(player).hasPlan);
}

uint32_t playerRange()
{
	// The cap holds even if game.maxPlayers is larger, so loops over this range never pass
	// MAX_PLAYERS.
	return std::min<uint32_t>(game.maxPlayers, MAX_PLAYERS);
}

// A header whose label runs upwards from just above the icon. The label decides how tall the
// header wants to be, but the table may give it less, and then display cuts the label.
class VxTeamStrategyIconColumnHeader : public WIDGET
{
public:
	static std::shared_ptr<VxTeamStrategyIconColumnHeader>
	make(const std::string &label, const VxTeamStrategyColumnImageRef &imageRef, bool disabled)
	{
		auto header = std::make_shared<VxTeamStrategyIconColumnHeader>();
		header->labelText.setText(VxString::fromUtf8(label), font_regular);
		header->imageRef = imageRef;
		header->disabled = disabled;
		return header;
	}
	std::string getTip() override { return tip; }
	void setTip(std::string text) override { tip = std::move(text); }
	int32_t idealWidth() override { return 18; }
	// The 28 pixels are 4 below the icon, 16 for the icon, 4 between icon and label and 4 above
	// the label. The same figures return in display as h - 20, h - 24 and h - 28, so they have to
	// change together.
	int32_t idealHeight() override { return labelText.width() + 28; }
	void display(int xOffset, int yOffset) override
	{
		const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
		drawIcon(imageRef.getImageTexture(), x0 + (w - 16) / 2, y0 + h - 20,
		         disabled ? pal_RGBA(200, 200, 200, 100) : ICON_COLOUR);
		const PIELIGHT colour = disabled ? pal_Colours[39] : pal_Colours[18];
		// The text is turned by 270 degrees, so its line height is measured across the column and
		// the baseline is an x position.
		const float left = float(x0 + (w - labelText.lineSize()) / 2 - labelText.aboveBase());
		const int room = h - 28;
		if (labelText.width() <= room)
		{
			labelText.render(left, float(y0 + h - 24), colour, 270.f);
			return;
		}
		// Room is kept for the ellipsis and its gap. With h 120 a label of 100 exceeds the room of
		// 92; if the ellipsis is 10 wide, the cut is 120 - 10 - 30 = 80. The text then covers y0 +
		// 96 up to y0 + 16 and the ellipsis begins at y0 + 14. The max keeps a very low header
		// from giving a negative length.
		const int cut = std::max(h - iV_EllipsisPixelWidth(font_regular) - 30, 0);
		labelText.render(left, float(y0 + h - 24), colour, 270.f, cut);
		iV_PaintEllipsis(font_regular, colour, left, float(y0 + h - 24 - cut - 2), 270.f);
	}

private:
	VxText labelText;
	VxTeamStrategyColumnImageRef imageRef;
	std::string tip;
	bool disabled = false;
};

class PlayerNameLabel : public W_LABEL
{
public:
	static std::shared_ptr<PlayerNameLabel> make(uint32_t player)
	{
		auto label = std::make_shared<PlayerNameLabel>();
		label->player = player;
		label->fontID = player == selectedPlayer ? font_regular_bold : font_regular;
		label->fontColour = pal_Colours[60];
		label->setString(VxString::fromUtf8(nameOf(player)));
		label->setGeometry(0, 0, label->getMaxLineWidth(), label->requiredHeight());
		label->setTransparentToMouse(true);
		// Needed because the name column is capped at 120 pixels, whatever the length of the name.
		label->setCanTruncate(true);
		return label;
	}
	void run(W_CONTEXT *psContext) override
	{
		W_LABEL::run(psContext);
		setString(VxString::fromUtf8(nameOf(player))); // a changed or revealed name shows at once
	}

private:
	static std::string nameOf(uint32_t player)
	{
		const char *name = getPlayerName(player);
		// Building a std::string from a null pointer is undefined, so a missing name becomes an
		// empty one.
		return name ? name : "";
	}
	uint32_t player = 0;
};

// The table of plans with one row per player. make builds it completely: row 0 is the local
// player, teammates follow, and a label is added when there are none. Table and label are placed
// by layout callbacks that geometryChanged triggers. Most members are public because the cells and
// the entry points at the end of the file reach into them.
class TeamStrategyView : public W_FORM
{
public:
	static std::shared_ptr<TeamStrategyView> make(bool includePlayersWithPlans);
	void display(int xOffset, int yOffset) override
	{
		// The default colour has alpha 0, so nothing is filled until a background is set.
		if (backgroundColor.a != 0)
		{
			const int x0 = xOffset + x(), y0 = yOffset + y();
			pie_FillRectColour(float(x0), float(y0), float(x0 + width()), float(y0 + height()), backgroundColor);
		}
	}
	void geometryChanged() override
	{
		// The label goes first: its callback renews the text and with it the required height,
		// which the table's callback then subtracts from the view's height. In the reverse order
		// the table would be sized for the old text.
		if (noTeamLabel)
		{
			noTeamLabel->callCalcLayout();
		}
		if (table)
		{
			table->callCalcLayout();
		}
	}
	int32_t idealWidth() override
	{
		ASSERT_OR_RETURN(0, table != nullptr, "Table is null");
		size_t sum = 0;
		// Uses the same clamped widths as getMaxTableColumnDataWidths, so a very long player name
		// does not widen the view; the table then turns the sum into its own total width.
		for (size_t w : getMaxTableColumnDataWidths())
		{
			sum += w;
		}
		return int32_t(table->getTableWidthNeededForTotalColumnWidth(table->getNumColumns(), sum));
	}
	int32_t idealHeight() override
	{
		return (table ? table->idealHeight() : 0) + (noTeamLabel ? noTeamLabel->requiredHeight() : 0);
	}
	void setUpdatingPlayers(bool updating)
	{
		// Calls that change nothing stop here, so setting true repeatedly does not send the plan
		// each time.
		if (updating == updatingPlayers)
		{
			return;
		}
		updatingPlayers = updating;
		if (updating)
		{
			// Sent once, on the change from false to true; switching off sends nothing.
			sendStrategyPlanUpdate(selectedPlayer);
		}
		// Starts at 1 because make adds the local player's row first, and that row stays as it is.
		// Teammates' rows are enabled only while updating.
		for (size_t row = 1; row < table->numRows(); ++row)
		{
			table->setRowDisabled(row, !updating);
		}
	}
	// Runs at creation and again from the label's layout callback, since the wording depends on
	// gameTime. The origin set here is provisional; the callback moves the label to the bottom of
	// the view straight afterwards.
	void updateNoTeamLabelContents()
	{
		std::string text = _("No teammates.");
		if (gameTime < 101) // the game has not really started
		{
			text += "\n";
			text += _("Waiting for other teams to finish planning.");
		}
		noTeamLabel->setFormattedString(VxString::fromUtf8(text), 0xFFFF, font_regular);
		noTeamLabel->setGeometry(0, 0, noTeamLabel->getMaxLineWidth(), noTeamLabel->requiredHeight());
	}
	// Gives each column the larger of its content and its header's width, then caps the name
	// column at 120. A content of 30 under a header of 40 gives 40; a name of 150 gives 120.
	std::vector<size_t> getMaxTableColumnDataWidths()
	{
		ASSERT(minimumColumnWidths.size() == table->getNumColumns(),
		       "Number of minimum column widths does not match number of columns!");
		std::vector<size_t> widths;
		for (size_t i = 0; i < table->getNumColumns(); ++i)
		{
			// Negative widths are raised to 0 before the cast, which would otherwise turn them
			// into huge unsigned values.
			size_t w = size_t(std::max(table->getColumnMaxContentIdealWidth(i), 0));
			if (i < minimumColumnWidths.size())
			{
				w = std::max(w, minimumColumnWidths[i]);
			}
			if (i == nameColumnIndex && w >= 120)
			{
				w = 120;
			}
			widths.push_back(w);
		}
		return widths;
	}

	std::shared_ptr<ScrollableTableWidget> table;
	// Has to exist before headers and cells are made, as they take their reference to it while
	// being built.
	std::shared_ptr<VxTeamStrategyColumnImagesManager> imagesManager;
	std::shared_ptr<W_LABEL> noTeamLabel;
	// Column 0 holds the player names, although its header carries the "Weapons:" label.
	size_t nameColumnIndex = 0;
	bool updatingPlayers = false;
	PIELIGHT backgroundColor = pal_RGBA(0, 0, 0, 0);
	// One entry per column in column order, measured from the headers in make.
	std::vector<size_t> minimumColumnWidths;

private:
	std::shared_ptr<TableRow> newPlayerStrategyRow(uint32_t player, const std::set<uint32_t> &disabledUnitTypes);
};

std::shared_ptr<WIDGET> labelHeader(const char *text)
{
	auto label = std::make_shared<W_LABEL>();
	label->setString(text);
	// Aligned to the bottom right, so the word stands at the foot of the tall header row, next to
	// the icons it introduces.
	label->setTextAlignment(WLAB_ALIGNRIGHT | WLAB_ALIGNBOTTOM);
	label->setGeometry(0, 0, label->getMaxLineWidth(), label->requiredHeight());
	return Margin{0, 2, 4, 20}.wrap(label);
}

// The common part of making either kind of cell. Callers set exactly one of the two optionals,
// which decides the image the cell shows.
template <class Cell>
std::shared_ptr<Cell> makeCell(uint32_t player, const std::shared_ptr<WIDGET> &view,
                               std::optional<WEAPON_SUBCLASS> weaponSubclass,
                               std::optional<VxStrategyPlanningUnitTypes> unitType)
{
	auto button = std::make_shared<Cell>();
	button->player = player;
	// Held weakly, as the lock in viewIsUpdatingPlayers shows: the view owns the table and its
	// cells, and a strong pointer back would keep them all alive in a circle.
	button->view = view;
	if (auto owner = std::dynamic_pointer_cast<TeamStrategyView>(view))
	{
		button->imagesManager = owner->imagesManager;
	}
	button->imageRef = {weaponSubclass, unitType, button->imagesManager};
	// Lets the button take the secondary key, which released uses to step a plan backwards.
	button->style |= WBUT_ACCEPT_SECONDARY;
	return button;
}

// Builds the cells in the order of the columns in make: name, weapons, a blank, unit types. A cell
// added here needs a column there, and the reverse.
std::shared_ptr<TableRow> TeamStrategyView::newPlayerStrategyRow(uint32_t player,
                                                                 const std::set<uint32_t> &disabledUnitTypes)
{
	// shared_from_this requires the view to be owned by a shared_ptr already, so rows can't be
	// built from a constructor; make creates the view first.
	const auto self = std::static_pointer_cast<TeamStrategyView>(shared_from_this());
	std::vector<std::shared_ptr<WIDGET>> cells;
	const int32_t m = player == selectedPlayer ? 10 : 3;
	auto name = Margin{m, 0, m, 0}.wrap(PlayerNameLabel::make(player));
	int rowHeight = name->idealHeight();
	cells.push_back(name);
	for (uint32_t subclass = 0; subclass < STRATEGY_WEAPON_CELLS; ++subclass)
	{
		auto button = VxTeamStrategyWeaponButton::make(player, WEAPON_SUBCLASS(subclass), self);
		button->setGeometry(0, 0, button->idealWidth(), button->idealHeight());
		rowHeight = std::max(rowHeight, button->height());
		cells.push_back(button);
	}
	// An empty cell under the "Units:" header keeps the unit cells below their own icons.
	cells.push_back(std::make_shared<W_LABEL>());
	for (uint32_t type = 0; type < STRATEGY_UNIT_TYPE_CELLS; ++type)
	{
		auto button = VxTeamStrategyUnitTypeButton::make(player, VxStrategyPlanningUnitTypes(type), self);
		button->setGeometry(0, 0, button->idealWidth(), button->idealHeight());
		// The same set greys the headers, so a unit kind ruled out by the game's flags is disabled
		// in every row.
		if (disabledUnitTypes.count(type))
		{
			button->setState(WBUT_DISABLED);
		}
		rowHeight = std::max(rowHeight, button->height());
		cells.push_back(button);
	}
	auto row = TableRow::make(cells, rowHeight);
	row->setDisabledColor(pal_Colours[62]);
	if (player == selectedPlayer)
	{
		row->setDrawBorder(pal_RGBA(27, 42, 250, 200));
		row->setHighlightsOnMouseOver(true);
	}
	else
	{
		// Matches updatingPlayers, which starts as false; setUpdatingPlayers lifts it later.
		row->setDisabled(true);
	}
	return row;
}

std::shared_ptr<TeamStrategyView> TeamStrategyView::make(bool includePlayersWithPlans)
{
	// The test for two humans on a team passes false whatever the caller asked, so players with
	// plans can add rows but never bring the view into being: one human and one planning AI per
	// team still give null. The range test must precede the array access.
	if (!teamStrategyTeamsHaveMultipleHumans(false) || selectedPlayer >= MAX_PLAYERS ||
	    NetPlay.players[selectedPlayer].isSpectator)
	{
		return nullptr;
	}
	const uint32_t team = strategyTeam(selectedPlayer);
	std::vector<uint32_t> teammates;
	for (uint32_t i = 0; i < playerRange(); ++i)
	{
		// Can find nobody even though the test above passed, because the two humans may be on
		// another team. The view is then made with the local row and the label.
		if (i != selectedPlayer && strategyTeam(i) == team && counted(i, includePlayersWithPlans))
		{
			teammates.push_back(i);
		}
	}
	auto view = std::make_shared<TeamStrategyView>();
	view->imagesManager = std::make_shared<VxTeamStrategyColumnImagesManager>();

	// N_ only marks the words for translation; the lookup with _() happens where a header is made,
	// so the static array does not fix a language. Both arrays follow the order of the unit type
	// enum.
	static const char *const unitHeaders[STRATEGY_UNIT_TYPE_CELLS] = {N_("Tanks"), N_("VTOL"), N_("Cyborgs")};
	static const uint32_t unitLimitBits[STRATEGY_UNIT_TYPE_CELLS] = {MPFLAGS_NO_TANKS, MPFLAGS_NO_VTOLS,
	                                                                 MPFLAGS_NO_CYBORGS};

	std::vector<TableColumn> columns;
	std::set<uint32_t> disabledUnitTypes;
	int headerHeight = 0;
	// Captures locals by reference and is called only inside make. Headers are measured at once,
	// because minimum widths and header height are worked out from them below.
	const auto addIconHeader = [&](const std::string &label, const std::string &tip,
	                               std::optional<WEAPON_SUBCLASS> weaponSubclass,
	                               std::optional<VxStrategyPlanningUnitTypes> unitType, bool disabled)
	{
		auto header = VxTeamStrategyIconColumnHeader::make(
		    label, VxTeamStrategyColumnImageRef{weaponSubclass, unitType, view->imagesManager}, disabled);
		header->setTip(tip);
		header->setGeometry(0, 0, header->idealWidth(), header->idealHeight());
		columns.push_back({header, TCOL_FIXED});
	};
	columns.push_back({labelHeader(_("Weapons:")), TCOL_FIXED});
	for (uint32_t subclass = 0; subclass < STRATEGY_WEAPON_CELLS; ++subclass)
	{
		const auto weaponSubclass = WEAPON_SUBCLASS(subclass);
		addIconHeader(getWeaponSubClassDisplayName(weaponSubclass, true),
		              getWeaponSubClassDisplayName(weaponSubclass, false), weaponSubclass, std::nullopt, false);
	}
	columns.push_back({labelHeader(_("Units:")), TCOL_FIXED});
	for (uint32_t type = 0; type < STRATEGY_UNIT_TYPE_CELLS; ++type)
	{
		const bool disabled = (ingame.flags & unitLimitBits[type]) != 0;
		if (disabled)
		{
			disabledUnitTypes.insert(type);
		}
		addIconHeader(_(unitHeaders[type]), _(unitHeaders[type]), std::nullopt, VxStrategyPlanningUnitTypes(type),
		              disabled);
	}
	for (const TableColumn &column : columns)
	{
		view->minimumColumnWidths.push_back(size_t(std::max(column.columnWidget->idealWidth(), 0)));
		headerHeight = std::max(headerHeight, column.columnWidget->idealHeight());
	}
	// Limits the height that long labels may claim; a label that needs more is cut by its header,
	// and the tip still gives a name.
	headerHeight = std::min(headerHeight, 120);

	view->table = ScrollableTableWidget::make(columns, headerHeight);
	view->table->setColumnPadding({2, 0});
	view->attach(view->table);
	view->table->setBackgroundColor(pal_RGBA(0, 0, 0, 0));
	view->table->setMinimumColumnWidths(view->minimumColumnWidths);
	view->table->setDrawColumnLines(true);
	// The local player has to be added first: setUpdatingPlayers takes row 0 to be this one.
	view->table->addRow(view->newPlayerStrategyRow(selectedPlayer, disabledUnitTypes));
	for (uint32_t teammate : teammates)
	{
		view->table->addRow(view->newPlayerStrategyRow(teammate, disabledUnitTypes));
	}
	if (teammates.empty())
	{
		view->noTeamLabel = std::make_shared<W_LABEL>();
		view->noTeamLabel->setTextAlignment(WLAB_ALIGNLEFT);
		view->noTeamLabel->fontID = font_regular;
		view->noTeamLabel->fontColour = pal_Colours[17];
		view->updateNoTeamLabelContents();
		view->attach(view->noTeamLabel);
		// The callback is stored in a child of the view, so capturing the view strongly would form
		// a cycle and neither would be freed.
		std::weak_ptr<TeamStrategyView> weakView = view;
		view->noTeamLabel->setCalcLayout(
		    [weakView](WIDGET *psWidget)
		    {
			    auto psParent = weakView.lock();
			    ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
			    // Must come before the height is read, since losing or gaining the second line
			    // changes it.
			    psParent->updateNoTeamLabelContents();
			    auto *label = static_cast<W_LABEL *>(psWidget);
			    const int h = label->requiredHeight();
			    // Puts the label at the bottom and the table's callback leaves exactly that strip
			    // free. In a view 300 high with a label of 30, the label starts at 270 and the
			    // table is 270 high.
			    psWidget->setGeometry(0, psParent->height() - h, label->getMaxLineWidth(), h);
		    });
	}
	std::weak_ptr<TeamStrategyView> weakView = view;
	view->table->setCalcLayout(
	    [weakView](WIDGET *psWidget)
	    {
		    auto psParent = weakView.lock();
		    ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
		    // Without a label the table takes the full height.
		    const int labelHeight = psParent->noTeamLabel ? psParent->noTeamLabel->requiredHeight() : 0;
		    psWidget->setGeometry(0, 0, psParent->width(), psParent->height() - labelHeight);
	    });
	return view;
}
} // namespace

// MARK: - Cells

bool VxTeamStrategyButton::viewIsUpdatingPlayers() const
{
	// A view that is gone, or a widget of another type, counts as not updating.
	auto owner = std::dynamic_pointer_cast<TeamStrategyView>(view.lock());
	return owner && owner->updatingPlayers;
}

std::shared_ptr<VxTeamStrategyWeaponButton> VxTeamStrategyWeaponButton::make(uint32_t player, WEAPON_SUBCLASS subclass,
                                                                             const std::shared_ptr<WIDGET> &view)
{
	auto button = makeCell<VxTeamStrategyWeaponButton>(player, view, subclass, std::nullopt);
	button->subclass = subclass;
	return button;
}

StrategyPlan VxTeamStrategyWeaponButton::currentPlanValue() const
{
	// The index is clamped, so a subclass beyond the planned ones reads the last cell and not
	// memory past the array.
	return playerStrategyPlan(player).weaponPlans[std::min<size_t>(size_t(subclass), STRATEGY_WEAPON_CELLS - 1)];
}

bool VxTeamStrategyWeaponButton::nextPlanValue()
{
	// The false in StrategyCell selects the weapon plans and true the unit type plans; the next
	// argument is the direction, true for forwards.
	return cyclePlanValue(player, StrategyCell{false, uint32_t(subclass)}, true, viewIsUpdatingPlayers());
}

bool VxTeamStrategyWeaponButton::previousPlanValue()
{
	return cyclePlanValue(player, StrategyCell{false, uint32_t(subclass)}, false, viewIsUpdatingPlayers());
}

std::shared_ptr<VxTeamStrategyUnitTypeButton>
VxTeamStrategyUnitTypeButton::make(uint32_t player, VxStrategyPlanningUnitTypes unitType,
                                   const std::shared_ptr<WIDGET> &view)
{
	auto button = makeCell<VxTeamStrategyUnitTypeButton>(player, view, std::nullopt, unitType);
	button->unitType = unitType;
	return button;
}

StrategyPlan VxTeamStrategyUnitTypeButton::currentPlanValue() const
{
	// Clamped in the same way as the weapon cell, here to the last unit type.
	return playerStrategyPlan(player).unitTypePlans[std::min<size_t>(size_t(unitType), STRATEGY_UNIT_TYPE_CELLS - 1)];
}

bool VxTeamStrategyUnitTypeButton::nextPlanValue()
{
	return cyclePlanValue(player, StrategyCell{true, uint32_t(unitType)}, true, viewIsUpdatingPlayers());
}

bool VxTeamStrategyUnitTypeButton::previousPlanValue()
{
	return cyclePlanValue(player, StrategyCell{true, uint32_t(unitType)}, false, viewIsUpdatingPlayers());
}

void VxTeamStrategyButton::released(W_CONTEXT *psContext, WIDGET_KEY key)
{
	// Read before the base class handles the release, which may clear the pressed bit. Without the
	// bit the press did not begin on this cell or has been dropped, and the plan stays as it is.
	const bool wasDown = (state & WBUT_PRESSED) != 0;
	W_BUTTON::released(psContext, key);
	if (!wasDown)
	{
		return;
	}
	if (key == WKEY_SECONDARY)
	{
		previousPlanValue();
	}
	else if (key == WKEY_PRIMARY)
	{
		nextPlanValue();
	}
}

// Holding the primary key steps backwards, as a secondary click does. The result tells whether the
// plan changed hands to previousPlanValue with success; for other keys nothing is tried.
bool VxTeamStrategyButton::clickHeld(W_CONTEXT *, WIDGET_KEY key)
{
	return key == WKEY_PRIMARY && previousPlanValue();
}

void VxTeamStrategyButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
	if ((state & WBUT_HOVER) != 0 && (state & WBUT_DISABLED) == 0)
	{
		pie_FillRectColour(float(x0), float(y0), float(x0 + w), float(y0 + h), pal_RGBA(0, 0, 255, 50));
	}
	// The hover tint is already drawn at this point, so icon and symbol lie on top of it.
	const int ix = x0 + (w - 16) / 2, iy = y0 + (h - 16) / 2;
	switch (currentPlanValue())
	{
	case StrategyPlan::Planned:
		drawIcon(imageRef.getImageTexture(), ix, iy, ICON_COLOUR);
		break;
	case StrategyPlan::Focus:
	{
		drawIcon(imageRef.getImageTexture(), ix, iy, ICON_COLOUR);
		const PIELIGHT outline = pal_RGBA(252, 132, 3, 200);
		// One pixel outside the 16 pixel icon on each side, so the frame marks a focus without
		// covering the image.
		pie_DrawBoxOutline(ix - 1, iy - 1, ix + 17, iy + 17, outline, outline);
		break;
	}
	case StrategyPlan::Never:
		imagesManager->renderNeverSymbol(x0, y0, w, h);
		break;
	// A value without a case of its own leaves the cell blank.
	default:
		break;
	}
}

// MARK: - Entry points

bool teamStrategyTeamsHaveMultipleHumans(bool includePlayersWithPlans)
{
	std::set<uint32_t> teams;
	for (uint32_t i = 0; i < playerRange(); ++i)
	{
		// insert reports false in second when the team is already in the set, which means an
		// earlier counted player shares it. Teams 0, 1, 0 return true at the third player; 0, 1, 2
		// run through and return false.
		if (counted(i, includePlayersWithPlans) && !teams.insert(strategyTeam(i)).second)
		{
			return true;
		}
	}
	return false;
}

std::shared_ptr<WIDGET> createTeamStrategyView(bool includePlayersWithPlans)
{
	// The result is null whenever make declines, so callers have to test it before attaching it.
	return TeamStrategyView::make(includePlayersWithPlans);
}

bool teamStrategyViewSetUpdatingPlayers(const std::shared_ptr<WIDGET> &widget, bool updating)
{
	// The view's type is local to this file, so callers hold a plain WIDGET and the cast recovers
	// it. A null pointer or a foreign widget fails the cast and gives false with nothing changed.
	auto view = std::dynamic_pointer_cast<TeamStrategyView>(widget);
	if (!view)
	{
		return false;
	}
	view->setUpdatingPlayers(updating);
	return true;
}

bool teamStrategyViewSetBackgroundColor(const std::shared_ptr<WIDGET> &widget, PIELIGHT colour)
{
	auto view = std::dynamic_pointer_cast<TeamStrategyView>(widget);
	if (!view)
	{
		return false;
	}
	// Takes effect at the next display; a colour with alpha 0 turns the fill off again.
	view->backgroundColor = colour;
	return true;
}
