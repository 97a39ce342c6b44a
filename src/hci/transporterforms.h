// The transporter panels of the in-game screen: pick a transporter, see and unload its cargo, load units waiting off
// world, and the launch button.
#pragma once

#include <cstdint>

struct DROID;
class WIDGET;
struct W_CONTEXT;

enum : uint32_t
{
	IDTRANS_FORM = 9000,
	IDTRANS_CLOSE = 9002,
	IDTRANS_CONTENTFORM = 9003,
	IDTRANS_CONTCLOSE = 9005,
	IDTRANS_DROIDS = 9006,
	IDTRANS_DROIDTAB = 9007,
	IDTRANS_DROIDCLOSE = 9008,
	IDTRANS_LAUNCH = 9010,
	IDTRANS_START = 9100,
	IDTRANS_END = 9199,
	IDTRANS_STATSTART = 9200,
	IDTRANS_STATEND = 9299,
	IDTRANS_CONTSTART = 9300,
	IDTRANS_CONTEND = 9399,
	IDTRANS_DROIDSTART = 9400,
	IDTRANS_DROIDEND = 9499,
	IDTRANS_CAPACITY = 9500,
	IDTRANS_REPAIRBARSTART = 9600,
	// The mission interface's timer button and transporter timer.
	IDTRANS_MISSIONTIMER = 11000,
	IDTRANS_TIMERLABEL = 11010,
	IDTRANS_TIMERFORM = 11012,
};

// Opens or rebuilds the panels; the transporter may be null (the first one not in flight is shown).
bool intAddTransporter(DROID *psSelected, bool offWorld);
bool intAddTransContentsForm();
bool intAddDroidsAvailForm();
bool intAddTransporterLaunchButton(DROID *psTransporter);
void intDeleteTransporterLaunchButton();
void intResetTransporterLaunchButton();
void intHandleTransporterClick(uint32_t id);
void intTransporterAddDroid(uint32_t id);
void intRefreshTransporter();
void intRemoveTransporterForms(bool keepMode);
void intCloseTransporterForms(bool keepMode);
// Per-frame text of a capacity label: places in use, "%02d/10".
void updateCapacityLabel(WIDGET *psWidget, W_CONTEXT *psContext);
// The launch command of the launch button.
void intHandleTransporterLaunch();
// Start or stop the flashing of the launch button (9010) or the mission timer button (11000).
void flashMissionButton(uint32_t id);
void stopMissionButtonFlash(uint32_t id);
