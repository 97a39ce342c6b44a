// The key functions: camera and view, selection and groups, game flow and debug. Those whose owner is not built yet
// say so once in the log.
#include "src/input/keybind.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <physfs.h>

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/framework/version.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gputiming.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netstatus.h"
#include "lib/netplay/replay.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/frame.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/multiplay/debugmode.h"
#include "src/data/levels.h"
#include "src/droid/difficulty.h"
#include "src/droid/formationspeed.h"
#include "src/droid/order.h"
#include "src/droid/orderdef.h"
#include "src/hci/buildplacement.h"
#include "src/hci/camerainput.h"
#include "src/hci/chatdialog.h"
#include "src/hci/controlgroups.h"
#include "src/hci/hci.h"
#include "src/hci/hcisettings.h"
#include "src/hci/ingameop.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intorder.h"
#include "src/hci/missiontimer.h"
#include "src/hci/multimenu.h"
#include "src/hci/radar.h"
#include "src/hci/radarzoom.h"
#include "src/hci/reticule.h"
#include "src/hci/unitselection.h"
#include "src/hci/viewzoom.h"
#include "src/hci/worldmouse.h"
#include "src/input/context.h"
#include "src/input/inputmanager.h"
#include "src/input/keyfeedback.h"
#include "src/main/clparse.h"
#include "src/main/loop.h"
#include "src/main/startup.h"
#include "src/map/mapgrid.h"
#include "src/map/visibility.h"
#include "src/mission/message.h"
#include "src/mission/scores.h"
#include "src/multiplay/debugmappings.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/scriptmessages.h"
#include "src/multiplay/structuremessages.h"
#include "src/multiplay/textmessage.h"
#include "src/multiplay/unitmessages.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/missionlists.h"
#include "src/objects/objmem.h"
#include "src/objects/selection.h"
#include "src/save/savegame.h"
#include "src/save/saveload.h"
#include "src/scene/atmos.h"
#include "src/scene/camera.h"
#include "src/scene/sceneswitches.h"
#include "src/scene/tilelevels.h"
#include "src/scene/vexcam.h"
#include "src/screens/ingameoptions.h"
#include "src/screens/onlookerwidgets.h"
#include "src/script/scriptevents.h"
#include "src/script/scriptmanager.h"
#include "src/services/activity.h"
#include "src/stats/availability.h"
#include "src/stats/research.h"
#include "src/stats/researchresult.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"
#include "src/titleui/frontend.h"
#include "src/titleui/options/optionsforms.h"

// Carries out the actions that bindings call. Plain functions are bound as they stand, while
// factories such as kf_Zoom return a closure that keeps its arguments until the key is pressed. An
// action typically checks whether it may run (network game, tutorial, player slot), changes state
// shared with the rest of the game such as playerCamera, the selection flags or the game speed,
// and reports on the console. Little is kept between presses: the last derrick visited, the cursor
// mode to return to, the reveal state from before god mode and the beacon texts.
bool allowOtherKeyPresses = true;

namespace keyfeedback
{
void systemLine(const std::string &text)
{
	addConsoleMessage(text, 0, CONSOLE_SYSTEM);
}

void infoLine(const std::string &text)
{
	addConsoleMessage(text, 0, CONSOLE_INFO);
}

// Returns true when the caller must stop. It prints its refusal itself, so a caller that tests
// playerGuard first stays silent for spectators.
bool refuseInMultiplayer()
{
	if (isMultiplayerNetworkGame())
	{
		systemLine(_("Sorry, that cheat is disabled in multiplayer games."));
		return true;
	}
	return false;
}

void announceCheat(const char *phrase)
{
	char line[256];
	snprintf(line, sizeof(line), _("(Player %u) is using cheat :%s"), selectedPlayer, phrase);
	broadcastSystemChatText(line);
}

// True for slots 0 to 10 unless the slot is marked as a spectator; a slot with no entry in
// NetPlay.players counts as a player. Callers use it before they index the object lists with
// selectedPlayer.
bool playerGuard()
{
	return selectedPlayer <= 10 &&
	       !(selectedPlayer < NetPlay.players.size() && NetPlay.players[selectedPlayer].isSpectator);
}

std::string buildInfoLine()
{
	char line[128];
	snprintf(line, sizeof(line), _("Built: %s %s"), getCompileDateString(), __TIME__);
	return line;
}
} // namespace keyfeedback

using namespace keyfeedback;

namespace
{
// The next widget pass opens the panel as if the reticule button had been clicked.
void chooseReticuleButton(uint32_t id, bool guarded)
{
	// An unguarded button also works for spectators, which is how research and intelligence are
	// opened. A disabled button ignores the key in either case.
	if ((!guarded || playerGuard()) && intIsReticuleButtonEnabled(id))
	{
		setKeyButtonMapping(id);
	}
}

// The frame's real-time step in seconds, at most 166 ms.
float frameStep()
{
	// The cap keeps a long stall from swinging the view: at 32768 units a second, 166 ms turn the
	// camera by 5439 units, about 30 degrees of the 65536 in a full turn.
	return float(std::min<uint32_t>(deltaRealTime, 166)) / 1000.f;
}

void faceDirection(int32_t yaw, const char *line)
{
	playerCamera.r.y = yaw;
	// Following is toggled only while it is on, so this can end it but not start it.
	if (vexCamIsActive())
	{
		vexCamToggle();
	}
	infoLine(_(line));
}

uint32_t packSpeed(GameTimeFraction f)
{
	// The numerator goes in the low half and the denominator in the high half: 3/2 becomes
	// 0x00020003. The uint16_t casts keep a negative value from spilling its sign bits into the
	// other half.
	return uint32_t(uint16_t(f.numerator)) | (uint32_t(uint16_t(f.denominator)) << 16);
}

GameTimeFraction unpackSpeed(uint32_t packed)
{
	return GameTimeFraction{int16_t(packed & 0xffff), int16_t(packed >> 16)};
}

// Must stay in ascending order, because kf_SpeedUp and kf_SlowDown search it by bisection.
const std::array<GameTimeFraction, 20> gameSpeedSteps{{{0, 1}, {1, 1000}, {1, 100}, {1, 40}, {1, 8},  {1, 5},  {1, 3},
                                                       {1, 2}, {3, 4},    {1, 1},   {5, 4},  {3, 2},  {2, 1},  {5, 2},
                                                       {3, 1}, {10, 1},   {20, 1},  {30, 1}, {60, 1}, {100, 1}}};

bool speedLess(GameTimeFraction a, GameTimeFraction b)
{
	// Cross-multiplies to compare exactly, without division: 3/4 is below 1/1 because 3 * 1 < 1 *
	// 4. This holds for positive denominators, and products of 16-bit values fit in 32 bits.
	return int32_t(a.numerator) * b.denominator < int32_t(b.numerator) * a.denominator;
}

// The mode kf_toggleTrapCursor goes back to from Disabled; Enabled until a press has recorded
// another.
TrapCursorMode rememberedTrapMode = TrapCursorMode::Enabled;
} // namespace

void kf_NoAssert()
{
	debug_disableAssertTrap();
	systemLine(_("Asserts turned off"));
	debug(LOG_ERROR, "Asserts turned off");
}

void screenshotKeyAction()
{
	kf_ScreenDump();
}

bool shouldTrapCursor()
{
	switch (vex_getTrapCursor())
	{
	case TrapCursorMode::Disabled:
		return false;
	case TrapCursorMode::Enabled:
		return true;
	default:
		// Automatic mode traps the cursor while the window is fullscreen or maximized.
		return vxIsFullscreen() || vxIsMaximized();
	}
}

void togglePauseMode()
{
	if (isMultiplayerNetworkGame())
	{
		return;
	}
	// Both branches handle the same four pause flags and the game clock. A flag added to one must
	// be added to the other, or it would stay set after the pause.
	if (isGamePaused())
	{
		setGamePaused(false);
		setConsolePaused(false);
		setScriptPaused(false);
		setScrollPaused(false);
		if (shouldTrapCursor())
		{
			vxGrabMouse();
		}
		// Takes the pause lines written by the other branch off the screen again.
		clearActiveConsoleMessages();
		resumeGameTime();
		return;
	}
	setGamePaused(true);
	setConsolePaused(true);
	setScriptPaused(true);
	setScrollPaused(true);
	vxReleaseMouse();
	stopGameTime();
	const auto centred = [](const std::string &text) { addConsoleMessage(text, 2, CONSOLE_SYSTEM); };
	centred(_("PAUSED"));
	const char *level = levGetCurrentLevelName();
	const auto levelLine = [&]
	{
		// Empty names are skipped as well as null ones, since gettext answers an empty message id
		// with the catalogue's header.
		if (level != nullptr && level[0] != '\0')
		{
			centred(_(level));
		}
	};
	switch (ActivityManager::instance().getCurrentGameMode())
	{
	case ActivityManager::GameMode::SKIRMISH:
		centred(_("SKIRMISH"));
		levelLine();
		break;
	case ActivityManager::GameMode::CHALLENGE:
		centred(_("CHALLENGE"));
		levelLine();
		break;
	case ActivityManager::GameMode::CAMPAIGN:
	{
		centred(_("CAMPAIGN"));
		levelLine();
		// Indexed by the difficulty level, so the order must match levels 0 to 4. A level outside
		// that range prints no line.
		static const char *const difficulties[] = {N_("DIFFICULTY: SUPER EASY"), N_("DIFFICULTY: EASY"),
		                                           N_("DIFFICULTY: NORMAL"), N_("DIFFICULTY: HARD"),
		                                           N_("DIFFICULTY: INSANE")};
		const int difficulty = getDifficultyLevel();
		if (difficulty >= 0 && difficulty < int(std::size(difficulties)))
		{
			centred(_(difficulties[difficulty]));
		}
		break;
	}
	default:
		levelLine();
		break;
	}
	centred(debugInputManager().debugMappingsAllowed() ? _("CHEATS: ENABLED") : _("CHEATS: DISABLED"));
}

void InputManager_setKeyMapJsonPath(const std::string &path)
{
	gInputManager().setKeyMapJsonPath(path);
}

void tryChangeSpeed(uint32_t newMod, uint32_t oldMod)
{
	if (isMultiplayerNetworkGame())
	{
		if (!bInTutorial)
		{
			systemLine(_("Sorry, but game speed cannot be changed in multiplayer."));
		}
		return;
	}
	if (bInTutorial)
	{
		return;
	}
	const GameTimeFraction next = unpackSpeed(newMod), old = unpackSpeed(oldMod);
	const int n = next.numerator, d = next.denominator;
	// Without debug mappings the speed must be above 0 and at most 2: 2/1 passes as 2 <= 2, while
	// 5/2 fails as 5 > 4 and 0/1 fails the lower bound. The refusal is silent.
	if (!debugInputManager().debugMappingsAllowed() && !(0 < n && n <= 2 * d))
	{
		return;
	}
	char text[32];
	if (d == 1)
	{
		snprintf(text, sizeof(text), "%d", n);
	}
	else
	{
		const float x = float(n) / float(d);
		// Slower speeds get more decimals so that they do not round away: 3/2 prints as 1.5, 1/3
		// as 0.33 and 1/8 as 0.125.
		snprintf(text, sizeof(text), x > 0.4f ? "%.1f" : x > 0.15f ? "%.2f" : "%.3f", double(x));
	}
	char line[128];
	if (n == d)
	{
		snprintf(line, sizeof(line), "%s", _("Game Speed Reset"));
	}
	else
	{
		// The old speed serves only to choose the wording; the new one is applied below whichever
		// way it goes.
		snprintf(line, sizeof(line),
		         speedLess(old, next) ? _("Game Speed Increased to %s") : _("Game Speed Reduced to %s"), text);
	}
	infoLine(line);
	setGameTimeModifier(next);
}

// Camera and view.

KeyFunction kf_Zoom(int multiplier)
{
	// The factor is copied into the closure because the key is pressed long after this function
	// has returned.
	return [multiplier]
	{
		zoomViewDistanceBy(multiplier * vex_getMapZoomRate());
	};
}

KeyFunction kf_RadarZoom(int multiplier)
{
	return [multiplier]
	{
		const uint8_t current = radarZoomLevel();
		uint8_t next = uint8_t(current + 4 * multiplier);
		// Holds the level between 8 and 64 in steps of 4: from 64 a step up gives 68 and is cut
		// back to 64, from 8 a step down gives 4 and is raised to 8. Both then equal the current
		// level and end below without message or sound.
		next = std::min<uint8_t>(next, 64);
		if (next < 9)
		{
			next = 8;
		}
		if (next == current)
		{
			return;
		}
		char line[64];
		snprintf(line, sizeof(line), _("Setting radar zoom to %u"), unsigned(next));
		infoLine(line);
		SetRadarZoom(next);
		// Reads the level back, so the setting stores what the radar now uses and not what was
		// asked for.
		vex_setRadarZoom(radarZoomLevel());
		audio_PlayTrack(ID_SOUND_BEEP5);
	};
}

KeyFunction kf_ScrollCamera(int x, int y)
{
	return [x, y]
	{
		// Adds instead of assigning, so two directions combine into a diagonal and opposite ones
		// cancel out.
		scrollDirLeftRight += x;
		scrollDirUpDown += y;
	};
}

KeyFunction kf_JumpToUnits(int droidType)
{
	return [droidType]
	{
		if (playerGuard())
		{
			selNextSpecifiedUnit(droidType);
		}
	};
}

KeyFunction kf_JumpToMapMarker(unsigned x, unsigned z, int yaw)
{
	// The place is fixed when the marker is made, not when the key is pressed; updateMapMarkers
	// passes in the camera's position and yaw of that moment.
	return [x, z, yaw]
	{
		// A jump during a slide is dropped, not queued.
		if (vexCamIsSliding())
		{
			return;
		}
		playerCamera.p.x = int32_t(x);
		playerCamera.p.z = int32_t(z);
		playerCamera.r.y = yaw;
		if (vexCamIsActive())
		{
			vexCamToggle();
		}
	};
}

void kf_RotateLeft()
{
	// Half a turn per second of real time, whatever the frame rate, up to the cap in frameStep.
	playerCamera.r.y += int32_t(frameStep() * 32768);
}

void kf_RotateRight()
{
	playerCamera.r.y -= int32_t(frameStep() * 32768);
	// Brings the yaw back into the turn once it drops below 0: 100 less a step of 524 gives -424,
	// which becomes 65112.
	if (playerCamera.r.y < 0)
	{
		playerCamera.r.y += 65536;
	}
}

void kf_PitchBack()
{
	// Together with the floor in kf_PitchForward this holds the pitch between 49516 and 65353. The
	// upper end stops short of the full turn of 65536, so the angle does not wrap.
	playerCamera.r.x = std::min(playerCamera.r.x + int32_t(frameStep() * 32768), 65353);
}

void kf_PitchForward()
{
	playerCamera.r.x -= int32_t(frameStep() * 32768);
	if (playerCamera.r.x < 49517)
	{
		playerCamera.r.x = 49516;
	}
}

void kf_ResetPitch()
{
	// Lies inside the limits of the two pitch keys. The view distance is reset along with the
	// angle.
	playerCamera.r.x = 58254;
	setViewDistance(2600);
}

void kf_SeekNorth()
{
	faceDirection(0, "View Aligned to North");
}

void kf_FaceNorth()
{
	faceDirection(0, "View Aligned to North");
}

void kf_FaceSouth()
{
	faceDirection(32768, "View Aligned to South");
}

void kf_FaceEast()
{
	faceDirection(16384, "View Aligned to East");
}

void kf_FaceWest()
{
	faceDirection(49152, "View Aligned to West");
}

void kf_CentreOnBase()
{
	if (!playerGuard())
	{
		return;
	}
	for (const STRUCTURE *psStruct : apsStructLists[selectedPlayer])
	{
		// Takes the first headquarters in the list and returns, so the message at the end is
		// reached only when there is none.
		if (psStruct->pStructureType != nullptr && psStruct->pStructureType->type == REF_HQ)
		{
			systemLine(_("Centered on player HQ, direction NORTH"));
			playerCamera.p.x = psStruct->pos.x;
			// The map's y axis is the camera's z, which is why pos.y goes to p.z.
			playerCamera.p.z = psStruct->pos.y;
			playerCamera.r.y = 0;
			if (vexCamIsActive())
			{
				vexCamToggle();
			}
			return;
		}
	}
	systemLine(_("Unable to locate HQ!"));
}

namespace
{
// The derrick the last jump went to. It is kept as the structure rather than a list position, since the
// extractor lists are cleared and swapped by loads and off-world missions; a structure that is no longer in the
// list starts the cycle again at the first derrick.
const STRUCTURE *extractorJumpAt = nullptr;
// Kept apart from the pointer: while false, the address above is not compared with anything.
bool extractorJumpValid = false;
} // namespace

void kf_JumpToResourceExtractor()
{
	if (!playerGuard())
	{
		return;
	}
	const auto &extractors = apsExtractorLists[selectedPlayer];
	if (extractors.empty())
	{
		systemLine(_("Unable to locate any oil derricks!"));
		return;
	}
	auto next = extractors.begin();
	if (extractorJumpValid)
	{
		// Compares addresses without following the old pointer, so a derrick that has left the
		// list does no harm here. With A, B and C in the list the presses go A, B, C and then A
		// again, because the last one has no successor.
		const auto at = std::find(extractors.begin(), extractors.end(), extractorJumpAt);
		if (at != extractors.end() && std::next(at) != extractors.end())
		{
			next = std::next(at);
		}
	}
	extractorJumpAt = *next;
	extractorJumpValid = true;
	if (extractorJumpAt == nullptr)
	{
		systemLine(_("Unable to locate any oil derricks!"));
		return;
	}
	playerCamera.r.y = 0;
	// A shift by 7 divides by 128 to turn a world position into a tile: 1000 >> 7 is tile 7.
	centreViewOnTile(extractorJumpAt->pos.x >> 7, extractorJumpAt->pos.y >> 7);
}

void kf_JumpToUnassignedUnits()
{
	if (playerGuard())
	{
		selNextUnassignedUnit();
	}
}

void kf_MoveToLastMessagePos()
{
	int32_t x = 0, y = 0, z = 0;
	// A position with x or y equal to 0 is taken as no place at all, and the view stays where it
	// is.
	if (audio_GetPreviousQueueTrackPos(&x, &y, &z) && x != 0 && y != 0)
	{
		centreViewOnTile(x / TILE_UNITS, y / TILE_UNITS);
	}
}

void kf_ToggleCamera()
{
	if (!vexCamIsActive())
	{
		// Any shake is stopped before following begins; when following is about to end it is left
		// alone.
		shakeStop();
	}
	vexCamToggle();
}

void kf_ToggleRadar()
{
	radarOnScreen = !radarOnScreen;
}

void kf_ToggleRadarTerrain()
{
	static const char *const modeLines[] = {N_("Radar showing terrain"), N_("Radar showing height"),
	                                        N_("Radar blending terrain and height"),
	                                        N_("Radar showing only objects")};
	// Runs 0, 1, 2, 3 and back to 0. The clamp below covers a stored value under the range: -5
	// becomes -4 here, and the line for 0 is shown.
	radarTerrainMode = radarTerrainMode < 3 ? radarTerrainMode + 1 : 0;
	infoLine(_(modeLines[std::clamp(radarTerrainMode, 0, 3)]));
}

void kf_ToggleRadarAllyEnemy()
{
	// The settings file keeps this switch, and the console's player colours follow it too.
	radarObjectMode = !radarObjectMode;
	infoLine(radarObjectMode ? _("Radar showing friend-foe colors") : _("Radar showing player colors"));
	resizeRadar();
}

void kf_ToggleShadows()
{
	setDrawShadows(!getDrawShadows());
}

void kf_ToggleSensorDisplay()
{
	if (isMultiplayerNetworkGame())
	{
		systemLine(_("Sorry, that cheat is disabled in multiplayer games."));
		return;
	}
	showWeaponRanges = !showWeaponRanges;
	systemLine(showWeaponRanges ? _("Lets us see what you see!") : _("Fine, weapon & sensor display is off!"));
}

void kf_ToggleEnergyBars()
{
	switch (cycleEnergyBarMode())
	{
	case 0:
		systemLine(_("Only displaying energy bars when selected"));
		break;
	case 1:
		systemLine(_("Always displaying energy bars for units"));
		break;
	default:
		systemLine(_("Always displaying energy bars for units and structures"));
		break;
	}
}

void kf_ToggleOverlays()
{
	// Turns the overlays off only when they are on, no chat is open and the game is not paused. In
	// any other situation the key turns them on, so an open chat or a pause does not lose its
	// widgets to it.
	widgSetInputEnabled(!(widgGetInputEnabled() && !isChatUp() && !isGamePaused()));
}

void kf_ToggleFPS()
{
	showFPSEnabled = !showFPSEnabled;
	infoLine(showFPSEnabled ? _("FPS display is enabled.") : _("FPS display is disabled."));
}

void kf_ToggleUnitCount()
{
	showUnitCountEnabled = !showUnitCountEnabled;
	infoLine(showUnitCountEnabled ? _("Unit count display is enabled.") : _("Unit count display is disabled."));
}

void kf_ToggleVerticalRotation()
{
	setReverseRotation(!getReverseRotation());
	infoLine(getReverseRotation() ? _("Vertical rotation direction: Flipped")
	                              : _("Vertical rotation direction: Normal"));
}

void kf_ToggleScreenShake()
{
	setScreenShakeEnabled(!getScreenShakeEnabled());
	infoLine(getScreenShakeEnabled() ? _("Screen shake when things die: On") : _("Screen shake when things die: Off"));
}

void kf_ExtractorRemoved(const STRUCTURE *psStructure)
{
	// Forgets the derrick once it is removed, since a structure built later could receive the same
	// address and be mistaken for it. The next jump then begins at the first derrick.
	if (extractorJumpValid && extractorJumpAt == psStructure)
	{
		extractorJumpValid = false;
	}
}

void kf_ResetExtractorJump()
{
	extractorJumpValid = false;
}

// Selection, groups and orders.

void kf_SelectGrouping(unsigned group)
{
	if (!playerGuard())
	{
		return;
	}
	// The first press selects the group; a press while it is selected centres the camera on it.
	bool plainSelection = false, selectedAny = false;
	if (apsDroidLists[selectedPlayer].empty())
	{
		selectedAny = activateGroup(selectedPlayer, group);
		plainSelection = true;
	}
	else
	{
		bool groupSelected = false;
		// One pass does two things: it deselects droids outside the group and notes whether a
		// member is already selected. A single selected member is enough to make this press move
		// the camera.
		for (DROID *psDroid : apsDroidLists[selectedPlayer])
		{
			if (psDroid->selected && psDroid->group != group)
			{
				psDroid->selected = false;
			}
			groupSelected = groupSelected || (psDroid->selected && psDroid->group == group);
		}
		if (groupSelected)
		{
			activateGroupAndMove(selectedPlayer, group);
		}
		else
		{
			selectedAny = activateGroup(selectedPlayer, group);
			plainSelection = true;
		}
	}
	// Reported on both paths, like the script event at the end, even if the group turned out to be
	// empty.
	intNotifyGroupsChanged(static_cast<uint8_t>(group));
	// The spoken reply belongs to the first press that really selects something; the press that
	// centres the camera is silent.
	if (plainSelection && selectedAny && vex_getAudioCueGroupReporting())
	{
		// Relies on the group sounds having consecutive ids: group 3 plays ID_SOUND_GROUP_0 + 3.
		// The radio click likewise picks one of six ids in a row.
		audio_EnqueueTrack(ID_SOUND_GROUP_0 + int(group));
		audio_EnqueueTrack(ID_SOUND_REPORTING);
		audio_EnqueueTrack(ID_SOUND_RADIOCLICK_1 + rand() % 6);
	}
	triggerEventSelected();
}

KeyFunction kf_SelectGrouping_N(unsigned group)
{
	return [group] { kf_SelectGrouping(group); };
}

KeyFunction kf_AssignGrouping_N(unsigned group)
{
	return [group]
	{
		if (playerGuard())
		{
			// The last argument is all that separates this from kf_AddGrouping_N, which passes
			// false.
			assignObjectToGroup(selectedPlayer, group, true);
		}
	};
}

KeyFunction kf_AddGrouping_N(unsigned group)
{
	return [group]
	{
		if (playerGuard())
		{
			assignObjectToGroup(selectedPlayer, group, false);
		}
	};
}

KeyFunction kf_RemoveFromGrouping()
{
	return []
	{
		if (playerGuard())
		{
			removeObjectFromGroup(selectedPlayer);
		}
	};
}

KeyFunction kf_SelectCommander_N(unsigned number)
{
	return [number]
	{
		if (playerGuard())
		{
			selCommander(static_cast<int>(number));
		}
	};
}

KeyFunction kf_SelectUnits(int selectionType, int selectionClass, bool onScreen)
{
	// The callee takes the class before the type, the reverse of this function's parameters and of
	// activateNoGroup below. selectedPlayer is a global, so it is read at the key press and not
	// captured.
	return [=] { selDroidSelection(selectedPlayer, selectionClass, selectionType, onScreen); };
}

KeyFunction kf_SelectNoGroupUnits(int selectionType, int selectionClass, bool onScreen)
{
	return [=]
	{
		if (playerGuard())
		{
			activateNoGroup(selectedPlayer, selectionType, selectionClass, onScreen);
		}
	};
}

KeyFunction kf_SelectNextFactory(int structureType, bool jump)
{
	return [structureType, jump]
	{
		if (playerGuard())
		{
			// The kinds whose buildings give way to the one stepped to.
			static const std::array<STRUCTURE_TYPE, 3> factoryTypes = {REF_FACTORY, REF_CYBORG_FACTORY,
			                                                           REF_VTOL_FACTORY};
			const auto isFactoryType = [](int type)
			{ return std::find(factoryTypes.begin(), factoryTypes.end(), type) != factoryTypes.end(); };
			// Selects before the loop below deselects, and the loop spares buildings of the
			// requested kind, so the new choice survives it.
			selNextSpecifiedBuilding(static_cast<unsigned>(structureType), jump);
			if (isFactoryType(structureType))
			{
				for (STRUCTURE *structure : apsStructLists[selectedPlayer])
				{
					// Stepping to a cyborg factory clears the selection of factories and VTOL
					// factories, leaving one kind selected for the production panel. Structures
					// that are not factories keep theirs.
					if (structure->pStructureType && structure->pStructureType->type != structureType &&
					    isFactoryType(structure->pStructureType->type))
					{
						structure->selected = false;
					}
				}
				// Needs no second guard, since playerGuard has already passed above.
				chooseReticuleButton(IDINT_RET_MANUFACTURE, false);
			}
			else if (structureType == REF_RESEARCH)
			{
				chooseReticuleButton(IDINT_RET_RESEARCH, false);
			}
			// Also when no building of the kind was found: other factories may have been deselected.
			triggerEventSelected();
		}
	};
}

KeyFunction kf_SelectNextResearch(bool jump)
{
	return kf_SelectNextFactory(10, jump);
}

KeyFunction kf_SelectNextPowerStation(bool jump)
{
	return kf_SelectNextFactory(3, jump);
}

KeyFunction kf_SetDroid(int secondaryOrder, uint32_t secondaryState)
{
	return [secondaryOrder, secondaryState]
	{
		if (!playerGuard())
		{
			return;
		}
		for (DROID *psDroid : apsDroidLists[selectedPlayer])
		{
			// Transporters are left out here, whereas kf_OrderDroid sends its order to every
			// selected droid.
			if (psDroid->selected && !isTransporter(psDroid->droidType))
			{
				secondarySetState(psDroid, SECONDARY_ORDER(secondaryOrder), secondaryState, 0);
			}
		}
		// Once after the loop is enough, as the panel is refreshed when all droids have their new
		// state.
		intRefreshOrderPanel();
	};
}

KeyFunction kf_OrderDroid(int order)
{
	return [order]
	{
		if (!playerGuard())
		{
			return;
		}
		for (DROID *psDroid : apsDroidLists[selectedPlayer])
		{
			if (psDroid->selected)
			{
				orderDroid(psDroid, DroidOrderType(order), OrderApplyMode(0));
			}
		}
		intRefreshOrderPanel();
	};
}

void kf_ChooseManufacture()
{
	chooseReticuleButton(IDINT_RET_MANUFACTURE, true);
}

void kf_ChooseResearch()
{
	chooseReticuleButton(IDINT_RET_RESEARCH, false);
}

void kf_ChooseBuild()
{
	chooseReticuleButton(IDINT_RET_BUILD, true);
}

void kf_ChooseDesign()
{
	chooseReticuleButton(IDINT_RET_DESIGN, true);
}

void kf_ChooseIntelligence()
{
	chooseReticuleButton(IDINT_RET_INTELLIGENCE, false);
}

void kf_ChooseCommand()
{
	chooseReticuleButton(IDINT_RET_COMMANDERS, true);
}

void kf_RightOrderMenu()
{
	// Makes the key a toggle. It comes before the guard, so an open panel can be closed even when
	// the player may not open one.
	if (psWScreen != nullptr && widgGetFromID(psWScreen, IDINT_ORDER_FORM) != nullptr)
	{
		intCloseOrderPanel();
		return;
	}
	if (!playerGuard())
	{
		return;
	}
	for (DROID *psDroid : apsDroidLists[selectedPlayer])
	{
		if (psDroid->selected)
		{
			// Puts away the present panel before opening the order panel, which is done for the
			// first selected droid in the list.
			intResetInterface();
			intObjectSelected(psDroid);
			return;
		}
	}
}

// Angles grow anticlockwise.
void kf_RotateBuildingClockwise()
{
	// Three quarters of a turn anticlockwise, which equals one quarter clockwise. With the 0x4000
	// of the other key it adds up to 0x10000, so one press of each leaves the building as it was.
	rotateBlueprint(0xC000);
}

void kf_RotateBuildingAnticlockwise()
{
	rotateBlueprint(0x4000);
}

namespace
{
// Turns the page of the build, production or research list; the error beep when there is no such page.
void turnStatsListPage(bool forward)
{
	ASSERT_OR_RETURN(, psWScreen != nullptr, " Invalid screen pointer!");
	auto *list = dynamic_cast<ListTabWidget *>(widgGetFromID(psWScreen, IDINT_STATS_LIST));
	// A missing list and a widget of another type both give null here, and the key does nothing,
	// without a beep.
	if (list == nullptr)
	{
		return;
	}
	const size_t page = list->currentPage();
	// Tested before the subtraction, because the page is unsigned and 0 - 1 would become a huge
	// number.
	if (!forward && page == 0)
	{
		audio_PlayErrorBeepThrottled();
		return;
	}
	const size_t wanted = forward ? page + 1 : page - 1;
	list->setCurrentPage(wanted);
	// Going past the last page shows up here: the list is asked which page it is on, and anything
	// but the wanted one earns the error beep.
	if (list->currentPage() == wanted)
	{
		audio_PlayTrack(ID_SOUND_BEEP5);
	}
	else
	{
		audio_PlayErrorBeepThrottled();
	}
}
} // namespace

void kf_BuildPrevPage()
{
	turnStatsListPage(false);
}

void kf_BuildNextPage()
{
	turnStatsListPage(true);
}

void kf_ToggleFormationSpeedLimiting()
{
	bool nowOn = false;
	// The flag is filled in by the call and shown only if the call reports success.
	if (moveToggleFormationSpeedLimiting(selectedPlayer, &nowOn))
	{
		systemLine(nowOn ? _("Formation speed limiting ON") : _("Formation speed limiting OFF"));
	}
}

// Game flow.

void kf_SpeedUp()
{
	const GameTimeFraction current = getGameTimeModifier();
	// Finds the first step strictly faster than the current speed: 1/1 goes to 5/4, and 7/4, which
	// is not in the table, goes to 2/1. At 100/1 there is none and the key does nothing.
	const auto next = std::upper_bound(gameSpeedSteps.begin(), gameSpeedSteps.end(), current, speedLess);
	if (next != gameSpeedSteps.end())
	{
		tryChangeSpeed(packSpeed(*next), packSpeed(current));
	}
}

void kf_SlowDown()
{
	const GameTimeFraction current = getGameTimeModifier();
	// Finds the first step that is not slower, so the one before it is strictly slower: 1/1 goes
	// to 3/4 and 7/4 goes to 3/2. At 0/1 there is nothing before it.
	const auto at = std::lower_bound(gameSpeedSteps.begin(), gameSpeedSteps.end(), current, speedLess);
	if (at != gameSpeedSteps.begin())
	{
		tryChangeSpeed(packSpeed(*(at - 1)), packSpeed(current));
	}
}

void kf_NormalSpeed()
{
	if (isMultiplayerNetworkGame())
	{
		if (!bInTutorial)
		{
			systemLine(_("Sorry, that cheat is disabled in multiplayer games."));
		}
		return;
	}
	if (bInTutorial)
	{
		return;
	}
	infoLine(_("Game Speed Reset"));
	resetGameTimeModifier();
}

namespace
{
const char *quickSaveFolder()
{
	// Skirmish and campaign each have one quick save, so saving in one does not replace the
	// other's.
	return bMultiPlayer ? "savegames/skirmish/QuickSave" : "savegames/campaign/QuickSave";
}

// The refusals quick save and quick load share; true when the key does nothing more.
bool quickSaveRefused(const char *refusedInNetOrTutorial, const char *refusedAutosavesOnly)
{
	if (isMultiplayerNetworkGame() || bInTutorial)
	{
		systemLine(refusedInNetOrTutorial);
		return true;
	}
	// An open menu or popup refuses without a message, unlike the other two cases.
	if (InGameOpUp || isInGamePopupUp)
	{
		return true;
	}
	if (campaignTweakAutosavesOnly())
	{
		systemLine(refusedAutosavesOnly);
		return true;
	}
	return false;
}
} // namespace

void kf_QuickSave()
{
	// Saving is also refused during replay playback, silently; kf_QuickLoad has no such test.
	if (quickSaveRefused(_("QuickSave not allowed for multiplayer or tutorial games"),
	                     _("QuickSave not allowed in Autosaves-Only mode")) ||
	    NETisReplayPlayback())
	{
		return;
	}
	const std::string folder = quickSaveFolder();
	PHYSFS_Stat stat{};
	// PHYSFS_stat returns nonzero on success. The old save's folder is deleted first, so its files
	// are not left among those of the new save.
	if (PHYSFS_stat(folder.c_str(), &stat) != 0 && stat.filetype == PHYSFS_FILETYPE_DIRECTORY)
	{
		deleteSaveGame(folder);
	}
	const std::string gam = folder + ".gam";
	systemLine(saveGame(gam.c_str(), GTYPE_SAVE_MIDMISSION) ? _("QuickSave") : _("QuickSave failed"));
}

void kf_QuickLoad()
{
	if (quickSaveRefused(_("QuickLoad not allowed for multiplayer or tutorial games"),
	                     _("QuickLoad not allowed in Autosaves-Only mode")))
	{
		return;
	}
	const std::string folder = quickSaveFolder();
	const std::string gam = folder + ".gam";
	const std::string json = folder + "/gam.json";
	// Either form of the save is enough; the message appears only if both are absent.
	if (!PHYSFS_exists(gam.c_str()) && !PHYSFS_exists(json.c_str()))
	{
		systemLine(_("QuickSave file does not exist yet"));
		return;
	}
	systemLine(_("QuickLoad"));
	// Puts away the sounds, timers and panels of the running game and turns widget input back on
	// in case it was off. The load is not carried out in this function: the loop state and the
	// path record the request.
	audio_StopAllSamples();
	intRemoveMissionTimers();
	widgSetInputEnabled(true);
	intResetInterface();
	vxSetCursor(CURSOR_DEFAULT);
	loopMissionState = 4;
	snprintf(requestedSaveGamePath, sizeof(requestedSaveGamePath), "%s", gam.c_str());
}

void kf_ScreenDump()
{
	const char *level = levGetCurrentLevelName();
	// The level name may be null, so an empty string is passed in its place.
	screen_RequestScreenshot(ScreenDumpPath, level != nullptr ? level : "");
}

void kf_ToggleConsole()
{
	setConsoleDisplayEnabled(!isConsoleDisplayEnabled());
}

void kf_ToggleConsoleDrop()
{
	if (!bInTutorial)
	{
		// The history window is shared with kf_ToggleTeamChat, which uses mode 1, so the mode is
		// set before the window is toggled.
		setConsoleHistoryMode(0);
		toggleConsoleHistory();
	}
}

void kf_ToggleTeamChat()
{
	if (!bInTutorial)
	{
		setConsoleHistoryMode(1);
		toggleConsoleHistory();
	}
}

namespace
{
void openChatEntry(int mode, bool quickChat, bool guarded)
{
	// No entry opens while the overlays are hidden or the game is paused. The two team variants
	// also ask for the player guard; the global ones leave it out, so spectators can use them.
	if (!widgGetInputEnabled() || isGamePaused() || (guarded && !playerGuard()))
	{
		return;
	}
	// Drops what was typed before, so the key that opened the entry does not appear as its first
	// character.
	inputClearTextBuffer();
	chatDialog(mode, quickChat);
}
} // namespace

void kf_SendGlobalMessage()
{
	openChatEntry(2, false, false);
}

void kf_SendTeamMessage()
{
	openChatEntry(1, false, true);
}

void kf_SendGlobalQuickChat()
{
	openChatEntry(2, true, false);
}

void kf_SendTeamQuickChat()
{
	openChatEntry(1, true, true);
}

namespace
{
// The text each player slot's beacon carries, as handed to the beacon messages.
constexpr size_t beaconTextMax = 255;
// One buffer per receiving slot with static lifetime, so the pointer given to sendBeaconToPlayer
// stays valid after the key function returns. Names are cut to 254 characters and a terminator.
std::array<std::array<char, beaconTextMax>, MAX_PLAYERS> beaconMsg{};
} // namespace

void kf_AddHelpBlip()
{
	if (!bMultiPlayer || !playerGuard())
	{
		return;
	}
	int32_t tileX = 0, tileY = 0;
	// The radar is asked first because it lies over the map: with the pointer on it, the tile
	// comes from the radar and not from the ground behind.
	if (radarUnderPointer())
	{
		radarScreenToTile(getMouseX(), getMouseY(), &tileX, &tileY);
	}
	else
	{
		const Vector2i world = mouseWorldPosition();
		tileX = map_coord(world.x);
		tileY = map_coord(world.y);
	}
	// world_coord gives the tile's corner, and half a tile more puts the beacon in its middle.
	const int32_t worldX = world_coord(tileX) + TILE_UNITS / 2;
	const int32_t worldY = world_coord(tileY) + TILE_UNITS / 2;
	const char *name = getPlayerName(selectedPlayer);
	const auto send = [&](uint32_t receiver)
	{
		auto &text = beaconMsg[receiver];
		snprintf(text.data(), text.size(), "%s", name != nullptr ? name : "");
		sendBeaconToPlayer(worldX, worldY, receiver, selectedPlayer, text.data());
	};
	send(selectedPlayer);
	for (uint32_t i = 0; i < game.maxPlayers && i < MAX_PLAYERS; ++i)
	{
		// The sender has already been served above, so the loop leaves that slot out and no beacon
		// is sent twice. Others receive it only if their chat channel is open.
		if (i != selectedPlayer && chatChannelOpen[i])
		{
			send(i);
		}
	}
}

void kf_ShowMappings()
{
	if (InGameOpUp || isInGamePopupUp)
	{
		return;
	}
	const auto browser = createOptionsBrowser(true, nullptr);
	if (browser == nullptr || !browser->switchToOptionsForm(OptionsBrowserForm::Controls))
	{
		debug(LOG_INFO, "Failed to open Controls options form?");
		return;
	}
	openInGameOptionsOverlay(psWScreen, browser, [] { intShowGroupSelectionMenu(); });
}

void kf_addInGameOptions()
{
	// The overlays may have been hidden by kf_ToggleOverlays, and the menu needs widget input to
	// be used.
	widgSetInputEnabled(true);
	// An open menu stays as it is; it closes through its own Resume.
	if (InGameOpUp)
	{
		return;
	}
	intResetInterface(false, false);
	_intAddInGameOptions();
}

void kf_addMultiMenu()
{
	if (bMultiPlayer && intMode != INT_INTELLIGENCE)
	{
		intAddMultiMenu();
	}
}

void kf_ToggleSpecStats()
{
	if (realSelectedPlayer < NetPlay.players.size() && NetPlay.players[realSelectedPlayer].isSpectator)
	{
		toggleSpectatorStatsView();
	}
}

void kf_toggleTrapCursor()
{
	const TrapCursorMode mode = vex_getTrapCursor();
	TrapCursorMode next = TrapCursorMode::Disabled;
	switch (mode)
	{
	case TrapCursorMode::Automatic:
		// The key should change what the player sees. If automatic mode is trapping now, it
		// switches to Disabled and remembers Automatic for the next press; if it is not trapping,
		// as in a plain window, it switches to Enabled.
		if (shouldTrapCursor())
		{
			rememberedTrapMode = TrapCursorMode::Automatic;
			next = TrapCursorMode::Disabled;
		}
		else
		{
			next = TrapCursorMode::Enabled;
		}
		break;
	case TrapCursorMode::Enabled:
		rememberedTrapMode = TrapCursorMode::Enabled;
		next = TrapCursorMode::Disabled;
		break;
	default:
		next = rememberedTrapMode;
		break;
	}
	vex_setTrapCursor(next);
	// Must follow the store above, because shouldTrapCursor reads the setting and would otherwise
	// answer for the old mode.
	if (shouldTrapCursor())
	{
		vxGrabMouse();
	}
	else
	{
		vxReleaseMouse();
	}
	static const char *const names[] = {"OFF", "ON", "AUTO"};
	char line[64];
	// The table follows the numeric values of the mode, and the minimum keeps the index within its
	// three entries.
	snprintf(line, sizeof(line), _("Trap cursor %s"), names[std::min<uint8_t>(static_cast<uint8_t>(next), 2)]);
	systemLine(line);
}

void kf_ToggleFullscreen()
{
	vex_setFullscreen(vxToggleFullscreen());
}

// Debug.

void kf_FrameRate()
{
	char line[256];
	snprintf(line, sizeof(line), _("FPS %d; PIEs %zu; polys %zu"), frameGetFrameRate(), loopPieCount, loopPolyCount);
	infoLine(line);
	if (isMultiplayerNetworkGame())
	{
		// For each statistic the true call fills the sent figure and the false call the received
		// one, so the argument order must match the text.
		snprintf(line, sizeof(line),
		         _("NETWORK:  Bytes: s-%zu r-%zu  Uncompressed Bytes: s-%zu r-%zu  Packets: s-%zu r-%zu"),
		         NETgetStatistic(NetStatisticRawBytes, true), NETgetStatistic(NetStatisticRawBytes, false),
		         NETgetStatistic(NetStatisticUncompressedBytes, true),
		         NETgetStatistic(NetStatisticUncompressedBytes, false), NETgetStatistic(NetStatisticPackets, true),
		         NETgetStatistic(NetStatisticPackets, false));
		infoLine(line);
	}
	infoLine(buildInfoLine());
}

void kf_ToggleDebugMappings()
{
	// Flips nothing here: it sends a request for the opposite of the player's present wish.
	sendDebugModeRequest(!debugInputManager().getPlayerWantsDebugMappings(selectedPlayer));
}

void kf_PrioritizeDebugMappings()
{
	// The conditions of the three debug contexts read this flag, so their bindings change rank
	// when updatePriorityStatus next runs.
	debugInputManager().prioritizeDebugMappings = !debugInputManager().prioritizeDebugMappings;
	infoLine(std::string(_("Toggling debug mapping priority: ")) +
	         (debugInputManager().prioritizeDebugMappings ? "TRUE" : "FALSE"));
}

void kf_ToggleLevelEditor()
{
	ContextManager &contexts = gInputManager().contexts();
	// PRIORITIZED counts as active too, so the key also turns the editor off while debug mappings
	// have priority.
	if (contexts.isActive(InputContext::DEBUG_LEVEL_EDITOR))
	{
		infoLine(_("Disabling level editor"));
		contexts.set(InputContext::DEBUG_LEVEL_EDITOR, InputContext::State::INACTIVE);
	}
	else
	{
		infoLine(_("Enabling level editor"));
		contexts.set(InputContext::DEBUG_LEVEL_EDITOR, InputContext::State::ACTIVE);
	}
}

void kf_ToggleShowPath()
{
	systemLine(_("Path display toggled."));
	showDroidPaths = !showDroidPaths;
}

void kf_ToggleShowGateways()
{
	systemLine(_("Gateways toggled."));
	showGateways = !showGateways;
}

void kf_ToggleVisibility()
{
	// Chosen before the switch below, so the text tests the old state and names the new one.
	infoLine(revealAllEnabled() ? _("Reveal OFF") : _("Reveal ON"));
	setRevealStatus(!revealAllEnabled());
}

void kf_RaiseTile()
{
	// The height is changed directly on this machine's map with no message to other players, which
	// is why a networked game is left out.
	if (!isMultiplayerNetworkGame())
	{
		const Vector2i world = mouseWorldPosition();
		raiseTile(map_coord(world.x), map_coord(world.y));
	}
}

void kf_LowerTile()
{
	if (!isMultiplayerNetworkGame())
	{
		const Vector2i world = mouseWorldPosition();
		lowerTile(map_coord(world.x), map_coord(world.y));
	}
}

void kf_ToggleFog()
{
	// Read once and kept, since the state changes before the announcement needs it.
	const bool wasEnabled = pie_IsFogEnabled();
	if (wasEnabled)
	{
		pie_SetFogActive(false);
	}
	pie_EnableFog(!wasEnabled);
	broadcastSystemChatText(wasEnabled ? _("Fog off") : _("Fog on"));
}

void kf_ToggleWeather()
{
	switch (atmosGetWeatherType())
	{
	case WT_NONE:
		atmosChangeWeatherType(WT_SNOW);
		systemLine(_("Oh, the weather outside is frightful... SNOW"));
		break;
	case WT_SNOW:
		atmosChangeWeatherType(WT_RAIN);
		systemLine(_("Singing in the rain, I'm singing in the rain... RAIN"));
		break;
	// Rain leads here, as would any other value, so the cycle of none, snow and rain closes.
	default:
		atmosInitSystem();
		atmosChangeWeatherType(WT_NONE);
		systemLine(_("Forecast : Clear skies for all areas... NO WEATHER"));
		break;
	}
}

void kf_TriFlip()
{
	const Vector2i world = mouseWorldPosition();
	if (TERRAIN_TILE *psTile = mapTile(map_coord(world.x), map_coord(world.y)))
	{
		// XOR flips this one bit and keeps the rest of the texture value, so a second press
		// restores the tile. mapTile's null result is skipped.
		psTile->texture ^= TILE_DIAGONAL_FLIP;
	}
}

void kf_PerformanceSample()
{
	vxPerfSamplingOpen();
}

void kf_AllAvailable()
{
	if (refuseInMultiplayer() || !playerGuard())
	{
		return;
	}
	makeEverythingAvailable();
	announceCheat(_("All items made available"));
}

void kf_KillSelected()
{
	if (!playerGuard() || refuseInMultiplayer())
	{
		return;
	}
	// Announced before the lists are searched, so the line appears even when nothing is selected.
	announceCheat(_("Destroying selected droids and structures!"));
	debug(LOG_DEATH, "Destroying selected droids and structures");
	audio_PlayTrack(ID_SOUND_COLL_DIE);
	bCheated = true;
	for (DROID *psDroid : apsDroidLists[selectedPlayer])
	{
		if (psDroid->selected)
		{
			SendDestroyDroid(psDroid);
		}
	}
	for (STRUCTURE *psStruct : apsStructLists[selectedPlayer])
	{
		if (psStruct->selected)
		{
			SendDestroyStructure(psStruct);
		}
	}
}

namespace
{
bool godModeSavedReveal = false;
}

void revealAllForSpectator()
{
	if (godMode)
	{
		return;
	}
	// In a networked game this is open to spectators alone, and a slot without an entry in
	// NetPlay.players is refused. Outside one, anybody may use it.
	if (isMultiplayerNetworkGame() && !(selectedPlayer < NetPlay.players.size() && NetPlay.players[selectedPlayer].isSpectator))
	{
		systemLine(_("Sorry, that cheat is disabled in multiplayer games."));
		return;
	}
	godMode = true;
	revealAll(uint8_t(selectedPlayer));
	setRevealStatus(true);
	radarPermitted = true;
	avResetTileLevels();
}

void kf_ToggleGodMode()
{
	if (!playerGuard() || refuseInMultiplayer())
	{
		return;
	}
	if (!godMode)
	{
		// Must be read before the call below, which switches reveal on. Otherwise leaving god mode
		// would restore "on" and the map would stay revealed.
		godModeSavedReveal = revealAllEnabled();
		revealAllForSpectator();
	}
	else
	{
		godMode = false;
		setRevealStatus(godModeSavedReveal);
		// Sets this player's visibility of the features, and then of the other players'
		// structures, back to 0. The player's own structures are skipped.
		for (FEATURE *psFeature : apsFeatures)
		{
			psFeature->visible[selectedPlayer] = 0;
		}
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			if (player == selectedPlayer)
			{
				continue;
			}
			for (STRUCTURE *psStruct : apsStructLists[player])
			{
				psStruct->visible[selectedPlayer] = 0;
			}
		}
		releaseAllProximityDisplays();
		// God mode grants the radar without conditions; on leaving, it depends on a headquarters
		// again. Either of the two queries is enough.
		radarPermitted = structureExists(int(selectedPlayer), REF_HQ, true, false) ||
		                 structureExists(int(selectedPlayer), REF_HQ, true, true);
	}
	announceCheat(godMode ? _("God Mode ON") : _("God Mode OFF"));
}

void kf_ChooseOptions()
{
	announceCheat(_("Debug menu is Open"));
	jsShowDebug();
}

void kf_FinishResearch()
{
	if (!playerGuard() || refuseInMultiplayer())
	{
		return;
	}
	StructureList *structures = currentPlayerStructureList();
	if (structures == nullptr)
	{
		return;
	}
	for (STRUCTURE *psStruct : *structures)
	{
		// The kind is checked before the researchFacility data is read, and structures without
		// functionality are passed over. A facility with no subject is idle and is skipped next.
		if (psStruct->pStructureType == nullptr || psStruct->pStructureType->type != REF_RESEARCH ||
		    psStruct->pFunctionality == nullptr)
		{
			continue;
		}
		RESEARCH *psSubject = psStruct->pFunctionality->researchFacility.psSubject;
		if (psSubject == nullptr)
		{
			continue;
		}
		const uint32_t index = psSubject->index;
		// The index is tested against the list before it is used. A topic already completed is
		// logged and not finished a second time.
		if (index < playerResearchLists[selectedPlayer].size() &&
		    IsResearchCompleted(&playerResearchLists[selectedPlayer][index]))
		{
			debug(LOG_ERROR, "Research already completed for player %u?: %s", selectedPlayer, psSubject->name.c_str());
			continue;
		}
		// Takes exactly one path: a message when multiplayer messages are on, otherwise the result
		// is applied at once.
		if (bMultiMessages)
		{
			sendDebugFinishResearch(uint8_t(selectedPlayer), index);
		}
		else
		{
			researchResult(index, uint8_t(selectedPlayer), true, psStruct);
		}
		char line[256];
		snprintf(line, sizeof(line), _("(Player %u) is using cheat :%s %s"), selectedPlayer, _("Researched"),
		         _(psSubject->name.c_str()));
		broadcastSystemChatText(line);
		intResearchFinished(psStruct);
	}
}

void kf_RevealMapAtPos()
{
	if (playerGuard())
	{
		const Vector2i world = mouseWorldPosition();
		addSpotter(map_coord(world.x), map_coord(world.y), int(selectedPlayer), 1024, false, gameTime + 2000);
	}
}

void kf_TraceObject()
{
	// Tests the slot range alone and not the spectator flag, so spectators can trace as well.
	if (selectedPlayer > 10)
	{
		return;
	}
	for (DROID *psDroid : apsDroidLists[selectedPlayer])
	{
		// The first selected droid wins, and structures are looked at only if no droid is
		// selected. With nothing selected the key ends the trace by storing -1.
		if (psDroid->selected)
		{
			tracedObjectId = int32_t(psDroid->id);
			infoLine("Tracing droid " + std::to_string(psDroid->id));
			return;
		}
	}
	for (STRUCTURE *psStruct : apsStructLists[selectedPlayer])
	{
		if (psStruct->selected)
		{
			tracedObjectId = int32_t(psStruct->id);
			infoLine("Tracing structure " + std::to_string(psStruct->id));
			return;
		}
	}
	tracedObjectId = -1;
	infoLine("No longer tracing anything.");
}
