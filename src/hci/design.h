// The design screen: the player composes unit designs from components, sees their figures against the best
// components available, and stores them for the factories. Its state is module-wide and main-thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/stats/template.h"

struct COMPONENT_STATS;
struct BODY_STATS;
struct PROPULSION_STATS;
class WIDGET;
class ListTabWidget;

enum : uint32_t
{
	IDDES_FORM = 5000,
	IDDES_STATSFORM = 5001,
	IDDES_SYSTEMFORM = 5006,
	IDDES_BODYFORM = 5007,
	IDDES_PROPFORM = 5008,
	IDDES_3DVIEW = 5009,
	IDDES_DEL = 5011,
	IDDES_NAMEBOX = 5013,
	IDDES_POWERFORM = 5019,
	IDDES_TEMPLFORM = 5020,
	IDDES_COMPFORM = 5021,
	IDDES_POWERBAR = 5023,
	IDDES_WEAPONS = 5024,
	IDDES_SYSTEMS = 5025,
	IDDES_PARTFORM = 5027,
	IDDES_BODYARMOUR_K = 5100,
	IDDES_BODYPOWER = 5101,
	IDDES_BODYWEIGHT = 5102,
	IDDES_PROPROAD = 5105,
	IDDES_PROPCOUNTRY = 5106,
	IDDES_PROPWATER = 5107,
	IDDES_PROPAIR = 5108,
	IDDES_PROPWEIGHT = 5109,
	IDDES_SENSORRANGE = 5110,
	IDDES_SYSTEMWEIGHT = 5112,
	IDDES_ECMPOWER = 5115,
	IDDES_WEAPRANGE = 5120,
	IDDES_WEAPDAMAGE = 5121,
	IDDES_WEAPROF = 5122,
	IDDES_CONSTPOINTS = 5125,
	IDDES_BODYPOINTS = 5127,
	IDDES_BODYARMOUR_H = 5128,
	IDDES_REPAIRPOINTS = 5129,
	IDDES_BARGRAPH_POWER_FIRST = 5400,
	IDDES_EXTRASYSSTART = 5700,
	IDDES_EXTRASYSEND = 5899,
	IDDES_WPABUTTON = 5900,
	IDDES_BODYBUTTON = 5901,
	IDDES_PROPBUTTON = 5902,
	IDDES_WPBBUTTON = 5903,
	IDDES_WPCBUTTON = 5904,
	IDDES_STOREBUTTON = 5905,
	IDDES_TEMPLSTART = 53000,
	IDDES_TEMPLEND = 53498,
	IDDES_COMPSTART = 5500000,
	IDDES_COMPEND = 5500000 + 65535,
};

// What the component list offers.
enum DesignComponentMode : int
{
	IDES_SYSTEM = 0,
	IDES_TURRET = 1,
	IDES_BODY = 2,
	IDES_PROPULSION = 3,
	IDES_NOCOMPONENT = 4,
	IDES_TURRET_A = 5,
	IDES_TURRET_B = 6,
};
// Which system form stands in the stats form, and which propulsion form.
enum DesignSystemFormMode : int
{
	IDES_SENSOR = 0,
	IDES_ECM = 1,
	IDES_CONSTRUCT = 2,
	IDES_REPAIR = 3,
	IDES_WEAPON = 4,
	IDES_COMMAND = 5,
	IDES_NOSYSTEM = 6,
};
enum DesignPropulsionMode : int
{
	IDES_GROUND = 0,
	IDES_AIR = 1,
	IDES_NOPROPULSION = 2,
};

extern DROID_TEMPLATE currentDesign;
extern DROID_TEMPLATE blankDesignTemplate;
// The text of the name box, at most 255 bytes.
extern std::string currentDesignName;
extern int designComponentMode;
extern int designSystemFormMode;
extern int designPropulsionMode;
extern uint32_t selectedTemplateButtonId;
extern uint32_t lockedComponentButtonId;
// The component list and the extra-system list shown last (buttons 5500000 + n and 5700 + n).
extern std::vector<COMPONENT_STATS *> designComponentList;
extern std::vector<COMPONENT_STATS *> designExtraSystemList;

// Screen lifecycle and forms.
bool intAddDesign(bool showCentreForm);
void intCloseDesignScreen();
void fillDesignTemplateList();
void intRefreshDesignForms();
void intUpdateDesignPowerBar();
void intUpdateDesignPointsBar();
void intDisplayDesignView(WIDGET *widget, int xOffset, int yOffset);
void intDisplayPlainFrameForm(WIDGET *widget, int xOffset, int yOffset);
void intDisplayComponentForm(WIDGET *widget, int xOffset, int yOffset);

// Events and component choice.
void intProcessDesign(uint32_t id);
void intSwitchDesignMode(int newMode, bool forceRefresh);
void setTemplateStat(DROID_TEMPLATE *psTempl, const COMPONENT_STATS *psStats);
COMPONENT_STATS *intChooseSystemStats(const DROID_TEMPLATE *psTempl);
void intSetButtonFlash(uint32_t id, bool flash);
void intSetStoreButton(bool stored);

// Template list and storing.
bool intAddTemplateForm(const DROID_TEMPLATE *selected);
bool saveTemplate();
void intShowTemplateName(const DROID_TEMPLATE *psTempl);

// Component lists and iterators: a callback gets each offered component with its table index and says whether
// to go on; an iterator says whether it went through to the end.
using ComponentCallback = std::function<bool(COMPONENT_STATS &, size_t)>;
using ComponentIterator = std::function<bool(const ComponentCallback &)>;
ComponentIterator componentIterator(COMPONENT_TYPE kind, const uint8_t *availability);
ComponentIterator bodyIterator();
ComponentIterator propulsionIterator();
ComponentIterator weaponIterator();
ComponentIterator sensorIterator();
ComponentIterator ecmIterator();
ComponentIterator constructorIterator();
ComponentIterator repairIterator();
ComponentIterator brainIterator();
ComponentIterator concatIterators(std::vector<ComponentIterator> iterators);
ComponentIterator systemIterator();
std::shared_ptr<ListTabWidget> intAddComponentForm();
void intAddSystemButtons(int mode);
void intAddComponentButtons(ListTabWidget &list, const ComponentIterator &iterator, unsigned partIndex,
                            bool weapons);
void intAddExtraSystemButtons(ListTabWidget &list, const ComponentIterator &iterator, unsigned partIndex,
                              uint32_t &nextId);

// Maxima over what the player may use now, and the current design's what-if values.
uint32_t findMax(const ComponentIterator &iterator, const std::function<uint32_t(COMPONENT_STATS &)> &value);
uint32_t findMaxWeight(const ComponentIterator &iterator);
uint32_t getDesignMaxBodyArmour(WEAPON_CLASS weaponClass);
uint32_t getDesignMaxEngineOutput();
uint32_t getDesignMaxSensorRange();
uint32_t getDesignMaxEcmRange();
uint32_t getDesignMaxBuildPoints();
uint32_t findMaxWeaponAttribute(const std::function<uint32_t(const WEAPON_STATS &, unsigned player)> &attribute);
uint32_t findMaxPropulsionSpeed(uint32_t terrainType);
uint32_t designPropulsionWeight(const PROPULSION_STATS &propulsion);
uint32_t designSpeedWithPropulsion(uint32_t terrainType, const PROPULSION_STATS &propulsion);
uint32_t designBodyPointsWithComponent(const COMPONENT_STATS &component);
uint32_t designPowerWithComponent(const COMPONENT_STATS &component);

// Stats forms and comparison bars.
void intSetSystemForm(COMPONENT_STATS *psStats);
void intSetPropulsionForm(PROPULSION_STATS *psStats);
void intSetBodyStats(BODY_STATS *psStats);
void intSetPropulsionStats(PROPULSION_STATS *psStats);
void intSetSystemStats(COMPONENT_STATS *psStats);
void intSetBodyShadowStats(const BODY_STATS *psStats);
void intSetPropulsionShadowStats(const PROPULSION_STATS *psStats);
void intSetSystemShadowStats(const COMPONENT_STATS *psStats);
// Adds a design stats bar (or the power bar's kind with its end caps) to a form; null when it cannot be added.
WIDGET *addDesignStatsBar(uint32_t formId, uint32_t id, int x, int y, int width, int height, uint32_t range,
                          const char *tip, int denominator, int precision, bool lessIsBetter, bool powerBar);
void addDesignImageLabel(uint32_t formId, uint32_t id, int x, int y, int height, uint16_t image, const char *tip);
void intRunDesign();
