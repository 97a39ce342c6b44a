// Bringing the process and the front end up and down in order: the renderer, sound, the interface, the front end's
// resources and the game state they start from.
#include "src/main/systemstages.h"


#include <algorithm>
#include <cstdlib>

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"
#include "lib/framework/strres.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/gputiming.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/pielighting.h"
#include "lib/ivis_opengl/tex.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/replay.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/dialogs.h"
#include "lib/sdl/frame.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sequence/sequence.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/audio.h"
#include "lib/sound/cdaudio.h"
#include "lib/sound/track.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "lib/sdl/vxworkers.h"
#include "src/comms/console.h"
#include "src/comms/notifications.h"
#include "src/multiplay/teamstrategy.h"
#include "src/data/datatypes.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/miscimd.h"
#include "src/data/modding.h"
#include "src/data/searchpath.h"
#include "src/display/effects.h"
#include "src/multiplay/faction.h"
#include "src/droid/cmddroid.h"
#include "src/droid/difficulty.h"
#include "src/droid/projectile.h"
#include "src/hci/buildplacement.h"
#include "src/hci/camerainput.h"
#include "src/hci/deliverymove.h"
#include "src/hci/hci.h"
#include "src/hci/hcisettings.h"
#include "src/hci/ingameop.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/hci/radar.h"
#include "src/hci/reticule.h"
#include "src/hci/worldmouse.h"
#include "src/input/inputmanager.h"
#include "src/main/configuration.h"
#include "src/main/frontendstate.h"
#include "src/main/loop.h"
#include "src/map/danger.h"
#include "src/map/formation.h"
#include "src/map/gateway.h"
#include "src/map/lighting.h"
#include "src/map/mapgrid.h"
#include "src/map/objectgrid.h"
#include "src/map/pathfinding.h"
#include "src/map/visibility.h"
#include "src/mission/message.h"
#include "src/mission/mission.h"
#include "src/multiplay/debugmappings.h"
#include "src/screens/missionresult.h"
#include "src/mission/scores.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/datacheck.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/startview.h"
#include "src/objects/droidlife.h"
#include "src/objects/droidupdate.h"
#include "src/objects/feature.h"
#include "src/objects/gamesettings.h"
#include "src/objects/group.h"
#include "src/objects/multiplaystate.h"
#include "src/objects/objexternal.h"
#include "src/objects/objgeometry.h"
#include "src/objects/objmem.h"
#include "src/objects/offworld.h"
#include "src/screens/loadsavedialog.h"
#include "src/save/loadstate.h"
#include "src/scene/atmos.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/scene/sceneswitches.h"
#include "src/scene/terrain.h"
#include "src/scene/terrainquality.h"
#include "src/scene/tilelevels.h"
#include "src/screens/guidetopics.h"
#include "src/screens/onlookerwidgets.h"
#include "src/script/api/apiremoval.h"
#include "src/script/scriptevents.h"
#include "src/script/scriptmanager.h"
#include "src/script/startpositions.h"
#include "src/services/activity.h"
#include "src/services/crashhandling.h"
#include "src/services/updatemanager.h"
#include "src/stats/availability.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/stats/stats.h"
#include "src/stats/templaterules.h"
#include "src/stats/templatevalidation.h"
#include "src/stats/userdesigns.h"
#include "src/structure/construction.h"
#include "src/structure/structurequeries.h"
#include "src/structure/transporter.h"
#include "src/mission/campaigninfo.h"
#include "src/titleui/challenge.h"
#include "src/titleui/frontend.h"
#include "src/titleui/frontendwidgets.h"

#include <libintl.h>
#include <physfs.h>
#include <string>


namespace
{
// Where the sound library finds the game's objects and the camera.
void installAudioGameHooks()
{
	AudioGameHooks hooks;
	hooks.objectPosition = [](void *psObj, int32_t *x, int32_t *y, int32_t *z)
	{ audio_GetObjectPos(static_cast<const SIMPLE_OBJECT *>(psObj), x, y, z); };
	hooks.objectDead = [](void *psObj) { return audio_ObjectDead(static_cast<const SIMPLE_OBJECT *>(psObj)); };
	hooks.staticPosition = audioStaticPosition;
	hooks.listenerPosition = audioListenerPosition;
	hooks.listenerYaw = []
	{
		float heading = 0.f;
		audioListenerHeading(&heading);
		return heading;
	};
	audio_SetGameHooks(std::move(hooks));
	sound_SetCrashDumpSink(appendCrashDumpLine);
}

// How the video sequences enter and leave the main loop's video playback mode and end a game after its outro.
void installSequenceGameHooks()
{
	SequenceGameHooks hooks;
	hooks.enterVideoPlaybackMode = loop_SetVideoPlaybackMode;
	hooks.leaveVideoPlaybackMode = loop_ClearVideoPlaybackMode;
	hooks.videoMode = [] { return int(loop_GetVideoMode()); };
	hooks.pendingGameOverResult = [] { return int(getPendingGameOverResult()); };
	hooks.displayGameOver = [](bool won) { displayGameOver(won, false); };
	seq_SetGameHooks(std::move(hooks));
}
} // namespace

bool systemInitialise(float horizScaleFactor, float vertScaleFactor)
{
	if (!widgStartup() || !initNotifications())
	{
		return false;
	}
	// Scroll bars are framed like the interface's windows (frame style 0).
	widgSetScrollBarFrameFunction([](int x, int y, int width, int height)
	                              { drawWindowFrame(FRAME_NORMAL, x, y, width, height, pie_ScreenOrthoMatrix()); });
	buildMapList(false);
	if (!pie_Initialise())
	{
		debug(LOG_ERROR, "Unable to initialise renderer");
		return false;
	}
	installAudioGameHooks();
	installSequenceGameHooks();
	const bool audioReady = audio_Init(droidAudioTrackStopped, HRTFMode(vex_getHRTFMode()), vex_getSoundEnabled());
	if (!audioReady)
	{
		debug(LOG_SOUND, "Continuing without audio");
	}
	// Without a sound device there is nothing to play music on: opening the tracks then only fails each time one
	// starts, and the player would read that failure on the console at every level's start.
	if (audioReady && vex_getMusicEnabled())
	{
		cdAudio_Open("music");
	}
	else
	{
		debug(LOG_SOUND, "Music disabled");
	}
	if (!dataRegisterResourceTypes())
	{
		return false;
	}
	vxSceneBegin("Main menu loop");
	if (!iV_TextInit(static_cast<unsigned>(horizScaleFactor), static_cast<unsigned>(vertScaleFactor)))
	{
		return false;
	}
	pie_InitRadarTextures();
	const unsigned threads = vex_getThreads() != 0 ? vex_getThreads() : vxWorkerLanesOfMachine();
	vxWorkersStart(threads);
	debug(LOG_INFO, "The game's tick runs on %u thread(s)", vxWorkerLanes());
	readAIs();
	// A configured computer player that is not installed falls back to another, whose details are read again.
	const std::string configuredAI = configuredDefaultSkirmishAI();
	if (resolveDefaultSkirmishAI(false) != configuredAI)
	{
		readAIs();
	}
	// Without a renderer (tools, tests of the rules) there is no terrain to draw.
	if (gfx_api::context::isInitialized())
	{
		initTerrainShaderType();
	}
	return true;
}

bool systemShutdown()
{
	// Background threads that read or write files (the update checks' cache, screenshots) end first: one still
	// running when the file system is torn down would work on freed state.
	vxJoinFileThreads();
	vxWorkersStop();
	// The dialog goes without giving back the interface or the game it paused: both are being torn down.
	releaseLoadSaveScreen();
	NETclose();
	stopUrlRequestThread();
	seq_ReleaseVideoResources();
	pie_ShutdownRadarTextures();
	clearLoadedMods();
	shutdownConsoleMessages();
	shutdownEffects();
	vxSceneEnd(nullptr);
	gInputManager().shutdown();
	resShutDown();
	// The failures below end the process at once, without running destructors: a plain exit would destroy the
	// globals that the path-finding and network threads, still running here, use.
	if (!multiShutdown())
	{
		debug(LOG_FATAL, "Unable to multiShutdown() cleanly!");
		abort();
	}
	// Closes the known-players database and forgets the players' statistics and identities.
	multiStatsShutdown();
	debug(LOG_MAIN, "shutting down audio subsystems");
	debug(LOG_MAIN, "shutting down CD audio");
	cdAudio_Close();
	if (!audio_Disabled() && !audio_Shutdown())
	{
		debug(LOG_FATAL, "Unable to audio_Shutdown() cleanly!");
		abort();
	}
	VxInfoManager::shutdown();
	debug(LOG_MAIN, "shutting down graphics subsystem");
	levFreeAllDataSets();
	shutdownNotifications();
	widgShutdown();
	// Worker threads left running would outlive the globals they wait on when the process exits.
	fpathStopThreads();
	releaseSceneGpuObjects();
	mapReleaseAll();
	releaseMiscImds();
	modelShutdown();
	debug(LOG_MAIN, "shutting down everything else");
	frameShutDown();
	// The flag pictures the options pages load, in a game too, are let go before every picture sheet is freed.
	frontendIsShuttingDown();
	screen_Shutdown();
	// The network's writer thread is joined here: the window layer, which owns the thread objects, quits after this,
	// and a thread still running then wrote into freed memory as the process exited.
	NETshutdownAll();
	shutdownTerrainShaderType();
	gfx_api::context::shutdownContext();
	clearSearchPathRegistry();
	// The log outputs stay open: the start-up's own last lines come after this.
	return PHYSFS_deinit() != 0;
}

void frontendInitialiseOrExit()
{
	if (!frontendInitialise("vrf/frontend.vrf"))
	{
		debug(LOG_FATAL, "Shutting down after failure");
		exit(1);
	}
}

bool frontendInitialise(const char *resourceFile)
{
	frontendIsShuttingDown();
	debug(LOG_VX, "== Initializing frontend == : %s", resourceFile);
	if (!initialiseGameState(false))
	{
		return false;
	}
	debug(LOG_MAIN, "frontEndInitialise: loading resource file .....");
	if (!resLoad(resourceFile, 0))
	{
		return false;
	}
	gInputManager().contexts().resetStates();
	frontEndImages = resGetData("IMG", "frontend.img");
	if (!frontEndImages)
	{
		logUnableToLoad("frontend.img");
		return false;
	}
	if (!intInitialise())
	{
		return false;
	}
	gInputManager().resetMappings(false, keyFunctionConfiguration());
	vxSetCursor(CURSOR_DEFAULT);
	setFormAudioIds(-1, 0); // title forms close with a beep and open silently
	resetLocalPlayerState();
	resetGameTimeState();
	cdAudio_PlayTrack(SongContext::Frontend);
	return true;
}

bool frontendShutdown()
{
	debug(LOG_VX, "== Shutting down frontend ==");
	saveConfig();
	if (!mechanicsShutdown())
	{
		return false;
	}
	switchTitleUI(nullptr);
	if (challengeListUp())
	{
		closeChallengeList();
	}
	releaseLoadSaveScreen();
	interfaceShutDown();
	// The front end made the interface screen; what its last pass returned must not outlive the renderer.
	psWScreen.reset();
	shutdownGameGuide();
	resReleaseAllData();
	frontEndImages = nullptr;
	frontendIsShuttingDown();
	if (!objmemTearDown())
	{
		return false;
	}
	researchReleaseAll();
	debug(LOG_TEXTURE, "=== frontendShutdown ===");
	releaseMiscImds();
	modelShutdown();
	pie_TexShutDown();
	pie_TexInit();
	freeComponentAvailability();
	releaseComponentStats();
	return true;
}
