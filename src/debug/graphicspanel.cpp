// The debugger's Graphics tab: reloading textures and models from disk, rebuilding shader pipelines, moving the sun,
// and switching the terrain quality and the shadow settings while the game runs.
#include "src/debug/debuggerpanels.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplayer.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/screen.h"
#include "src/display/component.h"
#include "src/map/lighting.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/faction.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/scene/terrain.h"
#include "src/scene/terrainquality.h"
#include "src/stats/stats.h"
#include "src/structure/structuredef.h"
#include "src/texture/texture.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace
{
// One entry of a settings dropdown: the text shown and the number applied when it is picked. The
// value is kept apart from the position, so a list of 3, 5 and 7 works as well as one of 0, 1 and
// 2.
struct DropdownChoice
{
	std::string text;
	uint32_t value;
};

// Left edge for the next widget in a row: 10 past the previous one's right edge, so 120 gives 130.
// With no previous widget, or one whose right edge is still 0, the row starts at 0.
int rightOf(const std::shared_ptr<WIDGET> &previous)
{
	return previous && previous->geometry().x1 > 0 ? previous->geometry().x1 + 10 : 0;
}

bool instancedRenderingUsable()
{
	// An optional without a value counts as no, so an unknown answer disables the shadow options
	// that depend on it.
	return pie_canUseInstancedRendering().value_or(false);
}

// The option list with the current value's item chosen; a value not in the list is appended as a custom item
// or, where no custom item is kept, the first item is chosen.
size_t chooseCurrent(std::vector<DropdownChoice> &choices, uint32_t current, bool customItem)
{
	// With 2048 and 4096 listed, a current value of 4096 gives index 1. A value of 1024 matches
	// nothing and, with customItem set, is appended as "(Custom: 1024)" at index 2. The caller's
	// vector grows in that case, so the options must be copied from it after this call.
	for (size_t i = 0; i < choices.size(); ++i)
	{
		if (choices[i].value == current)
		{
			return i;
		}
	}
	if (!customItem)
	{
		return 0;
	}
	char text[64];
	std::snprintf(text, sizeof(text), "(Custom: %u)", current);
	choices.push_back({text, current});
	return choices.size() - 1;
}

// Null models are dropped here, so the collectors can pass optional model pointers unchecked, and
// the set keeps a shared model only once.
void addModel(std::set<iIMDBaseShape *> &models, iIMDBaseShape *model)
{
	if (model != nullptr)
	{
		models.insert(model);
	}
}

// Turns a component number into a pointer into its stats table, or null when the number is past
// the end. The pointer refers to the table's own element, so it must not be kept across a change
// of the table.
template <typename Stats> const Stats *componentAt(const std::vector<Stats> &table, size_t index)
{
	return index < table.size() ? &table[index] : nullptr;
}

// Gathers the body, propulsion and turret models of one droid. A body number outside the table
// skips the body and propulsion models, which are reached through the body's stats, but the turret
// is still looked up.
void collectDroidModels(std::set<iIMDBaseShape *> &models, const DROID &droid)
{
	const BODY_STATS *body = componentAt(asBodyStats, droid.asBits[COMP_BODY]);
	const size_t propulsion = droid.asBits[COMP_PROPULSION];
	if (body != nullptr)
	{
		// Side models lie in pairs, two for each propulsion: number 3 uses entries 6 and 7.
		// Testing the higher index covers both, so in that case at least 8 entries are needed.
		if (2 * propulsion + 1 < body->propulsionSideModels.size())
		{
			addModel(models, body->propulsionSideModels[2 * propulsion]);
			addModel(models, body->propulsionSideModels[2 * propulsion + 1]);
		}
		addModel(models, body->pIMD);
		if (propulsion < body->propulsionMovingModels.size())
		{
			addModel(models, body->propulsionMovingModels[propulsion]);
		}
		if (propulsion < body->propulsionStillModels.size())
		{
			addModel(models, body->propulsionStillModels[propulsion]);
		}
	}
	// Armed droids take their turrets from the weapon slots and return before the switch, so a
	// weapon kind never reaches the default assertion.
	if (isWeaponKind(droid.droidType))
	{
		for (unsigned i = 0; i < droid.numWeaps && i < unsigned(MAX_WEAPONS); ++i)
		{
			const WEAPON_STATS *weapon = componentAt(asWeaponStats, droid.asWeaps[i].nStat);
			// Weapon number 0 adds nothing, except on a DROID_GENERIC, where table entry 0 is
			// collected too.
			if (weapon != nullptr && (droid.asWeaps[i].nStat != 0 || droid.droidType == DROID_GENERIC))
			{
				addModel(models, weapon->mountModel);
				addModel(models, weapon->pIMD);
			}
		}
		return;
	}
	switch (droid.droidType)
	{
	case DROID_SENSOR:
		if (const auto *sensor = componentAt(asSensorStats, droid.asBits[COMP_SENSOR]))
		{
			addModel(models, sensor->mountModel);
			addModel(models, sensor->pIMD);
		}
		break;
	case DROID_ECM:
		if (const auto *ecm = componentAt(asECMStats, droid.asBits[COMP_ECM]))
		{
			addModel(models, ecm->mountModel);
			addModel(models, ecm->pIMD);
		}
		break;
	case DROID_CONSTRUCT:
	case DROID_CYB_CONSTRUCT:
		if (const auto *construct = componentAt(asConstructStats, droid.asBits[COMP_CONSTRUCT]))
		{
			addModel(models, construct->mountModel);
			addModel(models, construct->pIMD);
		}
		break;
	case DROID_REPAIR:
	case DROID_CYB_REPAIR:
		if (const auto *repair = componentAt(asRepairStats, droid.asBits[COMP_REPAIRUNIT]))
		{
			addModel(models, repair->mountModel);
			addModel(models, repair->pIMD);
		}
		break;
	// Adds no turret models; the case is listed to keep this type away from the assertion below.
	case DROID_PERSON:
		break;
	default:
		ASSERT(false, "Whoa! Weirdy type of droid found in drawComponentObject!!!");
		break;
	}
}

// A model and the one its owner's faction draws in its place, when the faction has one.
void addModelAndFactionSubstitute(std::set<iIMDBaseShape *> &models, iIMDBaseShape *model, const FACTION &faction)
{
	if (model == nullptr)
	{
		return;
	}
	addModel(models, model);
	// The substitute is looked up by the ordinary model's file name. Both models stay in the set,
	// so the reload covers whichever is drawn, and addModel would drop a null from modelGet.
	if (const auto substitute = factionModelReplacement(faction, model->filename))
	{
		addModel(models, modelGet(*substitute));
	}
}

// The displayed model comes first because it needs no stats. The base and turret models are
// reached through the structure type, so a null type ends the search after that first step.
void collectStructureModels(std::set<iIMDBaseShape *> &models, const STRUCTURE &structure)
{
	const STRUCTURE_STATS *stats = structure.pStructureType;
	const FACTION &faction = *playerFaction(structure.player);
	addModelAndFactionSubstitute(models, structure.sDisplay.imd, faction);
	if (stats == nullptr)
	{
		return;
	}
	const bool wallLike = stats->type == REF_WALL || stats->type == REF_CORNER_WALL || stats->type == REF_GATE;
	if (!wallLike && stats->type != REF_DEFENSE)
	{
		addModelAndFactionSubstitute(models, stats->pBaseIMD, faction);
	}
	if (wallLike)
	{
		return;
	}
	// Runs at least once: a structure with numWeaps 0 still visits slot 0, where a sensor or an
	// ECM can take the weapon's place. MAX_WEAPONS caps the slots read.
	for (unsigned i = 0; i < std::max(1u, structure.numWeaps) && i < unsigned(MAX_WEAPONS); ++i)
	{
		const WEAPON_STATS *weapon =
		    structure.asWeaps[i].nStat != 0 ? componentAt(asWeaponStats, structure.asWeaps[i].nStat) : nullptr;
		// The order of the tests decides what a slot contributes: a weapon with a model wins, then
		// the sensor, then the ECM. The last two count for slot 0 only, so they are not tried
		// again for further slots.
		if (weapon != nullptr && weapon->pIMD != nullptr)
		{
			addModel(models, weapon->pIMD);
			addModel(models, weapon->mountModel);
			addModel(models, weapon->muzzleGfx);
		}
		else if (i == 0 && stats->pSensor != nullptr && stats->pSensor->pIMD != nullptr)
		{
			addModel(models, stats->pSensor->pIMD);
			addModel(models, stats->pSensor->mountModel);
		}
		else if (i == 0 && stats->pECM != nullptr && stats->pECM->pIMD != nullptr)
		{
			addModel(models, stats->pECM->pIMD);
			addModel(models, stats->pECM->mountModel);
		}
	}
}
} // namespace

// Works in two passes: the models of the selected player's selected droids and structures are
// gathered first, then each is reloaded. Because the set holds a pointer only once, ten droids
// with the same body reload that body a single time.
void debugReloadSelectedObjectDisplayModels()
{
	std::set<iIMDBaseShape *> models;
	// selectedPlayer indexes the object lists, so a number outside the player range leaves the set
	// empty and nothing is reloaded.
	if (selectedPlayer < uint32_t(MAX_PLAYERS))
	{
		for (const DROID *droid : apsDroidLists[selectedPlayer])
		{
			if (droid->selected)
			{
				collectDroidModels(models, *droid);
			}
		}
		for (const STRUCTURE *structure : apsStructLists[selectedPlayer])
		{
			if (structure->selected)
			{
				collectStructureModels(models, *structure);
			}
		}
	}
	for (iIMDBaseShape *model : models)
	{
		debug(LOG_INFO, "Reloading: %s", (model->path + model->filename).c_str());
		model->debugReloadDisplayModel();
	}
}

// Turns the sun 18 degrees about the vertical axis and leaves its height alone: (100, y, 0)
// becomes about (95.1, y, -30.9). Twenty turns make a full circle, apart from rounding.
glm::vec3 rotatedSun(const glm::vec3 &sun)
{
	const float sin18 = 0.309017f, cos18 = 0.9510565f;
	return {sun.x * cos18 + sun.z * sin18, sun.y, sun.z * cos18 - sun.x * sin18};
}

// Builds the tab row by row. The variable previous chains the widgets of a row: each is placed to
// the right of the one before it, and passing nullptr starts again at the left edge. The reload
// and recompile buttons end with done, which logs that the call has returned.
std::shared_ptr<VxGraphicsPanel> VxGraphicsPanel::make()
{
	auto panel = std::make_shared<VxGraphicsPanel>();
	auto done = [] { debug(LOG_INFO, "Done"); };

	std::shared_ptr<WIDGET> previous = panel->createLabel(0, font_regular_bold, "Textures:", nullptr);
	previous = panel->createButton(
	    0, "Reload Terrain & Water",
	    [done]
	    {
		    loadTerrainTextures(mapTileset);
		    done();
	    },
	    previous);
	previous = panel->createButton(
	    0, "Reload Decals",
	    [done]
	    {
		    texReloadCurrentTileset();
		    done();
	    },
	    previous);
	panel->createButton(
	    0, "Reload Object Textures",
	    [done]
	    {
		    debug(LOG_INFO, "Reloading all model textures");
		    modelReloadAllModelTextures();
		    done();
	    },
	    previous);

	previous = panel->createLabel(1, font_regular_bold, "Objects:", nullptr);
	previous = panel->createButton(
	    1, "Reload Selected Models",
	    [done]
	    {
		    debug(LOG_INFO, "Reloading selected object display models");
		    debugReloadSelectedObjectDisplayModels();
		    done();
	    },
	    previous);
	panel->createButton(
	    1, "Reload All Models",
	    [done]
	    {
		    debug(LOG_INFO, "Reloading all object display models");
		    debugReloadAllDisplayModels();
		    done();
	    },
	    previous);

	previous = panel->createLabel(2, font_regular_bold, "Shaders:", nullptr);
	previous = panel->createButton(
	    2, "Recompile All",
	    [done]
	    {
		    debug(LOG_INFO, "Recompiling all shader pipelines");
		    // context::get is called only when a context has been initialised; otherwise the
		    // button just logs.
		    if (gfx_api::context::isInitialized())
		    {
			    gfx_api::context::get().debugRecompileAllPipelines();
		    }
		    done();
	    },
	    previous);
	previous = panel->createButton(
	    2, "Recompile terrainCombined",
	    [done]
	    {
		    debug(LOG_INFO, "Recompiling terrainCombined");
		    recompileTerrainCombinedPipeline();
		    done();
	    },
	    previous);
	panel->createButton(
	    2, "Recompile water",
	    [done]
	    {
		    debug(LOG_INFO, "Recompiling water");
		    recompileWaterPipeline();
		    done();
	    },
	    previous);

	previous = panel->createLabel(3, font_regular_bold, "Other:", nullptr);
	previous = panel->createButton(
	    3, "Reset Sun",
	    []
	    {
		    setTheSun(pie_DefaultLightPosition());
		    debug(LOG_INFO, "Sun set to default position");
	    },
	    previous);
	panel->createButton(
	    3, "Rotate Sun",
	    []
	    {
		    // The position is read when the task runs, so repeated clicks add up, each turning the
		    // sun on from where it then stands.
		    const glm::vec3 sun = rotatedSun(getTheSun());
		    setTheSun(sun);
		    debug(LOG_INFO, "Sun at %f,%f,%f", double(sun.x), double(sun.y), double(sun.z));
	    },
	    previous);

	panel->makeTerrainQualityDropdown(4, nullptr);
	// Rows 5 and 6 both start beside this heading, so the cascades dropdown lines up under the
	// filtering one instead of under the heading.
	auto shadowHeading = panel->createLabel(5, font_regular_bold, "Shadow Mapping:", nullptr);
	auto filter = panel->makeShadowFilterSizeDropdown(5, shadowHeading);
	panel->makeShadowMapResolutionDropdown(5, filter);
	panel->makeShadowCascadesDropdown(6, shadowHeading);
	panel->makeShadowModeDropdown(7, nullptr);
	return panel;
}

std::shared_ptr<W_LABEL> VxGraphicsPanel::createLabel(int row, iV_fonts font, const std::string &text,
                                                      const std::shared_ptr<WIDGET> &previous)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font;
	label->fontColour = pal_Colours[60];
	label->setString(VxString::fromUtf8(text));
	label->setCacheNeverExpires(true);
	const int x = rightOf(previous);
	// Rows are 34 apart, 24 for the widget and 10 for the gap, so row 3 starts at 102.
	label->setGeometry(VxRect{x, row * 34, x + label->getMaxLineWidth(), row * 34 + 24});
	attach(label);
	return label;
}

// The row step is the button's own height plus 10, which agrees with the labels' step of 34 when a
// button is 24 high. The text width gets 10 to spare.
std::shared_ptr<W_BUTTON> VxGraphicsPanel::createButton(int row, const std::string &text,
                                                        const std::function<void()> &onClick,
                                                        const std::shared_ptr<WIDGET> &previous)
{
	auto button = makeDebugButton(text.c_str());
	const int w = button->width() + 10, h = button->height();
	attach(button);
	// The work is queued with widgDeferTask, so a long reload doesn't run in the middle of the
	// button's own click handling.
	button->addOnClickHandler([onClick](W_BUTTON &) { widgDeferTask(onClick); });
	const int x = rightOf(previous), y = row * (h + 10);
	button->setGeometry(VxRect{x, y, x + w, y + h});
	return button;
}

// Places a label and a dropdown side by side in one row. itemDisabled is asked by position, once
// per option while the list is built. apply gets the text and value of a newly picked option, and
// returns false to refuse the change.
std::shared_ptr<DropdownWidget>
VxGraphicsPanel::makeDropdown(int row, iV_fonts labelFont, const char *labelText,
                              const std::shared_ptr<WIDGET> &previous,
                              const std::vector<std::pair<std::string, uint32_t>> &options, size_t current,
                              const std::function<bool(uint32_t index)> &itemDisabled,
                              const std::function<bool(const std::string &text, uint32_t value)> &apply)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = labelFont;
	label->fontColour = pal_Colours[60];
	label->setString(labelText);
	label->setCacheNeverExpires(true);
	const int labelX = rightOf(previous);
	label->setGeometry(VxRect{labelX, row * 34, labelX + label->getMaxLineWidth() + 10, row * 34 + 24});
	attach(label);

	auto dropdown = std::make_shared<DropdownWidget>();
	// The list shows up to five items at 24 each: three options give a height of 72, eight give
	// 120.
	dropdown->setListHeight(int(std::min<size_t>(options.size(), 5)) * 24);
	attach(dropdown);
	for (size_t i = 0; i < options.size(); ++i)
	{
		auto item = makeDebugButton(options[i].first.c_str());
		if (itemDisabled(uint32_t(i)))
		{
			item->setState(WBUT_DISABLED);
		}
		dropdown->addItem(item);
	}
	if (current < options.size())
	{
		dropdown->setSelectedIndex(current);
	}
	// Set after the initial selection, so filling in the current value can't call apply. The
	// options are captured by value because the vector belongs to the caller and may be gone by
	// the time the user picks an item.
	dropdown->setCanChange(
	    [dropDownChoices = options, apply](DropdownWidget &, size_t newIndex, const std::shared_ptr<WIDGET> &)
	    {
		    ASSERT_OR_RETURN(false, newIndex < dropDownChoices.size(), "Invalid index");
		    return apply(dropDownChoices[newIndex].first, dropDownChoices[newIndex].second);
	    });
	// The label's box already includes 10 of spacing, so the dropdown can start exactly at its
	// right edge.
	const int x = label->geometry().x1;
	dropdown->setGeometry(VxRect{x, row * 34, x + dropdown->idealWidth() + 10, row * 34 + 24});
	return dropdown;
}

namespace
{
// Converts the file-local choices to the plain pairs that makeDropdown takes. The order is kept,
// so an index from chooseCurrent still fits the result.
std::vector<std::pair<std::string, uint32_t>> asOptions(const std::vector<DropdownChoice> &choices)
{
	std::vector<std::pair<std::string, uint32_t>> options;
	for (const auto &choice : choices)
	{
		options.emplace_back(choice.text, choice.value);
	}
	return options;
}
} // namespace

// The values 0 to 2 equal their positions, which lets the disabled test treat the index as the
// quality. A current quality outside the list selects the first item, since no custom one is
// added.
std::shared_ptr<DropdownWidget> VxGraphicsPanel::makeTerrainQualityDropdown(int row,
                                                                            const std::shared_ptr<WIDGET> &previous)
{
	std::vector<DropdownChoice> choices;
	for (uint32_t quality = 0; quality <= 2; ++quality)
	{
		choices.push_back({terrainQualityDisplayName(int(quality)), quality});
	}
	const size_t current = chooseCurrent(choices, uint32_t(currentTerrainShaderQuality()), false);
	return makeDropdown(
	    row, font_regular_bold, "Terrain Quality:", previous, asOptions(choices), current,
	    [](uint32_t index) { return !isSupportedTerrainShaderQualityOption(TerrainShaderQuality(index)); },
	    [](const std::string &text, uint32_t value)
	    {
		    // Asked again at the time of the change, so the result doesn't rest on how things
		    // stood when the panel was built.
		    if (!isSupportedTerrainShaderQualityOption(TerrainShaderQuality(value)))
		    {
			    return false;
		    }
		    if (!applyTerrainShaderQuality(TerrainShaderQuality(value)))
		    {
			    debug(LOG_ERROR, "Failed to set terrain shader quality: %s", text.c_str());
			    return false;
		    }
		    return true;
	    });
}

std::shared_ptr<DropdownWidget> VxGraphicsPanel::makeShadowFilterSizeDropdown(int row,
                                                                              const std::shared_ptr<WIDGET> &previous)
{
	std::vector<DropdownChoice> choices = {{"Low (3x3)", 3}, {"High (5x5)", 5}, {"Ultra (7x7)", 7}};
	// Without a graphics context the size is taken as 0, which matches no option and shows as
	// "(Custom: 0)" at index 3.
	const uint32_t currentSize =
	    gfx_api::context::isInitialized() ? uint32_t(gfx_api::context::get().getShadowConstants().shadowFilterSize) : 0;
	const size_t current = chooseCurrent(choices, currentSize, true);
	return makeDropdown(
	    row, font_regular, "Filtering:", previous, asOptions(choices), current,
	    [](uint32_t) { return !instancedRenderingUsable(); },
	    [](const std::string &, uint32_t value)
	    {
		    if (!instancedRenderingUsable())
		    {
			    return false;
		    }
		    auto &ctx = gfx_api::context::get();
		    // One field of a copy is changed and the whole set written back, so the other shadow
		    // constants keep their values.
		    gfx_api::lighting_constants constants = ctx.getShadowConstants();
		    constants.shadowFilterSize = int32_t(value);
		    if (!ctx.setShadowConstants(constants))
		    {
			    debug(LOG_ERROR, "Failed to set shadow filter size: %u", value);
			    return false;
		    }
		    // Stored only once the renderer has accepted the size, so a refused value never
		    // reaches the settings.
		    vex_setShadowFilterSize(value);
		    return true;
	    });
}

std::shared_ptr<DropdownWidget>
VxGraphicsPanel::makeShadowMapResolutionDropdown(int row, const std::shared_ptr<WIDGET> &previous)
{
	std::vector<DropdownChoice> choices = {{"Normal (2048)", 2048}, {"High (4096)", 4096}};
	const uint32_t resolution = gfx_api::context::isInitialized() ? pie_getShadowMapResolution() : 0;
	const size_t current = chooseCurrent(choices, resolution, true);
	return makeDropdown(
	    row, font_regular, "Resolution:", previous, asOptions(choices), current,
	    [](uint32_t) { return !instancedRenderingUsable(); },
	    [](const std::string &, uint32_t value)
	    {
		    if (!instancedRenderingUsable())
		    {
			    return false;
		    }
		    // The renderer is asked first and the setting written afterwards, as with the filter
		    // size; a refusal leaves the stored resolution untouched.
		    if (!pie_setShadowMapResolution(value))
		    {
			    debug(LOG_ERROR, "Failed to set map resolution: %u", value);
			    return false;
		    }
		    vex_setShadowMapResolution(value);
		    return true;
	    });
}

std::shared_ptr<DropdownWidget> VxGraphicsPanel::makeShadowCascadesDropdown(int row,
                                                                            const std::shared_ptr<WIDGET> &previous)
{
	std::vector<DropdownChoice> choices = {{"Medium (2)", 2}, {"Highest (3)", 3}};
	// A count other than 2 or 3 gets an item of its own: 1 shows as "(Custom: 1)" at index 2, and
	// stays in the list to be picked again.
	const size_t current = chooseCurrent(choices, pie_getShadowCascades(), true);
	return makeDropdown(
	    row, font_regular, "Cascades:", previous, asOptions(choices), current,
	    [](uint32_t) { return !instancedRenderingUsable(); },
	    [](const std::string &, uint32_t value)
	    {
		    if (!instancedRenderingUsable())
		    {
			    return false;
		    }
		    if (!pie_setShadowCascades(value))
		    {
			    debug(LOG_ERROR, "Failed to set shadow cascades: %u", value);
			    return false;
		    }
		    return true;
	    });
}

std::shared_ptr<DropdownWidget> VxGraphicsPanel::makeShadowModeDropdown(int row,
                                                                        const std::shared_ptr<WIDGET> &previous)
{
	std::vector<DropdownChoice> choices = {{"Fallback Stencil", 0}, {"Shadow Mapping", 1}};
	const size_t current = chooseCurrent(choices, pie_getShadowMode(), false);
	// Only index 1, shadow mapping, depends on instanced rendering; the stencil choice stays open
	// without it. Index and value are the same here, 0 and 1.
	return makeDropdown(
	    row, font_regular_bold, "Shadows Mode:", previous, asOptions(choices), current,
	    [](uint32_t index) { return index == 1 && !instancedRenderingUsable(); },
	    [](const std::string &, uint32_t value)
	    {
		    if (!pie_setShadowMode(value))
		    {
			    debug(LOG_ERROR, "Failed to set shadows mode: %u", value);
			    return false;
		    }
		    return true;
	    });
}
