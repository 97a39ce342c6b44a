// Reticule button records.
#include "reticule.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netplayer.h"

RETBUTSTATS reticuleButtonStates[NUMRETBUTS];
bool reticuleButtonEnabled[NUMRETBUTS] = {};
bool reticuleUp = false;
bool missionResultScreenUp = false;

void setReticuleStats(int buttonId, const std::string &tip, const std::string &filename,
                      const std::string &filenameDown, const std::function<void(int)> &callback)
{
	ASSERT_OR_RETURN(, buttonId >= 0 && buttonId < NUMRETBUTS, "Invalid ButId: %d", buttonId);
	RETBUTSTATS &button = reticuleButtonStates[buttonId];
	button.tip = tip;
	button.filename = filename;
	button.filenameDown = filenameDown;
	button.callback = callback;
	button.downTime = 0;
	button.flashing = false;
	reticuleButtonEnabled[buttonId] = false;
	if (reticuleUp && !filename.empty())
	{
		// The reticule's button widgets come with the widget toolkit; the record is what they show.
		reticuleButtonEnabled[buttonId] = true;
	}
}

namespace
{
// The widget id of each button, by button index.
constexpr uint32_t reticuleWidgetIds[NUMRETBUTS] = {8, 4, 5, 3, 7, 6, 9};
} // namespace

bool intIsReticuleButtonEnabled(uint32_t widgetId)
{
	for (int i = 0; i < NUMRETBUTS; ++i)
	{
		if (reticuleWidgetIds[i] == widgetId)
		{
			return reticuleButtonEnabled[i];
		}
	}
	return false;
}

void stopReticuleButtonFlash(uint32_t widgetId)
{
	for (int i = 0; i < NUMRETBUTS; ++i)
	{
		if (reticuleWidgetIds[i] == widgetId)
		{
			reticuleButtonStates[i].flashing = false;
			reticuleButtonStates[i].flashCounter = 0;
		}
	}
}

void intShowReticuleWidget(int buttonId)
{
	ASSERT_OR_RETURN(, buttonId >= 0 && buttonId < NUMRETBUTS, "Invalid ButId: %d", buttonId);
	// The panels the buttons open (manufacture, research, build, design, intelligence, commanders).
	VX_NOT_BUILT_YET("reticule panels");
	const RETBUTSTATS &button = reticuleButtonStates[buttonId];
	if (button.callback)
	{
		button.callback(static_cast<int>(selectedPlayer));
	}
}
