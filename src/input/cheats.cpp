// Cheats reached by chat names: power, difficulty, damage, experience, clones, research, timers and enemies.
#include "src/input/cheats.h"

#include <cstdio>
#include <string>

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "src/droid/difficulty.h"
#include "src/hci/hcisettings.h"
#include "src/hci/worldmouse.h"
#include "src/input/keybind.h"
#include "src/input/keyfeedback.h"
#include "src/map/mapgrid.h"
#include "src/mission/mission.h"
#include "src/objects/missionlists.h"
#include "src/mission/scores.h"
#include "src/multiplay/gifts.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/scriptmessages.h"
#include "src/multiplay/structuremessages.h"
#include "src/multiplay/textmessage.h"
#include "src/multiplay/unitmessages.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/objinfo.h"
#include "src/objects/objmem.h"
#include "src/scene/sceneswitches.h"
#include "src/script/scriptevents.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/stats/researchresult.h"
#include "src/stats/template.h"
#include "src/stats/upgrades.h"
#include "src/structure/structuredef.h"

using namespace keyfeedback;

namespace
{
constexpr uint32_t EXPERIENCE_POINT = 1 << 16; // experience is fixed point with 16 fraction bits

bool localPlayerValid()
{
	// The helpers below index the per-player lists with selectedPlayer and do no check of their
	// own, so a cheat has to pass this test before it calls them. Player 10 still passes, 11 does
	// not.
	return selectedPlayer <= 10;
}

// Walks the live list of the local player, so the callback may change a droid but must not add to
// or remove from that list. kf_CloneSelected keeps to this by only remembering its source here and
// building the clones after the walk.
template <typename Func>
void forSelectedDroids(Func &&func)
{
	for (DROID *psDroid : apsDroidLists[selectedPlayer])
	{
		if (psDroid->selected)
		{
			func(psDroid);
		}
	}
}

template <typename Func>
void forSelectedStructures(Func &&func)
{
	for (STRUCTURE *psStruct : apsStructLists[selectedPlayer])
	{
		if (psStruct->selected)
		{
			func(psStruct);
		}
	}
}
} // namespace

void kf_HardAsNails()
{
	// A true result means the cheat is refused and nothing may change, so this test comes before
	// any effect.
	if (!refuseInMultiplayer())
	{
		setDamageModifiers(999, 1);
		announceCheat(_("Hard as nails!!!"));
	}
}

void kf_DoubleUp()
{
	if (!refuseInMultiplayer())
	{
		setDamageModifiers(100, 50);
		announceCheat(_("Twice as nice!"));
	}
}

void kf_MorePower()
{
	if (!refuseInMultiplayer() && localPlayerValid())
	{
		addPower(int(selectedPlayer), 1000);
		announceCheat(_("1000 big ones!!!"));
	}
}

void kf_SuperPower()
{
	if (!refuseInMultiplayer() && localPlayerValid())
	{
		setPower(selectedPlayer, 100000);
		announceCheat(_("Power overwhelming"));
	}
}

void cheatSetDifficulty(int level)
{
	// N_ only marks the texts for translation. The lookup happens with _() when a line is shown,
	// so the static table does not freeze the language that was active when it was first used. The
	// level is the index, so the range test below must match the number of entries.
	static const char *const lines[] = {N_("A power fantasy!"), N_("Taking things easy!"), N_("Back to normality!"),
	                                    N_("Getting tricky!"), N_("In a nightmare!")};
	if (refuseInMultiplayer() || level < 0 || level > 4)
	{
		return;
	}
	setDifficultyLevel(level);
	systemLine(_(lines[level]));
}

void kf_MakeMeHero()
{
	if (refuseInMultiplayer() || !localPlayerValid())
	{
		return;
	}
	forSelectedDroids(
		[](DROID *psDroid)
		{
			// Experience is overwritten, not raised: command and sensor droids get 2048 points,
			// stored as 2048 * 65536 = 134217728, and the others get 512, stored as 33554432.
			const bool leader = psDroid->droidType == DROID_COMMAND || psDroid->droidType == DROID_SENSOR;
			psDroid->experience = (leader ? 2048 : 512) * EXPERIENCE_POINT;
		});
}

void kf_TeachSelected()
{
	if (refuseInMultiplayer() || !localPlayerValid())
	{
		return;
	}
	// Adds to what the droid has, so repeated use accumulates: each call gives 4 points, 262144 in
	// the stored fixed-point form.
	forSelectedDroids([](DROID *psDroid) { psDroid->experience += 4 * EXPERIENCE_POINT; });
}

void kf_MakeUnselectable()
{
	if (refuseInMultiplayer() || !localPlayerValid())
	{
		return;
	}
	forSelectedDroids(
		[](DROID *psDroid)
		{
			psDroid->setFlag(OBJECT_FLAG_UNSELECTABLE, true);
			// The selection helpers look at this field and not at the flag, so clearing it is what
			// keeps the droid out of the next cheat that acts on the selection.
			psDroid->selected = false;
		});
	forSelectedStructures(
		[](STRUCTURE *psStruct)
		{
			psStruct->setFlag(OBJECT_FLAG_UNSELECTABLE, true);
			psStruct->selected = false;
		});
}

void kf_DroidInfo()
{
	if (localPlayerValid())
	{
		forSelectedDroids([](DROID *psDroid) { printObjectInfo(psDroid); });
	}
}

void kf_PowerInfo()
{
	for (unsigned player = 0; player < game.maxPlayers; ++player)
	{
		char line[64];
		// snprintf cuts a translation that is too long for the buffer instead of writing past its
		// end.
		snprintf(line, sizeof(line), _("Player %d: %d power"), int(player), int(getPower(player)));
		systemLine(line);
	}
}

void kf_BuildInfo()
{
	infoLine(buildInfoLine());
}

// The two debug display toggles speak to developers: their lines are not translated.
void kf_ToggleSamples()
{
	// The text is chosen before the flag flips, so it names the coming state: a flag that is still
	// true reports "Disabled". Swapping the two lines would reverse the message.
	infoLine(std::string("Sound Samples displayed is ") + (showSoundSamples ? "Disabled" : "Enabled"));
	showSoundSamples = !showSoundSamples;
}

void kf_ToggleOrders()
{
	infoLine(std::string("Unit Order/Action displayed is ") + (showOrderAction ? "Disabled" : "Enabled"));
	showOrderAction = !showOrderAction;
}

void kf_ShowNumObjects()
{
	if (refuseInMultiplayer())
	{
		return;
	}
	int droids = 0, structures = 0, features = 0;
	objCount(&droids, &structures, &features);
	char line[256];
	snprintf(line, sizeof(line), _("(Player %u) is using a cheat :Num Droids: %d  Num Structures: %d  Num Features: %d"),
	         selectedPlayer, droids, structures, features);
	broadcastSystemChatText(line);
}

void kf_ForceDesync()
{
	syncLogLine("kf_ForceDesync", "Oh no!!! I went out of sync!!!");
}

void kf_DamageSelected()
{
	if (refuseInMultiplayer() || !localPlayerValid())
	{
		return;
	}
	forSelectedDroids(
	    [](DROID *psDroid)
	    {
		    // A fifth in whole hundreds of the original body: one below 100 loses nothing.
		    const int64_t body = int64_t(psDroid->body) - int64_t(psDroid->originalBody / 100) * 20;
			// The subtraction is done in signed 64 bits so that it can go below zero instead of
			// wrapping. With an original body of 250 the loss is 2 * 20 = 40: a droid at 250 drops
			// to 210, while one at 30 gives -10 and ends at 0 without a message.
			if (body > 0)
			{
				psDroid->body = uint32_t(body);
				systemLine(_("Ouch! Droid's health is down 20%!"));
			}
			else
			{
				psDroid->body = 0;
			}
	    });
	forSelectedStructures(
	    [](STRUCTURE *psStruct)
	    {
		    // Same sum as for droids, but the reference value comes from a call: a result of 1050
		    // costs the structure 10 * 20 = 200.
		    const int64_t body = int64_t(psStruct->body) - int64_t(psStruct->structureBody() / 100) * 20;
		    if (body > 0)
			{
				psStruct->body = uint32_t(body);
				systemLine(_("Ouch! Structure's health is down 20%!"));
			}
			else
			{
				psStruct->body = 0;
			}
	    });
}

void kf_CloneSelected(int count)
{
	if (refuseInMultiplayer() || !localPlayerValid())
	{
		return;
	}
	DROID *psSource = nullptr;
	forSelectedDroids(
		[&](DROID *psDroid)
		{
			// The walk cannot be stopped early, so this test keeps the first selected droid in
			// list order and ignores the rest.
			if (psSource == nullptr)
			{
				psSource = psDroid;
			}
		});
	if (psSource == nullptr)
	{
		debug(LOG_INFO, "Nothing was selected?");
		return;
	}
	DROID_TEMPLATE *psTemplate = nullptr;
	enumerateTemplates(int(selectedPlayer),
	                   [&](DROID_TEMPLATE *psCandidate)
	                   {
		                   // Droids are matched to templates by the text of their name. Returning
		                   // false ends the search at the first match, and true moves on to the
		                   // next template.
		                   if (psCandidate->name == psSource->name)
		                   {
			                   psTemplate = psCandidate;
			                   return false;
		                   }
		                   return true;
	                   });
	if (psTemplate == nullptr)
	{
		debug(LOG_ERROR, "Cloning vat has been destroyed. We can't find the template for this droid: %s, id:%u, type:%d!",
		      psSource->name, psSource->id, int(psSource->droidType));
		return;
	}
	for (int i = 0; i < count; ++i)
	{
		// A spiral: each clone further out (the square root of 2500 (i + 1)) and turned back by 25033 steps.
		const int32_t radius = 2500 * (i + 1);
		// The cast wraps the angle into the 65536 steps of a full circle, so 25033 steps are about
		// 137.5 degrees. The first clone has angle 0 and distance 50, the second has angle 40503
		// and distance 70, and the fourth lies at distance 100. The uneven turn keeps neighbouring
		// clones from lining up.
		const uint16_t angle = uint16_t(-25033 * i);
		const int32_t distance = int32_t(iSqrt(uint32_t(radius)));
		const int32_t x = psSource->pos.x + iSineR(angle, distance);
		const int32_t y = psSource->pos.y + iCosineR(angle, distance);
		DROID *psNew = buildDroid(psTemplate, x, y, psSource->player, false, nullptr);
		if (psNew != nullptr)
		{
			// Building and listing are separate steps: the new droid joins the player's list
			// first, so that scripts handling the built event can already find it there. A failed
			// build skips both and the loop goes on with the next position.
			addDroid(psNew, apsDroidLists);
			triggerEventDroidBuilt(psNew, nullptr);
		}
		else if (!bMultiMessages)
		{
			debug(LOG_ERROR, "Cloning has failed for template:%s id:%d", psTemplate->name.c_str(),
			      int(psTemplate->multiPlayerID));
		}
	}
	char line[256];
	snprintf(line, sizeof(line), _("Player %u is cheating a new droid army of: %d × %s."), selectedPlayer, count,
	         psSource->name);
	broadcastSystemChatText(line);
	bCheated = true;
	audio_PlayTrack(ID_SOUND_LAUGH1);
}

void kf_AutoGame()
{
	if (refuseInMultiplayer())
	{
		return;
	}
	if (game.type == CAMPAIGN)
	{
		infoLine(_("Not possible with the campaign!"));
		return;
	}
	// The second bound keeps the index inside the vector when it holds fewer than eleven entries.
	// Slots that are not allocated get no request.
	for (unsigned player = 0; player <= 10 && player < NetPlay.players.size(); ++player)
	{
		if (NetPlay.players[player].allocated)
		{
			sendGift(6, uint8_t(player));
		}
	}
	infoLine(_("autogame request has been sent to all players. AI script *must* support this command!"));
}

void kf_ToggleMissionTimer()
{
	systemLine(_("Warning! This cheat is buggy.  We recommend to NOT use it."));
	// The toggle keeps no state of its own. A cheatTime of zero passes true and stops the clock,
	// any other value passes false and lets it run again.
	missionStopClock(mission.cheatTime == 0);
}

void kf_ListDroids()
{
	debug(LOG_INFO, "list droids:");
	if (refuseInMultiplayer())
	{
		return;
	}
	for (unsigned player = 0; player <= 10 && player < MAX_PLAYERS; ++player)
	{
		for (DROID *psDroid : apsDroidLists[player])
		{
			// Positions are logged in whole tiles: the division drops the offset within the tile.
			debug(LOG_INFO, "droid %i;%s;%i;%i;%i", int(player), psDroid->name, int(psDroid->droidType),
			      psDroid->pos.x / TILE_UNITS, psDroid->pos.y / TILE_UNITS);
		}
	}
}

void kf_ToggleInfinitePower()
{
	if (refuseInMultiplayer() || !playerGuard())
	{
		return;
	}
	// The sense is inverted: power calculation being on means that power is limited. If it is on
	// now, nowOn becomes false, calculation is switched off and the message says that infinite
	// power is enabled.
	const bool nowOn = !powerCalcIsOn();
	powerCalc(nowOn);
	announceCheat(nowOn ? _("Infinite power disabled") : _("Infinite power enabled"));
}

void kf_TileInfo()
{
	const Vector2i world = mouseWorldPosition();
	const int32_t tileX = map_coord(world.x), tileY = map_coord(world.y);
	const TERRAIN_TILE *psTile = mapTile(tileX, tileY);
	// With no tile under the pointer there is nothing to dump, and the confirmation line is left
	// out too.
	if (psTile == nullptr)
	{
		return;
	}
	// The texture field carries other bits beside the tile number, so the mask is needed to log
	// the number alone.
	debug(LOG_ERROR, "Tile position=(%d, %d) Terrain=%d Texture=%u Height=%d Illumination=%u", tileX, tileY,
	      int(terrainType(psTile)), unsigned(psTile->texture & TILE_NUMBER_MASK), int(psTile->height),
	      unsigned(psTile->illumination));
	systemLine(_("Tile info dumped into log"));
}

void kf_ResearchAll()
{
	if (!playerGuard() || refuseInMultiplayer())
	{
		return;
	}
	for (uint32_t index = 0; index < asResearch.size(); ++index)
	{
		// The size test must come first, since it guards the index into the player's list in the
		// next condition. Topics already completed are left alone so that their results are not
		// applied a second time.
		if (index >= playerResearchLists[selectedPlayer].size() ||
		    IsResearchCompleted(&playerResearchLists[selectedPlayer][index]) || asResearch[index].excludeFromCheats)
		{
			continue;
		}
		// With multiplayer messages on, the completion is sent as a message; otherwise the result
		// is applied directly.
		if (bMultiMessages)
		{
			sendDebugFinishResearch(uint8_t(selectedPlayer), index);
		}
		else
		{
			researchResult(index, uint8_t(selectedPlayer), false, nullptr, false);
		}
	}
	announceCheat(_("Researched EVERYTHING for you!"));
}

void kf_Reload()
{
	if (!playerGuard() || refuseInMultiplayer())
	{
		return;
	}
	// While the player is off-world, the structures are taken from the mission's lists instead of
	// the current map's.
	auto &structures = missionIsOffworld() ? mission.apsStructLists[selectedPlayer] : apsStructLists[selectedPlayer];
	for (STRUCTURE *psStruct : structures)
	{
		if (!psStruct->selected)
		{
			continue;
		}
		// A failure here leaves the whole function, so selected structures later in the list are
		// not recharged either.
		ASSERT_OR_RETURN(, psStruct->pStructureType != nullptr, "LasSat is invalid?");
		// The first weapon slot is read only if the type has weapons; a null result makes the next
		// test skip the structure.
		const WEAPON_STATS *psWeapon = psStruct->pStructureType->numWeaps > 0 ? psStruct->pStructureType->psWeapStat[0] : nullptr;
		if (psWeapon != nullptr && psWeapon->weaponSubClass == WSC_LAS_SAT)
		{
			// Recharging moves the last shot back by one full pause. With a pause of 300 seconds,
			// a shot fired 5 seconds ago counts as 305 seconds old, so the wait is over.
			psStruct->asWeaps[0].lastFired -= weaponFirePause(psWeapon, psStruct->player);
			infoLine(_("Selected buildings instantly recharged!"));
		}
	}
}

void kf_KillEnemy()
{
	if (refuseInMultiplayer() || !localPlayerValid())
	{
		return;
	}
	debug(LOG_DEATH, "Destroying enemy droids and structures");
	infoLine(_("Warning! This can have drastic consequences if used incorrectly in missions."));
	announceCheat(_("All enemies destroyed by cheating!"));
	bCheated = true;
	for (unsigned player = 0; player <= 10 && player < MAX_PLAYERS; ++player)
	{
		// Spares the local player and those with a formed alliance; any other alliance state
		// counts as an enemy.
		if (player == selectedPlayer || alliances[player][selectedPlayer] == ALLIANCE_FORMED)
		{
			continue;
		}
		for (DROID *psDroid : apsDroidLists[player])
		{
			SendDestroyDroid(psDroid);
		}
		for (STRUCTURE *psStruct : apsStructLists[player])
		{
			SendDestroyStructure(psStruct);
		}
	}
}
