// The in-game widget screen, the interface mode, the interface-wide widget ids and the interface image sheet.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/fwd.hpp>

#include "lib/widget/listwidget.h"

class W_SCREEN;
struct IMAGEFILE;

enum INTMODE
{
	INT_NORMAL = 0,
	INT_EDIT = 3,
	INT_OBJECT = 4,
	INT_STATS = 5,
	INT_COMMANDERS = 6,
	INT_DESIGN = 7,
	INT_INTELLIGENCE = 8,
	INT_ORDER = 9,
	INT_OPTIONS = 10,
	INT_TRANSPORTER = 11,
	INT_MISSION_RESULT = 12,
	INT_MULTIMENU = 13,
	INT_HOST_QUIT = 15,
};

// Results of the per-frame run of the interface.
enum INT_RETVAL
{
	INT_NONE = 0,      // the interface did not use the input
	INT_INTERCEPT = 1, // the interface used the mouse this frame
	INT_QUIT = 2,      // leave the game
};

// Widget ids shared by the whole interface screen.
enum : uint32_t
{
	IDINT_RETICULE_FORM = 1,
	IDINT_OPTIONS_BUTTON = 2,
	IDINT_RET_BUILD = 3,
	IDINT_RET_MANUFACTURE = 4,
	IDINT_RET_RESEARCH = 5,
	IDINT_RET_INTELLIGENCE = 6,
	IDINT_RET_DESIGN = 7,
	IDINT_RET_CLOSE = 8,
	IDINT_RET_COMMANDERS = 9,
	IDINT_POWER_BAR = 102,
	IDINT_OBJECT_FORM = 3000,
	IDINT_OBJECT_LIST = 3500,
	IDINT_GROUPS_FORM = 3502,
	IDINT_OBSOLETE_BUTTON = 4406,
	IDINT_ORDER_FORM = 8000,
	IDINT_ORDER_CLOSE = 8001,
	IDINT_TRANSPORTER_LAUNCH = 9010,
	IDINT_OPTIONS_QUIT = 10504,
	IDINT_HOST_QUIT_BUTTON = 10515,
	IDINT_MISSION_SAVE = 11006,
	IDINT_MISSION_QUIT = 11007,
	IDINT_TRANSPORTER_TIMER = 11012,
	IDINT_STATS_FORM = 14000,
	IDINT_STATS_CLOSE = 14003,
	IDINT_STATS_LIST = 14004,
	IDINT_STATS_BUTTON_FIRST = 14100,
	IDINT_STATS_BUTTON_LAST = 14999,
	IDINT_PROXIMITY_FIRST = 120000,
	IDINT_PROXIMITY_LAST = 129999,
};

// Null until the in-game interface is set up.
extern std::shared_ptr<W_SCREEN> psWScreen;
extern INTMODE intMode;
// The interface image sheet; null until loaded.
extern IMAGEFILE *IntImages;

// Loads the interface image sheet from the level's resources; without it the game cannot go on (said on the fatal
// part).
bool imageInitBitmaps();

// Sizes of an interface image; 0 while no sheet is loaded.
unsigned intImageWidth(uint16_t id);
unsigned intImageHeight(uint16_t id);

enum FrameStyle
{
	FRAME_NORMAL = 0,      // a solid background with the border images
	FRAME_TRANSPARENT = 1, // the border images only (the radar)
};
// A window frame over (x, y, width x height) in screen pixels drawn with the given matrix.
void drawWindowFrame(FrameStyle style, int x, int y, int width, int height, const glm::mat4 &matrix);

// The interface's paged list of buttons: its tab row shows the interface's tab pictures (with arrows once the tabs
// no longer fit), so every page of a long list can be seen and reached.
class IntListTabWidget : public ListTabWidget
{
public:
	explicit IntListTabWidget(TabAlignment alignment) : tabAlignment(alignment) {}
	static std::shared_ptr<IntListTabWidget> make(TabAlignment alignment);
	void initialize() override;

private:
	TabAlignment tabAlignment;
};
