// What the simulation tells the view, handed to the effects, the console, the panels, the camera and the debugger.
#include "src/main/viewnotifications.h"

#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/debug/scriptdebugger.h"
#include "src/display/effects.h"
#include "src/display/projvisuals.h"
#include "src/display/wreck.h"
#include "src/hci/buildplacement.h"
#include "src/hci/camerainput.h"
#include "src/hci/deliverymove.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/obsoletetoggle.h"
#include "src/hci/reticule.h"
#include "src/hci/transporterforms.h"
#include "src/hci/worldmouse.h"
#include "src/input/keybind.h"
#include "src/objects/droid.h"
#include "src/objects/viewnotify.h"
#include "src/scene/blueprints.h"
#include "src/scene/terrain.h"
#include "src/scene/terrainquality.h"
#include "src/scene/vexcam.h"
#include "src/scene/viewgrid.h"

namespace
{
// Passes one simulation effect on to the effects code. The optional fields go through separate
// setter calls, and a field without a value makes no call, so nothing is overridden for it.
void showEffect(const SimEffect &e)
{
	// These settings are not arguments of addEffect, so they all have to be made before either
	// call below.
	if (e.forPlayer)
	{
		SetEffectForPlayer(*e.forPlayer);
	}
	if (e.scale)
	{
		effectSetNextScale(*e.scale);
	}
	if (e.auxValue)
	{
		effectSetNextAuxValue(*e.auxValue);
	}
	if (e.lifeSpan)
	{
		effectSetNextLifeSpan(*e.lifeSpan);
	}
	if (e.specific)
	{
		effectSetNextSpecific(*e.specific);
	}
	// The birth time also decides whether rotation and velocity count: without one the shorter
	// call is used and e.rotation and e.velocity are ignored.
	if (e.birthTime)
	{
		addEffect(e.position, e.group, e.type, e.specified, e.model, e.lit, *e.birthTime, e.rotation, e.velocity);
	}
	else
	{
		addEffect(e.position, e.group, e.type, e.specified, e.model, e.lit);
	}
}
} // namespace

// Writes the handlers into the one object that viewNotifications() returns by reference, so
// calling it again just assigns the same handlers. No lambda here captures anything, so none
// depends on an object that might go away.
void installViewNotifications()
{
	ViewNotifications &n = viewNotifications();
	n.effect = showEffect;
	n.footprintEffects = addFootprintEffects;
	n.droidBodyParts = throwDroidBodyParts;
	n.droidDebris = throwDroidDebris;
	n.droidDying = [](const DROID *psDroid, const glm::vec3 &velocity)
	{
		// Only the dying effect depends on the droid having been drawn lately; the body parts and
		// debris handlers above are installed without this test.
		if (drawnSinceLastFrame(psDroid->sDisplay.frameNumber))
		{
			addDroidDyingEffect(psDroid, velocity);
		}
	};
	n.shotTrail = projAddTrail;
	n.shotImpact = projImpactEffects;
	n.shotBurst = projImpactBurst;
	n.screenShake = [](uint32_t durationMs, const Vector2i *at)
	{
		// A null position means a shake that happens wherever the view is. The null test has to
		// come first, as the second half reads through the pointer.
		if (at == nullptr || worldPosInViewGrid(at->x, at->y))
		{
			startScreenShake(durationMs);
		}
	};
	n.consoleLine = [](const std::string &text, int justification, int player)
	{ addConsoleMessage(text, justification, player); };
	n.objectRemoved = intInformInterfaceObjectRemoved;
	n.lastBuildersRemoved = []
	{
		// With no placement under way the notification does nothing.
		if (isPlacementActive())
		{
			cancelPlacement();
		}
	};
	n.refreshPanels = intRefreshRequest;
	n.groupDamaged = intGroupDamaged;
	n.commanderGroupDamaged = intCommanderGroupDamaged;
	n.groupChanged = intNotifyGroupChange;
	n.controlGroupsChanged = [](std::optional<uint8_t> group) { intNotifyGroupsChanged(group); };
	n.groundTypesLoaded = loadTerrainTextures;
	n.tileChanged = terrainMarkTileChanged;
	n.extractorRemoved = kf_ExtractorRemoved;
	n.selectedDeliveryPointRemoved = cancelDeliveryReposition;
	n.showObsolete = intGetShowObsolete;
	// Without Ctrl or Shift held the answer is false at once, and the blueprints are not looked
	// at.
	n.queuedBuildTooClose = [](const STRUCTURE_STATS *psStats, Vector2i pos, uint16_t direction)
	{ return isCtrlOrShiftDown() && anyBlueprintTooClose(psStats, pos, direction); };
	n.transporterFull = [](bool full)
	{
		if (full)
		{
			flashMissionButton(IDTRANS_LAUNCH);
		}
		else
		{
			stopMissionButtonFlash(IDTRANS_LAUNCH);
		}
	};
	n.transporterLaunching = [] { intResetInterface(); };
	n.transporterArrived = [](const DROID *psTransporter)
	{
		// Both tests matter: a camera following another droid is left alone, and since
		// vexCamToggle takes no on or off argument, an inactive camera must not reach it.
		if (vexCamTrackedDroid() == psTransporter && vexCamIsActive())
		{
			vexCamToggle();
		}
	};
	// The transporter passed in is ignored, so it must already be selected when this arrives.
	n.transporterFlyingIn = [](const DROID *)
	{
		// Off at once if it follows something else, then on: it takes up the transporter just selected.
		if (vexCamIsActive())
		{
			vexCamReset();
		}
		setVexCamActive(true);
	};
	n.reinforcementsLanding = []
	{
		if (psWScreen != nullptr)
		{
			widgSetUserData(psWScreen, IDTRANS_TIMERLABEL, nullptr);
		}
	};
	n.transporterLanded = intResetTransporterLaunchButton;
	n.transporterLaunchButton = [](DROID *psTransporter)
	{
		// A level's own transporters are made before its interface is up; the mission timer adds their button.
		if (psWScreen != nullptr)
		{
			intAddTransporterLaunchButton(psTransporter);
		}
	};
	n.transporterDisembarking = []
	{
		// The screen is tested before the form is looked up in it; with either absent there is
		// nothing to close.
		if (psWScreen != nullptr && widgGetFromID(psWScreen, IDTRANS_FORM) != nullptr)
		{
			intCloseTransporterForms(false);
		}
	};
	n.unitStatus = setUnitStatusText;
	n.messagesChanged = jsDebugNotifyMessagesChanged;
	n.objectSelected = jsDebugNotifySelected;
	n.researchButtonCount = intGetResearchState;
	n.researchButtonFlash = intUpdateResearchButtonFlash;
}
