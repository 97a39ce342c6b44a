// The design screen's stats forms: bars of the body, propulsion and turret in the design with their scales, the
// comparison with the component or design under the pointer, and the screen's per-frame run.
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "src/droid/projectile.h"
#include "src/hci/design.h"
#include "src/hci/designwidgets.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/hci/objects_stats.h"
#include "src/map/mapgrid.h"
#include "src/objects/unitstats.h"
#include "src/scene/animation.h"
#include "src/stats/stats.h"
#include "src/stats/upgrades.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr uint16_t IMAGE_DES_STATSCURR = 75;
constexpr uint16_t IMAGE_DES_STATSCOMP = 88;
constexpr uint16_t IMAGE_DES_POWERBACK_LEFT = 247;
constexpr uint16_t IMAGE_DES_POWERBACK_RIGHT = 248;
// Terrain types handed to designSpeedWithPropulsion. The air form has a single speed bar and uses
// the road value for it.
constexpr uint32_t TERRAIN_ROAD = 6, TERRAIN_OFFROAD = 1;

// The format must take a precision and then a value, as in "%.*f": precision 2 and 1.5 give
// "1.50". Text beyond 63 characters is cut.
std::string formatted(const char *format, int precision, double value)
{
	char text[64];
	snprintf(text, sizeof(text), format, precision, value);
	return text;
}

// The name forms show for a component: none for the empty kinds.
std::string displayName(const COMPONENT_STATS *stats)
{
	if (stats == nullptr || stats->id.find("ZNULL") != std::string::npos || stats->name.empty())
		return {};
	return _(stats->name.c_str());
}

// Bars hold 16-bit values in raw units; the division for display happens when the bar is drawn.
void setValue(uint32_t id, uint32_t value)
{
	widgSetBarGraphValue(psWScreen, id, uint16_t(value));
}

// Zero doubles as "no comparison": DesignStatsBar draws no marker for it, so clearing a bar means
// setting 0 here.
void setMinor(uint32_t id, uint32_t value)
{
	widgSetBarGraphMinorValue(psWScreen, id, uint16_t(value));
}

void setFormStats(uint32_t formId, COMPONENT_STATS *stats)
{
	// The form may not be standing, in which case nothing is changed. Its user data points at the
	// stats record itself and is not a copy.
	if (WIDGET *form = widgGetFromID(psWScreen, formId))
	{
		form->setTip(displayName(stats));
		form->userData = stats;
	}
}

// One bar and the picture label beside it, which share the image's tip. The range is in raw units,
// while denominator and precision only shape the printed number: a speed of 192 with 128 and 2
// reads 1.50.
struct BarRow
{
	uint32_t id, labelId;
	uint16_t image;
	const char *tip;
	uint32_t range;
	int denominator, precision;
	bool lessIsBetter;
};

// Adds the rows of bars with their labels; false when a label could not be added.
bool addRows(uint32_t formId, const std::vector<BarRow> &rows, int labelHeight)
{
	// Rows stand 20 apart, so four of them start at 7, 27, 47 and 67, and the last bar ends at 78
	// within a form 85 high.
	int y = 7;
	for (const BarRow &row : rows)
	{
		addDesignStatsBar(formId, row.id, 154, y, 140, 11, row.range, row.tip, row.denominator, row.precision,
		                  row.lessIsBetter, false);
		addDesignImageLabel(formId, row.labelId, 126, y - 3, labelHeight, row.image, row.tip);
		// addDesignImageLabel returns nothing, so success is found out by looking the label up.
		// The rows after a failed one are not added.
		if (widgGetFromID(psWScreen, row.labelId) == nullptr)
			return false;
		y += 20;
	}
	return true;
}

// Maps a turret's type to the form that shows it. Other types are reported and treated as a
// sensor.
int systemFormKind(const COMPONENT_STATS *stats)
{
	switch (stats->compType)
	{
	case COMP_SENSOR:
		return IDES_SENSOR;
	case COMP_ECM:
		return IDES_ECM;
	case COMP_CONSTRUCT:
		return IDES_CONSTRUCT;
	case COMP_REPAIRUNIT:
		return IDES_REPAIR;
	case COMP_WEAPON:
		return IDES_WEAPON;
	case COMP_BRAIN:
		return IDES_COMMAND;
	default:
		ASSERT(false, "Bad choice");
		return IDES_SENSOR;
	}
}

void clearBodyComparison()
{
	for (uint32_t id : {IDDES_BODYARMOUR_K, IDDES_BODYARMOUR_H, IDDES_BODYPOWER, IDDES_BODYWEIGHT})
		setMinor(id, 0);
}

void clearPropulsionComparison()
{
	// The air and ground forms have different speed bars, so the ids are chosen by the form's
	// mode. The weight bar is in both.
	if (designPropulsionMode == IDES_AIR)
		setMinor(IDDES_PROPAIR, 0);
	else
		for (uint32_t id : {IDDES_PROPROAD, IDDES_PROPCOUNTRY, IDDES_PROPWATER})
			setMinor(id, 0);
	setMinor(IDDES_PROPWEIGHT, 0);
}

// The standing form decides which bars are written, not the propulsion passed in. A null
// propulsion gives speed 0 throughout, which clears the markers when minor is set; without a form
// nothing is written.
void setPropulsionSpeeds(const PROPULSION_STATS *propulsion, bool minor)
{
	auto set = [minor](uint32_t id, uint32_t value) { minor ? setMinor(id, value) : setValue(id, value); };
	auto speed = [propulsion](uint32_t terrain)
	{ return propulsion != nullptr ? designSpeedWithPropulsion(terrain, *propulsion) : 0u; };
	if (designPropulsionMode == IDES_AIR)
	{
		set(IDDES_PROPAIR, speed(TERRAIN_ROAD));
	}
	else if (designPropulsionMode == IDES_GROUND)
	{
		set(IDDES_PROPROAD, speed(TERRAIN_ROAD));
		set(IDDES_PROPCOUNTRY, speed(TERRAIN_OFFROAD));
		set(IDDES_PROPWATER, speed(TER_WATER));
	}
}

// The stats of a design's part of the kind a system form shows; null, reported, when its index is outside its table.
const COMPONENT_STATS *templatePartOfKind(const DROID_TEMPLATE &design, int kind)
{
	size_t compIndex = 0;
	switch (kind)
	{
	case IDES_WEAPON:
		// Only the first weapon of a design is compared, whatever the number of its turrets.
		compIndex = design.asWeaps[0];
		ASSERT_OR_RETURN(nullptr, compIndex < asWeaponStats.size(),
		                 "Invalid range referenced for numWeaponStats, %d > %zu", int(compIndex), asWeaponStats.size());
		return &asWeaponStats[compIndex];
	case IDES_SENSOR:
		compIndex = design.asParts[COMP_SENSOR];
		ASSERT_OR_RETURN(nullptr, compIndex < asSensorStats.size(),
		                 "Invalid range referenced for numSensorStats, %d > %zu", int(compIndex), asSensorStats.size());
		return &asSensorStats[compIndex];
	case IDES_ECM:
		compIndex = design.asParts[COMP_ECM];
		ASSERT_OR_RETURN(nullptr, compIndex < asECMStats.size(), "Invalid range referenced for numECMStats, %d > %zu",
		                 int(compIndex), asECMStats.size());
		return &asECMStats[compIndex];
	case IDES_CONSTRUCT:
		compIndex = design.asParts[COMP_CONSTRUCT];
		ASSERT_OR_RETURN(nullptr, compIndex < asConstructStats.size(),
		                 "Invalid range referenced for numConstructStats, %d > %zu", int(compIndex),
		                 asConstructStats.size());
		return &asConstructStats[compIndex];
	case IDES_REPAIR:
		compIndex = design.asParts[COMP_REPAIRUNIT];
		ASSERT_OR_RETURN(nullptr, compIndex < asRepairStats.size(),
		                 "Invalid range referenced for numRepairStats, %d > %zu", int(compIndex), asRepairStats.size());
		return &asRepairStats[compIndex];
	default:
		// Command turrets end here too, since they have no bars to compare.
		return nullptr;
	}
}

// The values of a turret of one kind; false, with nothing set, when its stats are of another kind.
bool intSetSensorStats(const COMPONENT_STATS *psStats)
{
	// The cast below reads the record as SENSOR_STATS, so another kind has to leave first. The
	// false result also tells intSetSystemStats to leave the weight bar alone; the setters for the
	// other kinds follow the same pattern.
	ASSERT_OR_RETURN(false, psStats->hasType(STAT_SENSOR), "stats have wrong type");
	setValue(IDDES_SENSORRANGE, sensorRange(static_cast<const SENSOR_STATS *>(psStats), selectedPlayer));
	return true;
}

bool intSetECMStats(const COMPONENT_STATS *psStats)
{
	ASSERT_OR_RETURN(false, psStats->hasType(STAT_ECM), "stats have wrong type");
	setValue(IDDES_ECMPOWER, ecmRange(static_cast<const ECM_STATS *>(psStats), selectedPlayer));
	return true;
}

bool intSetConstructStats(const COMPONENT_STATS *psStats)
{
	ASSERT_OR_RETURN(false, psStats->hasType(STAT_CONSTRUCT), "stats have wrong type");
	setValue(IDDES_CONSTPOINTS, constructorPoints(static_cast<const CONSTRUCT_STATS *>(psStats), selectedPlayer));
	return true;
}

bool intSetRepairStats(const COMPONENT_STATS *psStats)
{
	ASSERT_OR_RETURN(false, psStats->hasType(STAT_REPAIR), "stats have wrong type");
	setValue(IDDES_REPAIRPOINTS, repairPoints(static_cast<const REPAIR_STATS *>(psStats), selectedPlayer));
	return true;
}

bool intSetWeaponStats(const COMPONENT_STATS *psStats)
{
	ASSERT_OR_RETURN(false, psStats->hasType(STAT_WEAPON), "stats have wrong type");
	const auto *weapon = static_cast<const WEAPON_STATS *>(psStats);
	// Range and rate of fire are signed, and a negative one is shown as 0 instead of wrapping to a
	// huge unsigned number.
	setValue(IDDES_WEAPRANGE, uint32_t(std::max(0, proj_GetLongRange(*weapon, int(selectedPlayer)))));
	setValue(IDDES_WEAPROF, uint32_t(std::max(0, weaponROF(weapon, selectedPlayer))));
	setValue(IDDES_WEAPDAMAGE, weaponDamage(weapon, selectedPlayer));
	return true;
}

// The comparison values of a turret of the system form's kind (null clears them); stats of another kind are
// reported and used as they are.
void intSetSensorShadowStats(const COMPONENT_STATS *psStats)
{
	// intSetSystemShadowStats passes either a record of the matching type or null, so the check
	// guards against new callers.
	ASSERT(psStats == nullptr || psStats->hasType(STAT_SENSOR), "stats have wrong type");
	setMinor(IDDES_SENSORRANGE, psStats ? sensorRange(static_cast<const SENSOR_STATS *>(psStats), selectedPlayer) : 0);
}

void intSetECMShadowStats(const COMPONENT_STATS *psStats)
{
	ASSERT(psStats == nullptr || psStats->hasType(STAT_ECM), "stats have wrong type");
	setMinor(IDDES_ECMPOWER, psStats ? ecmRange(static_cast<const ECM_STATS *>(psStats), selectedPlayer) : 0);
}

void intSetConstructShadowStats(const COMPONENT_STATS *psStats)
{
	ASSERT(psStats == nullptr || psStats->hasType(STAT_CONSTRUCT), "stats have wrong type");
	setMinor(IDDES_CONSTPOINTS,
	         psStats ? constructorPoints(static_cast<const CONSTRUCT_STATS *>(psStats), selectedPlayer) : 0);
}

void intSetRepairShadowStats(const COMPONENT_STATS *psStats)
{
	ASSERT(psStats == nullptr || psStats->hasType(STAT_REPAIR), "stats have wrong type");
	setMinor(IDDES_REPAIRPOINTS,
	         psStats ? repairPoints(static_cast<const REPAIR_STATS *>(psStats), selectedPlayer) : 0);
}

void intSetWeaponShadowStats(const COMPONENT_STATS *psStats)
{
	ASSERT(psStats == nullptr || psStats->hasType(STAT_WEAPON), "stats have wrong type");
	// Casting a null pointer leaves it null, so testing weapon below is enough.
	const auto *weapon = static_cast<const WEAPON_STATS *>(psStats);
	setMinor(IDDES_WEAPRANGE, weapon ? uint32_t(std::max(0, proj_GetLongRange(*weapon, int(selectedPlayer)))) : 0);
	setMinor(IDDES_WEAPROF, weapon ? uint32_t(std::max(0, weaponROF(weapon, selectedPlayer))) : 0);
	setMinor(IDDES_WEAPDAMAGE, weapon ? weaponDamage(weapon, selectedPlayer) : 0);
}

// Compares a stored design under the pointer; false when its part is out of range.
bool runTemplateShadowStats(uint32_t id)
{
	// The id gives the position in designTemplateList: 53003 is entry 3. Entry 0 and the design
	// being edited are not compared.
	const size_t index = id - IDDES_TEMPLSTART;
	if (index == 0 || index >= designTemplateList.size() || designTemplateList[index] == nullptr ||
	    designTemplateList[index] == &currentDesign)
		return true;
	const DROID_TEMPLATE &design = *designTemplateList[index];
	// Body and propulsion are compared for every stored design; the turret only when both designs
	// are of the same droid type, since otherwise the system form has no matching bars.
	intSetBodyShadowStats(design.getBodyStats());
	intSetPropulsionShadowStats(design.getPropulsionStats());
	const DROID_TYPE type = templateDroidType(&design);
	if (type == templateDroidType(&currentDesign))
	{
		// Stays -1 for droid types without comparable turret bars, and the turret is then passed
		// over.
		int kind = -1;
		switch (type)
		{
		case DROID_WEAPON:
			kind = IDES_WEAPON;
			break;
		case DROID_SENSOR:
			kind = IDES_SENSOR;
			break;
		case DROID_ECM:
			kind = IDES_ECM;
			break;
		case DROID_CONSTRUCT:
			kind = IDES_CONSTRUCT;
			break;
		case DROID_REPAIR:
			kind = IDES_REPAIR;
			break;
		default:
			break;
		}
		if (kind >= 0)
		{
			const COMPONENT_STATS *part = templatePartOfKind(design, kind);
			if (part == nullptr)
				return false;
			intSetSystemShadowStats(part);
		}
	}
	// Taken from the stored design as a whole, unlike the what-if values for a single component,
	// which start from currentDesign.
	setMinor(IDDES_BODYPOINTS, calcTemplateBody(&design, uint8_t(selectedPlayer)));
	setMinor(IDDES_POWERBAR, calcPower(&design));
	return true;
}
} // namespace

DesignStatsBar::DesignStatsBar(const W_BARINIT *init)
    : W_BARGRAPH(init), valueText(std::make_unique<VxText>()), differenceText(std::make_unique<VxText>()),
      marker(std::make_unique<Animation<float>>(realTime))
{
	// The width of five digits is measured once and reserved for the number, so the bars of a form
	// start at the same x however long their values are.
	VxText probe;
	probe.setText(VxString::fromUtf8("00000"), font_regular);
	valueTextWidth = probe.width();
	// The marker starts at rest at 0, so the first comparison slides in from the left end of the
	// bar.
	marker->setInitialData(0.f).setFinalData(0.f).setEasing(EASE_IN).setDuration(200);
}

DesignStatsBar::~DesignStatsBar() = default;

void DesignStatsBar::display(int xOffset, int yOffset)
{
	const int y = yOffset + this->y() + margin;
	const int textX = xOffset + x() + margin;
	const int barX = textX + valueTextWidth;
	// A denominator below 1 is raised to 1, which keeps the divisions below from dividing by zero.
	const int den = std::max(denominator, 1);
	valueText->setText(VxString::fromUtf8(formatted("%.*f", precision, double(majorValue) / den)), font_regular);
	const int available = width() - valueTextWidth - 2 * margin;
	// majorSize is a percentage of the room left beside the number. With 96 pixels available, 50
	// gives 48, and anything above 100 is held at 96.
	const int length = std::min(int(majorSize) * available / 100, available);
	// The last copy is cut, so the bar ends exactly at its length.
	if (IntImages != nullptr && length > 0)
		iV_DrawImageTiledX(IntImages, IMAGE_DES_STATSCURR, barX, y, length, pie_ScreenOrthoMatrix());
	// Centres the text line on the height of the bar's image, then moves from the top of the line
	// to the position the text is rendered at.
	const int textY =
	    y - valueText->aboveBase() + (int(intImageHeight(IMAGE_DES_STATSCURR)) - valueText->lineSize()) / 2;
	valueText->render(float(textX), float(textY), pal_Colours[16]);
	if (minorValue == 0)
		return;
	// Restarted only when the target changes; restarting each frame would keep the marker from
	// arriving. It sets off from where it is now, so a target changed from 60 to 80 while it
	// stands at 30 moves it on from 30 without a jump.
	if (marker->getFinalData() != float(minorSize))
	{
		marker->setInitialData(marker->getCurrent()).setFinalData(float(minorSize)).start();
	}
	marker->update();
	// Uses the same percentage scale as the bar, so the marker can be read against the bar's end.
	const int position = std::min(int(float(available) * marker->getCurrent() / 100.f), available);
	drawInterfaceImage(IMAGE_DES_STATSCOMP, barX + position, y - 1);
	// Equal values keep the marker but show no difference.
	if (minorValue == majorValue)
		return;
	// Subtracted as doubles so that a loss comes out negative: 192 against 256 with denominator
	// 128 gives -0.50.
	const double difference = (double(minorValue) - double(majorValue)) / den;
	differenceText->setText(VxString::fromUtf8(formatted("%+.*f", precision, difference)), font_small);
	// For weights a smaller value is the gain, so the comparison is turned round and the colour
	// follows it.
	const bool improvement = lessIsBetter ? minorValue < majorValue : minorValue > majorValue;
	differenceText->renderOutlined(xOffset + x() + width() - (differenceText->width() + margin), textY - 1,
	                               pal_Colours[improvement ? 44 : 45], pal_RGBA(0, 0, 0, 192));
}

void DesignPowerBar::display(int xOffset, int yOffset)
{
	// The end caps are drawn first, so the number, bar and marker lie on top of them.
	drawInterfaceImage(IMAGE_DES_POWERBACK_LEFT, xOffset + x(), yOffset + y());
	drawInterfaceImage(IMAGE_DES_POWERBACK_RIGHT,
	                   xOffset + x() + width() - int(intImageWidth(IMAGE_DES_POWERBACK_RIGHT)), yOffset + y());
	DesignStatsBar::display(xOffset, yOffset);
}

WIDGET *addDesignStatsBar(uint32_t formId, uint32_t id, int x, int y, int width, int height, uint32_t range,
                          const char *tip, int denominator, int precision, bool lessIsBetter, bool powerBar)
{
	// The form has to be on the screen before its bars can be added.
	auto form = widgFormGetFromID(psWScreen->psForm, formId);
	if (!form)
		return nullptr;
	W_BARINIT init;
	init.formID = formId;
	init.id = id;
	init.x = int16_t(x);
	init.y = int16_t(y);
	init.width = uint16_t(width);
	init.height = uint16_t(height);
	init.iRange = uint16_t(range);
	init.denominator = denominator;
	init.precision = precision;
	// Tips arrive untranslated, marked with N_ where the rows are listed, and are translated here.
	init.pTip = _(tip);
	std::shared_ptr<DesignStatsBar> bar =
	    powerBar ? std::make_shared<DesignPowerBar>(&init) : std::make_shared<DesignStatsBar>(&init);
	bar->lessIsBetter = lessIsBetter;
	form->attach(bar);
	// The form owns the bar through attach; the returned pointer is only good while the form keeps
	// it.
	return bar.get();
}

void addDesignImageLabel(uint32_t formId, uint32_t id, int x, int y, int height, uint16_t image, const char *tip)
{
	W_LABINIT init;
	init.formID = formId;
	init.id = id;
	init.x = int16_t(x);
	init.y = int16_t(y);
	init.width = 20;
	init.height = uint16_t(height);
	init.tip = _(tip);
	init.displayFunction = intDisplayPlainImage;
	// The image number travels as user data to the display function, which is all that sets one
	// label's picture apart from another's.
	init.userData2 = image;
	widgAddLabel(psWScreen, &init);
}

// Builds the propulsion form anew on each call, even for the same kind, because the scales of its
// bars depend on the rest of the design.
void intSetPropulsionForm(PROPULSION_STATS *psStats)
{
	ASSERT_OR_RETURN(, psStats != nullptr, "Invalid propulsion stats pointer");
	const bool air = propulsionTravelsByAir(*psStats);
	if (designPropulsionMode != IDES_NOPROPULSION)
		widgDelete(psWScreen, IDDES_PROPFORM);
	// Set before the values are filled in, since setPropulsionSpeeds picks the air or ground bars
	// by it.
	designPropulsionMode = air ? IDES_AIR : IDES_GROUND;
	W_FORMINIT init;
	init.formID = IDDES_STATSFORM;
	init.id = IDDES_PROPFORM;
	init.style = WFORM_CLICKABLE | WFORM_NOCLICKMOVE;
	init.x = 6;
	init.y = 6;
	init.width = 300;
	init.height = 85;
	init.pTip = displayName(psStats);
	init.displayFunction = intDisplayComponentForm;
	if (!widgAddForm(psWScreen, &init))
		return;
	// The heaviest offered propulsion under the current body sets the scale; without a body the
	// weights, and so the range, are 0.
	uint32_t weightRange = 0;
	propulsionIterator()(
	    [&weightRange](COMPONENT_STATS &stats, size_t)
	    {
		    weightRange = std::max(weightRange, designPropulsionWeight(static_cast<PROPULSION_STATS &>(stats)));
		    return true;
	    });
	bool added;
	if (air)
	{
		added =
		    addRows(IDDES_PROPFORM,
		            {{IDDES_PROPAIR, 5208, 100, N_("Air Speed"), findMaxPropulsionSpeed(TERRAIN_ROAD), 128, 2, false},
		             {IDDES_PROPWEIGHT, 5209, 97, N_("Weight"), weightRange, 1, 0, true}},
		            19);
	}
	else
	{
		added =
		    addRows(IDDES_PROPFORM,
		            {{IDDES_PROPROAD, 5205, 96, N_("Road Speed"), findMaxPropulsionSpeed(TERRAIN_ROAD), 128, 2, false},
		             {IDDES_PROPCOUNTRY, 5206, 95, N_("Off-Road Speed"), findMaxPropulsionSpeed(TERRAIN_OFFROAD), 128,
		              2, false},
		             {IDDES_PROPWATER, 5207, 100, N_("Water Speed"), findMaxPropulsionSpeed(TER_WATER), 128, 2, false},
		             {IDDES_PROPWEIGHT, 5209, 97, N_("Weight"), weightRange, 1, 0, true}},
		            19);
	}
	if (!added)
		return;
	// The values can only be set once the bars exist.
	intSetPropulsionStats(psStats);
	// The new form starts unlocked, so the lock is put back while the list is showing propulsion.
	if (designComponentMode == IDES_PROPULSION)
		widgSetButtonState(psWScreen, IDDES_PROPFORM, WBUT_LOCK);
}

// Shows a turret in the system form, rebuilding the form when the kind changes, and brings the
// component list to the matching category.
void intSetSystemForm(COMPONENT_STATS *psStats)
{
	ASSERT_OR_RETURN(, psStats != nullptr, "Invalid stats pointer");
	const int kind = systemFormKind(psStats);
	// The bars already fit this kind, so only their values change and the list stays as it is.
	if (kind == designSystemFormMode)
	{
		intSetSystemStats(psStats);
		return;
	}
	if (designSystemFormMode != IDES_NOSYSTEM)
		widgDelete(psWScreen, IDDES_SYSTEMFORM);
	// Set before intSwitchDesignMode is called below. Its turret case calls back into this method,
	// and that call then finds the kind current and only fills in values.
	designSystemFormMode = kind;
	W_FORMINIT init;
	init.formID = IDDES_STATSFORM;
	init.id = IDDES_SYSTEMFORM;
	init.style = WFORM_CLICKABLE | WFORM_NOCLICKMOVE;
	init.x = 6;
	init.y = 6;
	init.width = 300;
	init.height = 85;
	init.pTip = displayName(psStats);
	init.userData = psStats;
	init.displayFunction = intDisplayComponentForm;
	if (!widgAddForm(psWScreen, &init))
		return;
	const unsigned player = selectedPlayer;
	// Each kind's own rows, by the kind of its stats record; every kind ends with its weight.
	std::vector<BarRow> rows;
	// Label ids are kept apart by kind; the repair form uses 5232 for its weight and the others
	// 5212.
	uint32_t weightLabelId = 5212, maxWeight = 0;
	const uint32_t statsKind = psStats->ref & STAT_MASK;
	switch (statsKind)
	{
	case STAT_SENSOR:
		rows = {{IDDES_SENSORRANGE, 5210, 93, N_("Sensor Range"), getDesignMaxSensorRange(), 128, 1, false}};
		break;
	case STAT_ECM:
		rows = {{IDDES_ECMPOWER, 5215, 99, N_("ECM Power"), getDesignMaxEcmRange(), 1, 0, false}};
		break;
	case STAT_CONSTRUCT:
		rows = {{IDDES_CONSTPOINTS, 5225, 92, N_("Build Points"), getDesignMaxBuildPoints(), 1, 0, false}};
		break;
	case STAT_REPAIR:
		rows = {{IDDES_REPAIRPOINTS, 5231, 92, N_("Build Points"),
		         findMax(repairIterator(), [player](COMPONENT_STATS &stats)
		                 { return repairPoints(static_cast<REPAIR_STATS *>(&stats), player); }),
		         1, 0, false}};
		weightLabelId = 5232;
		break;
	case STAT_WEAPON:
		rows = {{IDDES_WEAPRANGE, 5220, 93, N_("Range"),
		         findMaxWeaponAttribute([](const WEAPON_STATS &w, unsigned p)
		                                { return uint32_t(std::max(0, proj_GetLongRange(w, int(p)))); }),
		         128, 1, false},
		        {IDDES_WEAPDAMAGE, 5221, 98, N_("Damage"),
		         findMaxWeaponAttribute([](const WEAPON_STATS &w, unsigned p) { return weaponDamage(&w, p); }), 1, 0,
		         false},
		        {IDDES_WEAPROF, 5222, 101, N_("Rate-of-Fire"),
		         findMaxWeaponAttribute([](const WEAPON_STATS &w, unsigned p)
		                                { return uint32_t(std::max(0, weaponROF(&w, p))); }),
		         1, 0, false}};
		// A weapon's weight is scaled against weapons alone, while the other turrets are scaled
		// against all five kinds of system together.
		maxWeight = findMaxWeight(weaponIterator());
		break;
	default:
		break;
	}
	bool added = true;
	// A kind without rows of its own gets no weight bar either, and its form stays without bars.
	if (!rows.empty())
	{
		if (statsKind != STAT_WEAPON)
			maxWeight = findMaxWeight(systemIterator());
		rows.push_back({IDDES_SYSTEMWEIGHT, weightLabelId, 97, N_("Weight"), maxWeight, 1, 0, true});
		added = addRows(IDDES_SYSTEMFORM, rows, 11);
	}
	if (!added)
		return;
	// Called once the form is complete, because the switch reveals and locks it.
	intSwitchDesignMode(kind == IDES_WEAPON ? IDES_TURRET : IDES_SYSTEM, false);
	// Comes after the switch, which may have filled the form with the weapon still in
	// currentDesign; the turret asked for has the last word.
	intSetSystemStats(psStats);
	// Going from a sensor to an ECM keeps the list mode, so the switch above returns at once and
	// the new form has to be locked here.
	if (designComponentMode == IDES_SYSTEM)
		widgSetButtonState(psWScreen, IDDES_SYSTEMFORM, WBUT_LOCK);
}

void intSetBodyStats(BODY_STATS *psStats)
{
	ASSERT_OR_RETURN(, psStats != nullptr, "Invalid stats pointer");
	ASSERT_OR_RETURN(, psStats->hasType(STAT_BODY), "stats have wrong type");
	const unsigned player = selectedPlayer;
	setFormStats(IDDES_BODYFORM, psStats);
	setValue(IDDES_BODYARMOUR_K, uint32_t(bodyArmour(psStats, player, WC_KINETIC)));
	setValue(IDDES_BODYARMOUR_H, uint32_t(bodyArmour(psStats, player, WC_HEAT)));
	setValue(IDDES_BODYPOWER, uint32_t(bodyPower(psStats, player)));
	setValue(IDDES_BODYWEIGHT, psStats->weight);
}

void intSetPropulsionStats(PROPULSION_STATS *psStats)
{
	ASSERT_OR_RETURN(, psStats != nullptr, "Invalid stats pointer");
	ASSERT_OR_RETURN(, psStats->hasType(STAT_PROPULSION), "stats have wrong type");
	setFormStats(IDDES_PROPFORM, psStats);
	// Speeds and weight depend on the design as well as on the propulsion, so these bars have to
	// be set again when the body changes.
	setPropulsionSpeeds(psStats, false);
	setValue(IDDES_PROPWEIGHT, designPropulsionWeight(*psStats));
}

void intSetSystemStats(COMPONENT_STATS *psStats)
{
	ASSERT_OR_RETURN(, psStats != nullptr, "Invalid stats pointer");
	setFormStats(IDDES_SYSTEMFORM, psStats);
	bool set = false;
	switch (psStats->compType)
	{
	// A brain has no bars, so only the form's tip and user data are updated.
	case COMP_BRAIN:
		return;
	case COMP_REPAIRUNIT:
		set = intSetRepairStats(psStats);
		break;
	case COMP_ECM:
		set = intSetECMStats(psStats);
		break;
	case COMP_SENSOR:
		set = intSetSensorStats(psStats);
		break;
	case COMP_CONSTRUCT:
		set = intSetConstructStats(psStats);
		break;
	case COMP_WEAPON:
		set = intSetWeaponStats(psStats);
		break;
	default:
		ASSERT(false, "Bad choice");
		return;
	}
	// A record of the wrong type leaves the weight bar as it was, so the form does not mix two
	// components.
	if (!set)
		return;
	setValue(IDDES_SYSTEMWEIGHT, psStats->weight);
}

// Null sets all four comparison values to 0 and so removes the markers.
void intSetBodyShadowStats(const BODY_STATS *psStats)
{
	ASSERT(psStats == nullptr || psStats->hasType(STAT_BODY), "stats have wrong type");
	const unsigned player = selectedPlayer;
	setMinor(IDDES_BODYARMOUR_K, psStats ? uint32_t(bodyArmour(psStats, player, WC_KINETIC)) : 0);
	setMinor(IDDES_BODYARMOUR_H, psStats ? uint32_t(bodyArmour(psStats, player, WC_HEAT)) : 0);
	setMinor(IDDES_BODYPOWER, psStats ? uint32_t(bodyPower(psStats, player)) : 0);
	setMinor(IDDES_BODYWEIGHT, psStats ? psStats->weight : 0);
}

void intSetPropulsionShadowStats(const PROPULSION_STATS *psStats)
{
	if (designPropulsionMode != IDES_NOPROPULSION)
	{
		// Ground and air speeds are not comparable. Pointing at a flying propulsion while the
		// ground form stands clears the speed markers, but its weight is still compared.
		const bool sameKind =
		    psStats == nullptr || propulsionTravelsByAir(*psStats) == (designPropulsionMode == IDES_AIR);
		setPropulsionSpeeds(sameKind ? psStats : nullptr, true);
	}
	setMinor(IDDES_PROPWEIGHT, psStats ? designPropulsionWeight(*psStats) : 0);
}

void intSetSystemShadowStats(const COMPONENT_STATS *psStats)
{
	// Taken whatever the type, so with the sensor form standing an ECM under the pointer is
	// compared by weight alone.
	const uint32_t weight = psStats ? psStats->weight : 0;
	// The hovered turret when it is of the given type, else null.
	auto ofType = [psStats](COMPONENT_TYPE type) { return psStats && psStats->compType == type ? psStats : nullptr; };
	switch (designSystemFormMode)
	{
	case IDES_SENSOR:
		intSetSensorShadowStats(ofType(COMP_SENSOR));
		setMinor(IDDES_SYSTEMWEIGHT, weight);
		break;
	case IDES_ECM:
		intSetECMShadowStats(ofType(COMP_ECM));
		setMinor(IDDES_SYSTEMWEIGHT, weight);
		break;
	case IDES_CONSTRUCT:
		intSetConstructShadowStats(ofType(COMP_CONSTRUCT));
		setMinor(IDDES_SYSTEMWEIGHT, weight);
		break;
	case IDES_REPAIR:
		intSetRepairShadowStats(ofType(COMP_REPAIRUNIT));
		setMinor(IDDES_SYSTEMWEIGHT, weight);
		break;
	case IDES_WEAPON:
	{
		// Any other turret is not compared with a weapon at all, not even by its weight.
		const COMPONENT_STATS *weapon = ofType(COMP_WEAPON);
		intSetWeaponShadowStats(weapon);
		setMinor(IDDES_SYSTEMWEIGHT, weapon ? weight : 0);
		break;
	}
	// The command form and an absent form have no bars to mark.
	default:
		break;
	}
}

// Finds what the pointer is on, updates the comparison markers for it and then handles the Escape
// key. Since it runs each frame, the markers are written again even when nothing is hovered, which
// is what removes them once the pointer moves away.
void intRunDesign()
{
	if (!psWScreen)
		return;
	const uint32_t id = widgGetMouseOver(psWScreen);
	const COMPONENT_STATS *hovered = nullptr;
	bool templateHovered = false;
	// The branch is empty on purpose of its effect: hovered stays null, and the code below clears
	// the markers.
	if (id != 0 && id == lockedComponentButtonId)
	{
	}
	else if (id >= IDDES_COMPSTART && id <= IDDES_COMPEND)
	{
		// The id gives the position in the list: 5500003 is entry 3. The check keeps an id without
		// an entry from reading past the end.
		const int compIndex = int(id - IDDES_COMPSTART);
		const int numComponent = int(designComponentList.size());
		ASSERT_OR_RETURN(, compIndex < numComponent, "Invalid range referenced for numComponent, %d > %d", compIndex,
		                 numComponent);
		hovered = designComponentList[size_t(compIndex)];
	}
	else if (id >= IDDES_EXTRASYSSTART && id <= IDDES_EXTRASYSEND)
	{
		const int compIndex = int(id - IDDES_EXTRASYSSTART);
		const int numExtraSys = int(designExtraSystemList.size());
		ASSERT_OR_RETURN(, compIndex < numExtraSys, "Invalid range referenced for numExtraSys, %d > %d", compIndex,
		                 numExtraSys);
		hovered = designExtraSystemList[size_t(compIndex)];
	}
	else if (id >= IDDES_TEMPLSTART && id <= IDDES_TEMPLEND + 1)
	{
		templateHovered = true;
		runTemplateShadowStats(id);
	}
	// A stored design sets its own markers above, and the clearing below would wipe them.
	if (!templateHovered)
	{
		switch (designComponentMode)
		{
		case IDES_SYSTEM:
		case IDES_TURRET:
		case IDES_TURRET_A:
		case IDES_TURRET_B:
			// Only the part being chosen is compared, so markers left on the other forms by a
			// stored design are removed.
			clearBodyComparison();
			clearPropulsionComparison();
			intSetSystemShadowStats(hovered);
			break;
		case IDES_BODY:
			intSetSystemShadowStats(nullptr);
			clearPropulsionComparison();
			// The list was filled from bodyIterator in this mode, so what is hovered is a body and
			// the cast holds; the propulsion case rests on the same rule.
			intSetBodyShadowStats(static_cast<const BODY_STATS *>(hovered));
			break;
		case IDES_PROPULSION:
			intSetSystemShadowStats(nullptr);
			clearBodyComparison();
			intSetPropulsionShadowStats(static_cast<const PROPULSION_STATS *>(hovered));
			break;
		default:
			break;
		}
		// These two bars stand for the whole unit, so they are compared in every mode. The value
		// is that of the design with the hovered component fitted.
		setMinor(IDDES_BODYPOINTS, hovered ? designBodyPointsWithComponent(*hovered) : 0);
		setMinor(IDDES_POWERBAR, hovered ? designPowerWithComponent(*hovered) : 0);
	}
	// Handled last, so nothing after it in this method touches the screen's widgets.
	if (keyPressed(KEY_ESC))
	{
		intResetInterface(false, false);
		inputResetState();
	}
}
