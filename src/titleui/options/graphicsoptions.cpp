// The graphics page: terrain appearance and shading, shadows and their detail, lighting, effects, texture limits,
// and the renderer's backend, antialiasing and vertical sync.
#include "src/titleui/options/optionsforms.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/videobackend.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/hci/hcisettings.h"
#include "src/scene/sceneswitches.h"
#include "src/scene/terrainquality.h"
#include "src/texture/texture.h"
#include "src/titleui/widgets/optionsdropdown.h"

#include <string>

namespace
{
using SwapMode = gfx_api::context::swap_interval_mode;

// Guards the cast to SwapMode: only -1 (adaptive), 0 (off) and 1 (on) pass through. A stored 5
// logs a warning and counts as 1. The setting is not corrected here, so the warning comes back
// each time the list is built until another mode is stored.
int to_swap_mode(int stored)
{
	if (stored == -1 || stored == 0 || stored == 1)
		return stored;
	debug(LOG_WARNING, "Invalid vsync value (%d); defaulting to vsync ON", stored);
	return 1;
}

// Labels a stored value that matches none of the fixed choices: 3000 becomes "(Custom: 3000)". The
// text is not translated.
std::string customUnsigned(unsigned value)
{
	return formatToVxString("(Custom: %u)", value).toUtf8();
}

bool instancedRendering()
{
	// The answer is an optional; an empty one counts as "no", so options that depend on it stay
	// unavailable until there is a definite yes.
	const auto can = pie_canUseInstancedRendering();
	return can.has_value() && *can;
}

// Asks for the current quality at each call instead of remembering it, so the conditions and the
// point light choices built on it follow a change of terrain appearance.
bool remastered()
{
	return currentTerrainShaderQuality() == TerrainShaderQuality::HIGH_QUALITY;
}

// An availability result pairs the answer with the reason to show when the answer is no. The
// reason is filled in either way.
OptionInfo::AvailabilityResult checkTerrainShadingQualityAvailable(const OptionInfo &)
{
	return {remastered(),
	        _("Terrain Shading Quality only applies when using terrain appearance: Remastered (HQ)")};
}

// Shared by the options that only matter while shadows are drawn. It reads the live switch, so
// they follow the "Draw Shadows" option.
OptionInfo::AvailabilityResult checkShadowsEnabled(const OptionInfo &)
{
	return {getDrawShadows(), _("Shadows are not enabled.")};
}

// Shadow mapping is taken to be available exactly when instanced rendering is. The handlers for
// shadow resolution and filtering repeat the same test before they apply anything.
OptionInfo::AvailabilityResult checkShadowMappingSupported(const OptionInfo &)
{
	return {instancedRendering(), _("Shadow mapping not available on this system.")};
}

OptionInfo::AvailabilityResult checkAdvancedLightingAvailable(const OptionInfo &)
{
	return {remastered(), _("Advanced lighting is only available when using terrain appearance: Remastered (HQ)")};
}

std::shared_ptr<WIDGET> boolDropdown(std::function<bool()> get, std::function<void(bool)> set, bool refresh = false)
{
	return offOnDropdown(std::move(get), std::move(set), refresh);
}

// Reads the renderer's lighting record, changes one field, and hands it back.
template <typename Change> bool changeLighting(Change change)
{
	// Without a renderer there is no record to change. Returning false makes the callers leave the
	// configuration untouched.
	if (!gfx_api::context::isInitialized())
		return false;
	// This is a copy, so the change takes effect only through setShadowConstants(). Starting from
	// the current record preserves the other fields, for instance the filter size while point
	// lights are switched.
	auto constants = gfx_api::context::get().getShadowConstants();
	change(constants);
	return gfx_api::context::get().setShadowConstants(constants);
}

// Gives 0 when no renderer exists yet, which reduces the antialiasing list to "Off" plus any
// stored value.
int maxAntialiasing()
{
	return gfx_api::context::isInitialized() ? pie_MaxSampleCount() : 0;
}

std::shared_ptr<WIDGET> terrainAppearanceDropdown()
{
	return OptionsDropdown<TerrainShaderQuality>::make(
	    [] {
		    OptionChoices<TerrainShaderQuality> result;
		    // Indexed by the numeric value of the quality, so the order must match the enum. The
		    // strings are only marked here and are translated when the choices are built.
		    const char *const help[] = {
		        N_("The classic terrain appearance from the initial release. Low-resolution, pixel-art textures."),
		        N_("The normal terrain appearance used as the default for more than a decade. Higher-resolution, "
		           "recreated textures."),
		        N_("The remastered, high-quality terrain appearance. High-resolution, with modern bump + specular "
		           "mapping. Requires more memory and a better GPU.")};
		    // The bound must equal the number of help texts above; a new quality needs a new entry
		    // there as well.
		    for (int q = 0; q < 3; ++q)
		    {
			    const auto quality = TerrainShaderQuality(q);
			    OptionChoice<TerrainShaderQuality> choice{terrainQualityDisplayName(q), gettext(help[q]), quality};
			    // An unsupported quality stays in the list but is disabled, which keeps each
			    // choice's index equal to its enum value. The selection below relies on that.
			    choice.disabled = !isSupportedTerrainShaderQualityOption(quality);
			    result.choices.push_back(choice);
		    }
		    const int current = int(currentTerrainShaderQuality());
		    // A negative quality selects index 1, the middle entry. A value past the end is
		    // limited to the last one, so 5 gives index 2.
		    result.currentIdx = current < 0 ? 1 : std::min<size_t>(size_t(current), result.choices.size() - 1);
		    return result;
	    },
	    [](const TerrainShaderQuality &quality) {
		    // Support is tested again when the choice is made, apart from the disabled mark set
		    // when the list was built. This refusal is silent, while a failure to apply is logged.
		    if (!isSupportedTerrainShaderQualityOption(quality))
			    return false;
		    if (applyTerrainShaderQuality(quality))
			    return true;
		    debug(LOG_ERROR, "Failed to set terrain shader quality: %s", terrainQualityDisplayName(int(quality)).c_str());
		    return false;
	    },
	    false, 5);
}

std::shared_ptr<WIDGET> pointLightsDropdown()
{
	return OptionsDropdown<bool>::make(
	    [] {
		    OptionChoices<bool> result;
		    result.choices.push_back({_("Lightmap"),
		                              _("Use a classic lightmap to calculate point lights impacting objects and tiles. "
		                                "(Classic & Normal default. Fastest performance.)"),
		                              false});
		    OptionChoice<bool> perPixel{_("Per-Pixel (HQ)"),
		                                _("Use advanced per-pixel point-lighting to improve visuals. (May impact "
		                                  "performance. Requires a more powerful GPU.)"),
		                                true};
		    // Stays visible but cannot be picked unless the terrain is remastered. Because this is
		    // worked out while the list is built, a change of terrain appearance shows only after
		    // a rebuild.
		    perPixel.disabled = !remastered();
		    result.choices.push_back(perPixel);
		    selectChoiceWithValue(result, vex_getPointLightsPerpixel());
		    return result;
	    },
	    [](const bool &perPixel) {
		    // Only switching on needs remastered terrain; going back to the lightmap is not held
		    // up by this test.
		    if (perPixel && !remastered())
			    return false;
		    // The renderer goes first and the setting is stored only if it accepts. A refused
		    // value is thus never saved, and the player's former setting survives.
		    if (changeLighting([perPixel](auto &c) { c.pointLightsEnabled = perPixel; }))
		    {
			    vex_setPointLightsPerpixel(perPixel);
			    return true;
		    }
		    debug(LOG_ERROR, "Failed to set per pixel point lighting value: %d", int(perPixel));
		    return false;
	    },
	    true, 5);
}

std::shared_ptr<WIDGET> backendDropdown()
{
	return OptionsDropdown<video_backend>::make(
	    [] {
		    OptionChoices<video_backend> result;
		    for (video_backend backend : vxGetAvailableGfxBackendsForCurrentSystem())
			    result.choices.push_back({to_display_string(backend), "", backend});
		    const video_backend current = vex_getGfxBackend();
		    // A stored backend that this system does not offer is added as a last choice, so the
		    // page shows the real setting instead of a wrong one.
		    selectChoiceOrAdd(result, current, to_display_string(current));
		    return result;
	    },
	    [](const video_backend &backend) {
		    // Only the setting is written; the running renderer is not touched, which is why the
		    // option is marked as needing a restart.
		    vex_setGfxBackend(backend);
		    return true;
	    },
	    false, 5);
}

std::shared_ptr<WIDGET> antialiasingDropdown()
{
	return OptionsDropdown<int>::make(
	    [] {
		    OptionChoices<int> result;
		    result.choices.push_back({_("Off"), "", 0});
		    const int maximum = maxAntialiasing();
		    // Doubles from 2 up to the limit: a maximum of 8 gives 2x, 4x and 8x, a maximum of 6
		    // stops at 4x, and 0 or 1 adds nothing after "Off".
		    for (int m = 2; m <= maximum; m *= 2)
			    result.choices.push_back({std::to_string(m) + "x", "", m});
		    const int current = vex_getAntialiasing();
		    // If 16 is stored but the maximum is 8, "16x" is appended and selected. A stored 0
		    // finds "Off", so a "0x" label never appears.
		    selectChoiceOrAdd(result, current, std::to_string(current) + "x");
		    return result;
	    },
	    [](const int &samples) {
		    vex_setAntialiasing(samples);
		    return true;
	    },
	    false, 5);
}

std::shared_ptr<WIDGET> vsyncDropdown()
{
	return OptionsDropdown<SwapMode>::make(
	    [] {
		    OptionChoices<SwapMode> result;
		    // The enum values are made from the same numbers the configuration stores, so the
		    // handler can save the mode with a plain cast back to int.
		    result.choices = {{_("Off"), "", SwapMode(0)}, {_("On"), "", SwapMode(1)}, {_("Adaptive"), "", SwapMode(-1)}};
		    selectChoiceWithValue(result, SwapMode(to_swap_mode(vex_getVsync())));
		    return result;
	    },
	    [](const SwapMode &mode) {
		    // The test for a renderer must come first, because the short-circuit keeps get() from
		    // being called without one. The mode is applied at once and stored only if the
		    // renderer takes it; otherwise the former setting stays.
		    if (!gfx_api::context::isInitialized() || !gfx_api::context::get().setSwapInterval(mode, [] {}))
		    {
			    debug(LOG_INFO, "Vsync mode not supported by system: %d", int(mode));
			    return false;
		    }
		    vex_setVsync(int(mode));
		    return true;
	    },
	    false, 5);
}
} // namespace

std::shared_ptr<OptionsForm> makeGraphicsOptionsForm()
{
	auto form = OptionsForm::make();
	addOptionsSection(*form, "Terrain");
	addOption(*form, OptionInfo("gfx.terrainAppearance", "Terrain Appearance", ""), terrainAppearanceDropdown());
	// Both conditions have to hold: no game may be running and the terrain must be remastered.
	addOption(*form,
	          OptionInfo("gfx.terrainShadingQuality", "Terrain Shading Quality",
	                     "The quality of terrain shading (normal maps, specular highlights, etc). Higher settings "
	                     "improve terrain details at the expense of performance and memory usage.")
	              .addAvailabilityCondition(availableWhenNotInGame)
	              .addAvailabilityCondition(checkTerrainShadingQualityAvailable),
	          OptionsDropdown<int>::make(
	              [] {
		              OptionChoices<int> result;
		              result.choices = {{_("Medium Quality"), "", 512}, {_("High Quality"), "", 1024}};
		              // Only 512 and 1024 are on offer, and a different current size is not added
		              // to the list, in contrast to the shadow and texture size options.
		              selectChoiceWithValue(result, getTerrainShadingQuality());
		              return result;
	              },
	              [](const int &size) {
		              if (setTerrainMappingTexturesMaxSize(size))
			              return true;
		              debug(LOG_ERROR, "Failed to set terrain mapping texture quality: %d", size);
		              return false;
	              },
	              true, 5));

	addOptionsSection(*form, "Shadows");
	// Uses the default of no refresh, while "Terrain Shadows" below passes true for it.
	addOption(*form, OptionInfo("gfx.drawShadows", "Draw Shadows", ""), boolDropdown(getDrawShadows, setDrawShadows));
	addOption(*form,
	          OptionInfo("gfx.drawShadowsTerrain", "Terrain Shadows", "Whether terrain casts shadows.")
	              .addAvailabilityCondition(checkShadowsEnabled)
	              .addAvailabilityCondition(checkShadowMappingSupported),
	          boolDropdown(getTerrainShadows, setTerrainShadows, true), 1);
	addOption(*form,
	          OptionInfo("gfx.shadowResolution", "Shadow Resolution",
	                     "The internal resolution used to render shadow maps. Higher values improve shadow appearance "
	                     "at the expense of performance and memory usage.")
	              .addAvailabilityCondition(checkShadowsEnabled)
	              .addAvailabilityCondition(checkShadowMappingSupported),
	          OptionsDropdown<unsigned>::make(
	              [] {
		              OptionChoices<unsigned> result;
		              result.choices = {{std::string(_("Normal")) + " (2048)", "", 2048u},
		                                {std::string(_("High")) + " (4096)", "", 4096u}};
		              // Taken from the renderer's side and not from the configuration, so the page
		              // shows the resolution in use. A value of 1024 matches no choice and appears
		              // as "(Custom: 1024)".
		              const unsigned current = pie_getShadowMapResolution();
		              selectChoiceOrAdd(result, current, customUnsigned(current));
		              return result;
	              },
	              [](const unsigned &resolution) {
		              // Repeats the availability test, so a call that arrives while shadow mapping
		              // is unsupported changes neither the renderer nor the setting.
		              if (!instancedRendering())
			              return false;
		              if (pie_setShadowMapResolution(resolution))
		              {
			              // Saved only after the renderer has accepted the resolution, so a failed
			              // attempt does not come back at the next start.
			              vex_setShadowMapResolution(resolution);
			              return true;
		              }
		              debug(LOG_ERROR, "Failed to set map resolution: %u", resolution);
		              return false;
	              },
	              false, 5));
	addOption(*form,
	          OptionInfo("gfx.shadowFiltering", "Shadow Filtering",
	                     "How much filtering / smoothing is applied to shadow appearance. Higher settings smooth "
	                     "shadows more at the expense of performance.")
	              .addAvailabilityCondition(checkShadowsEnabled)
	              .addAvailabilityCondition(checkShadowMappingSupported),
	          OptionsDropdown<unsigned>::make(
	              [] {
		              OptionChoices<unsigned> result;
		              result.choices = {{_("Low"), "", 3u}, {_("High"), "", 5u}, {_("Ultra"), "", 7u}};
		              // The renderer's live value wins when there is one; the stored setting only
		              // stands in before the renderer is set up. A size of 9 would be listed as
		              // "(Custom: 9)".
		              const unsigned current = gfx_api::context::isInitialized()
		                                           ? unsigned(gfx_api::context::get().getShadowConstants().shadowFilterSize)
		                                           : vex_getShadowFilterSize();
		              selectChoiceOrAdd(result, current, customUnsigned(current));
		              return result;
	              },
	              [](const unsigned &size) {
		              if (!instancedRendering())
			              return false;
		              // Changes the filter size alone and leaves the point light switch in the
		              // same record as it was. The cast is needed because the record holds a
		              // signed number.
		              if (changeLighting([size](auto &c) { c.shadowFilterSize = int32_t(size); }))
		              {
			              vex_setShadowFilterSize(size);
			              return true;
		              }
		              debug(LOG_ERROR, "Failed to set shadow filter size: %u", size);
		              return false;
	              },
	              false, 5));

	addOptionsSection(*form, "Lighting");
	addOption(*form,
	          OptionInfo("gfx.pointLights", "Point Lights", "")
	              .addAvailabilityCondition(availableWhenNotInGame)
	              .addAvailabilityCondition(checkAdvancedLightingAvailable),
	          pointLightsDropdown());

	addOptionsSection(*form, "Effects");
	// The handler does not look at the chosen value but flips the current state. That matches the
	// choice only when it is called for a real change between the two entries.
	addOption(*form, OptionInfo("gfx.fog", "Fog", ""),
	          OptionsDropdown<bool>::make([] { return offOnChoices(pie_IsFogEnabled()); },
	                                      [](const bool &) {
		                                      // Read once before anything is changed, because both
		                                      // steps below depend on the state from before the
		                                      // switch.
		                                      const bool enabled = pie_IsFogEnabled();
		                                      // Enabled and active are two separate states. When
		                                      // fog is turned off it is first made inactive and
		                                      // then disabled; when it is turned on, only the
		                                      // enabled state is set here.
		                                      if (enabled)
			                                      pie_SetFogActive(false);
		                                      pie_EnableFog(!enabled);
		                                      return true;
	                                      },
	                                      false, 5));
	addOption(*form, OptionInfo("gfx.screenShake", "Screen Shake", ""),
	          boolDropdown(getScreenShakeEnabled, setScreenShakeEnabled));

	addOptionsSection(*form, "Textures");
	addOption(*form,
	          OptionInfo("gfx.textureSizeLimit", "Texture Size Limit",
	                     "Textures larger than the configured limit will be downsampled. Unless running on a system "
	                     "with limited available memory, this should usually be set to the maximum value.")
	              .addAvailabilityCondition(availableWhenNotInGame),
	          OptionsDropdown<unsigned>::make(
	              [] {
		              OptionChoices<unsigned> result;
		              result.choices = {{"512", "", 512u}, {"1024", "", 1024u}, {"2048", "", 2048u}};
		              const unsigned current = unsigned(getTextureSizeSetting());
		              // A stored size outside the three steps, such as 256, is kept as "(Custom:
		              // 256)" instead of being silently replaced.
		              selectChoiceOrAdd(result, current, customUnsigned(current));
		              return result;
	              },
	              [](const unsigned &size) {
		              // The setter's outcome is not checked, so the change is reported as
		              // successful in each case.
		              setTextureSize(int(size));
		              return true;
	              },
	              false, 5));
	addOption(*form,
	          OptionInfo("gfx.lodDistance", "LOD Distance",
	                     "How level of detail (in textures) is preserved as distance increases.")
	              .addAvailabilityCondition(availableWhenNotInGame)
	              .setRequiresRestart(true),
	          OptionsDropdown<int>::make(
	              [] {
		              OptionChoices<int> result;
		              // A bias of 0 stands for the system default, and the sharper setting is
		              // negative, so the values have to stay signed.
		              result.choices = {
		                  {_("Default"), _("The system default (no supplied bias, may result in less sharp visuals)."),
		                   0},
		                  {_("High"), _("Use LOD Distance bias to increase visual sharpness."), -50}};
		              const int current = vex_getLODDistanceBias();
		              // The label is built with std::to_string because customUnsigned() would
		              // misprint a negative number: -100 gives "(Custom: -100)".
		              selectChoiceOrAdd(result, current, "(Custom: " + std::to_string(current) + ")");
		              return result;
	              },
	              [](const int &bias) {
		              // Stores the bias without applying it to the running renderer; the option is
		              // marked as needing a restart.
		              vex_setLODDistanceBias(bias);
		              return true;
	              },
	              false, 5));

	addOptionsSection(*form, "Advanced");
	addOption(*form,
	          OptionInfo("gfx.backend", "Graphics Backend", "")
	              .addAvailabilityCondition(availableWhenNotInGame)
	              .setRequiresRestart(true),
	          backendDropdown());
	addOption(*form,
	          OptionInfo("gfx.antialiasing", "Antialiasing", "")
	              .addAvailabilityCondition(availableWhenNotInGame)
	              .setRequiresRestart(true),
	          antialiasingDropdown());
	// Needs neither a restart nor an availability condition: its handler passes the mode straight
	// to the renderer, even during a game, and a mode that is refused is simply not stored.
	addOption(*form, OptionInfo("gfx.vsync", "Vertical Sync", ""), vsyncDropdown());
	return form;
}
