// The settings store's setter rules, defaults and names, and the reports its hook receives.
#include "lib/settings/vexmoorconfig.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<std::string, std::string>> reports;
int gfxSaves = 0;

void recordChange(const char *name, const std::string &value)
{
	reports.emplace_back(name, value);
}

bool countGfxSave()
{
	++gfxSaves;
	return true;
}

class SettingsStore : public ::testing::Test
{
protected:
	// The order matters: the hook is already installed while the defaults are restored, so the
	// clearing comes last and throws away whatever the reset reported.
	void SetUp() override
	{
		VexSettingsHooks hooks;
		hooks.changed = recordChange;
		hooks.saveGfxConfig = countGfxSave;
		vex_setHooks(hooks);
		vex_resetToDefaults();
		reports.clear();
		gfxSaves = 0;
	}
	void TearDown() override { vex_setHooks(VexSettingsHooks()); }
};

using Report = std::pair<std::string, std::string>;

// Only setters and getters that deal in plain int fit a row; the unsigned settings are checked one
// by one after the table.
struct IntCase
{
	void (*set)(int);
	int (*get)();
	int input;
	int expected;
};
}

TEST_F(SettingsStore, ClampingSettersFollowTheirRules)
{
	// The rows follow different rules. Lag kick turns a negative input into 0 but lifts 7 to 15,
	// desync kick has a floor of 10, and the FMV mode goes round instead of clamping: 4 becomes 1
	// and -1 becomes 2.
	const IntCase cases[] = {
	    {vex_setHostAutoLagKickSeconds, vex_getHostAutoLagKickSeconds, -3, 0},
	    {vex_setHostAutoLagKickSeconds, vex_getHostAutoLagKickSeconds, 7, 15},
	    {vex_setHostAutoLagKickSeconds, vex_getHostAutoLagKickSeconds, 16, 16},
	    {vex_setHostAutoDesyncKickSeconds, vex_getHostAutoDesyncKickSeconds, 10, 10},
	    {vex_setHostAutoDesyncKickSeconds, vex_getHostAutoDesyncKickSeconds, 3, 10},
	    {vex_setHostAutoDesyncKickSeconds, vex_getHostAutoDesyncKickSeconds, 11, 11},
	    {vex_setHostAutoNotReadyKickSeconds, vex_getHostAutoNotReadyKickSeconds, 1, 15},
	    {vex_setHostAutoLagKickAggressiveness, vex_getHostAutoLagKickAggressiveness, 0, 1},
	    {vex_setHostAutoLagKickAggressiveness, vex_getHostAutoLagKickAggressiveness, 12, 10},
	    {vex_setLODDistanceBias, vex_getLODDistanceBias, -500, -200},
	    {vex_setLODDistanceBias, vex_getLODDistanceBias, 300, 200},
	    {vex_setFMVmode, vex_getFMVmode, 4, 1},
	    {vex_setFMVmode, vex_getFMVmode, -1, 2},
	};
	for (const auto &c : cases)
	{
		// Without this reset a setter that ignored its input could pass on the previous row's
		// result: desync 3 must give 10, and the row before it has just stored 10.
		vex_resetToDefaults();
		c.set(c.input);
		EXPECT_EQ(c.get(), c.expected) << "input " << c.input;
	}

	// Zero is kept as a value of its own, while a small non-zero input is raised: 2 minutes become
	// 4, and further down a visibility of 20 becomes 50.
	vex_setInactivityMinutesMP(0);
	EXPECT_EQ(vex_getInactivityMinutesMP(), 0u);
	vex_setInactivityMinutesMP(2);
	EXPECT_EQ(vex_getInactivityMinutesMP(), 4u);
	vex_setGameTimeLimitMinutesMP(29);
	EXPECT_EQ(vex_getGameTimeLimitMinutesMP(), 30u);
	vex_setOptionsButtonVisibility(0);
	EXPECT_EQ(vex_getOptionsButtonVisibility(), 0);
	vex_setOptionsButtonVisibility(20);
	EXPECT_EQ(vex_getOptionsButtonVisibility(), 50);
	vex_setOptionsButtonVisibility(200);
	EXPECT_EQ(vex_getOptionsButtonVisibility(), 100);
	vex_setCursorScale(50);
	EXPECT_EQ(vex_getCursorScale(), 100u);
	vex_setCursorScale(150);
	EXPECT_EQ(vex_getCursorScale(), 150u);
	vex_setOpenSpectatorSlotsMP(300);
	EXPECT_EQ(vex_getOpenSpectatorSlotsMP(), 10);
}

TEST_F(SettingsStore, StepSettersIgnoreOffStepValuesAndReportAccepted)
{
	// Both values are refused, not rounded: the zoom stays at the 2600 left by the reset, and the
	// hook hears nothing.
	vex_setMapZoom(2500);
	vex_setMapZoom(5200);
	EXPECT_EQ(vex_getMapZoom(), 2600);
	EXPECT_TRUE(reports.empty());
	vex_setMapZoom(1600);
	EXPECT_EQ(vex_getMapZoom(), 1600);
	EXPECT_EQ(reports, std::vector<Report>({{"mapZoom", "1600"}}));

	vex_setRadarZoom(10);
	EXPECT_EQ(vex_getRadarZoom(), 24);
	vex_setCameraSpeed(150);
	EXPECT_EQ(vex_getCameraSpeed(), 2500);
	vex_setMapZoomRate(250);
	EXPECT_EQ(vex_getMapZoomRate(), 250);
	EXPECT_EQ(reports.back(), Report("mapZoomRate", "250"));
}

TEST_F(SettingsStore, ColourAndShadowMapRules)
{
	// Colour 2 is replaced by 0, and the single report carries the stored value, not the requested
	// one.
	vex_setSPcolor(2);
	EXPECT_EQ(vex_getSPcolor(), 0);
	EXPECT_EQ(reports, std::vector<Report>({{"SPcolor", "0"}}));
	vex_setSPcolor(5);
	EXPECT_EQ(vex_getSPcolor(), 5);

	// 2048 goes in first so that the refused 3000 has a known value to leave in place.
	vex_setShadowMapResolution(2048);
	vex_setShadowMapResolution(3000);
	EXPECT_EQ(vex_getShadowMapResolution(), 2048u);
	vex_setShadowMapResolution(1024);
	EXPECT_EQ(vex_getShadowMapResolution(), 1024u);
	vex_setShadowMapResolution(0);
	EXPECT_EQ(vex_getShadowMapResolution(), 0u);
}

TEST_F(SettingsStore, DefaultsAndEnumNames)
{
	// Two settings are moved off their defaults first, so the reset has something to undo.
	vex_setWidth(2000);
	vex_setServerName("x");
	vex_resetToDefaults();
	EXPECT_EQ(vex_getWidth(), 1024);
	EXPECT_EQ(vex_getFullscreenScreen(), -1);
	EXPECT_EQ(vex_getOldLogsLimit(), 50);
	EXPECT_TRUE(vex_getServerName().empty());

	// Starting from num_backends shows whether the variable was written: a known name must replace
	// it, an unknown one must leave it alone.
	JS_BACKEND js = JS_BACKEND::num_backends;
	EXPECT_TRUE(jsBackendFromString("QuickJS", js));
	EXPECT_EQ(js, JS_BACKEND::quickjs);
	js = JS_BACKEND::num_backends;
	EXPECT_FALSE(jsBackendFromString("none", js));
	EXPECT_EQ(js, JS_BACKEND::num_backends);
	ConnectionProviderType p = ConnectionProviderType::TCP;
	EXPECT_TRUE(connectionProviderTypeFromString("GNS", p));
	EXPECT_EQ(p, ConnectionProviderType::GNS);
	EXPECT_EQ(to_string(ConnectionProviderType::TCP), "tcp");
	EXPECT_EQ(to_string(static_cast<ConnectionProviderType>(7)), "");
}

TEST_F(SettingsStore, GraphicsChoiceIsWrittenThroughTheHookOnly)
{
	EXPECT_TRUE(vex_saveGfxConfig());
	EXPECT_EQ(gfxSaves, 1);
	// Without a settings file above the store, the write is refused and nothing else happens.
	vex_setHooks(VexSettingsHooks());
	EXPECT_FALSE(vex_saveGfxConfig());
	// A setter still stores its value when no hook is installed.
	vex_setDisplayScale(150);
	EXPECT_EQ(vex_getDisplayScale(), 150u);
	EXPECT_EQ(gfxSaves, 1);
	EXPECT_TRUE(reports.empty());
}
