// Script API environment and communication.
#include "script/api/apienvironment.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/tex.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "script/api/apienum.h"
#include "script/api/scriptcheck.h"
#include "src/control/viewhooks.h"
#include "src/map/lighting.h"
#include "src/map/mapgrid.h"
#include "src/map/visibility.h"
#include "src/mission/message.h"
#include "src/multiplay/ingamechat.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"
#include "src/multiplay/quickchat.h"
#include "src/multiplay/scriptmessages.h"
#include "src/objects/objmem.h"
#include "src/objects/selection.h"
#include "src/script/scriptevents.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace vxapi
{
// Turns script calls into changes to the world view, sound, vision and messages between players.
// Inputs that need checking go through SCRIPT_CHECK before the engine is touched, so a refused
// call returns a failure value with the world unchanged. What passes is converted on the way:
// tiles become world units, and omitted optional arguments become defaults. The calling player
// comes from context.player() and decides who sends a beacon or chat line and whose beacons are
// taken back. Spotters also need state between calls, kept in the script's own instance as a list
// of spotters and a list of the ranges used so far.
bool setSunPosition(const execution_context &context, float x, float y, float z)
{
	SCRIPT_CHECK(context, !std::isnan(x) && !std::isnan(y) && !std::isnan(z), false, "Inputs must not be nan");
	// An infinite part (also a number too large for a float) would light the map with NaN.
	SCRIPT_CHECK(context, std::isfinite(x) && std::isfinite(y) && std::isfinite(z), false, "Inputs must be finite");
	setTheSun(glm::vec3(x, y, z));
	return true;
}

namespace
{
// This limits spotters that exist at the same time: addSpotter drops ended ones from the script's
// list before it compares, so a script may place more than 256 in the course of a game.
constexpr size_t MAX_SPOTTERS_PER_SCRIPT = 256;
// Different ranges among a script's spotters at a time, and over its whole life (each new range builds a table
// the process keeps, so a script that keeps trying new ranges is stopped at last).
constexpr size_t MAX_SPOTTER_RANGES_AT_A_TIME = 32;
constexpr size_t MAX_SPOTTER_RANGES_PER_SCRIPT = 256;
} // namespace

// The range is clamped first, then three limits are tested, and the spotter is recorded only once
// the engine has returned an id. A refused or failed call therefore returns 0 and uses up none of
// the script's allowance.
unsigned int addSpotter(const execution_context &context, int x, int y, int player, int range, bool radar,
                        unsigned int expiry)
{
	// No range reaches further than across the whole map.
	const int mapReach = static_cast<int>(std::ceil(std::hypot(double(mapWidth), double(mapHeight)))) * TILE_UNITS;
	// Clamping comes before the range lookups, so all requests beyond the map become one value and
	// count as one range. On a 64 by 64 map the diagonal is about 90.5 tiles, rounded up to 91,
	// which makes the largest range 91 * TILE_UNITS. Negative ranges become 0, and the lower bound
	// on the maximum keeps it at one tile or more even when the map size is 0.
	range = std::clamp(range, 0, std::max(mapReach, TILE_UNITS));
	scripting_instance *instance = context.ownerInstance();
	auto &spotters = instance->spotters;
	// Nothing updates this list when a spotter ends, and removeSpotter does not touch it either,
	// so each id is checked with the vision code here. Without this step ended spotters would keep
	// counting towards the limits below.
	spotters.erase(std::remove_if(spotters.begin(), spotters.end(),
	                              [](const scripting_instance::ScriptSpotter &s) { return !visSpotterExists(s.id); }),
	               spotters.end());
	SCRIPT_CHECK(context, spotters.size() < MAX_SPOTTERS_PER_SCRIPT, 0, "Too many spotters: %zu", spotters.size());
	// These are the distinct ranges among the spotters that still exist. A range leaves this count
	// when its last spotter ends, whereas entries in spotterRanges stay.
	std::vector<int> rangesNow;
	for (const auto &spotter : spotters)
	{
		if (std::find(rangesNow.begin(), rangesNow.end(), spotter.range) == rangesNow.end())
		{
			rangesNow.push_back(spotter.range);
		}
	}
	const bool rangeInUse = std::find(rangesNow.begin(), rangesNow.end(), range) != rangesNow.end();
	// A range already in use passes even at the limit: with 32 different ranges present, another
	// spotter with one of them is accepted, while a 33rd range is refused.
	SCRIPT_CHECK(context, rangeInUse || rangesNow.size() < MAX_SPOTTER_RANGES_AT_A_TIME, 0,
	             "Too many different spotter ranges: %zu", rangesNow.size());
	auto &ranges = instance->spotterRanges;
	const bool knownRange = std::find(ranges.begin(), ranges.end(), range) != ranges.end();
	// A range the script has used before passes here even if its spotters are long gone, because
	// it adds no new entry to the list.
	SCRIPT_CHECK(context, knownRange || ranges.size() < MAX_SPOTTER_RANGES_PER_SCRIPT, 0,
	             "Too many different spotter ranges: %zu", ranges.size());
	// The leading :: is needed: inside vxapi a plain addSpotter would find this function instead
	// of the engine's.
	const uint32_t id = ::addSpotter(x, y, player, range, radar, expiry);
	// An id of 0 means that no spotter was made, so neither list may grow.
	if (id != 0)
	{
		spotters.push_back({id, range});
		if (!knownRange)
		{
			ranges.push_back(range);
		}
	}
	return id;
}

bool removeSpotter(const execution_context &, unsigned int id)
{
	return visRemoveSpotter(id);
}

// Leaving an object out and passing a null one are different things. An omitted object is allowed
// and goes out as null, while a null object that was passed explicitly makes the call fail before
// anything is sent.
bool syncRequest(const execution_context &context, int requestId, int x, int y, std::optional<BASE_OBJECT *> psObj,
                 std::optional<BASE_OBJECT *> psObj2)
{
	if (psObj)
	{
		SCRIPT_CHECK(context, *psObj, false, "No valid object (obj1) provided");
	}
	if (psObj2)
	{
		SCRIPT_CHECK(context, *psObj2, false, "No valid object (obj2) provided");
	}
	// The position sent is the corner of the tile in world units, without the half tile that
	// addBeacon adds.
	sendSyncRequest(requestId, world_coord(x), world_coord(y), psObj.value_or(nullptr), psObj2.value_or(nullptr));
	return true;
}

// The beacon goes to one player or, with ALLIES, to each other player allied with the caller. The
// result says that the arguments were valid, not that anybody received a beacon.
bool addBeacon(const execution_context &context, int x, int y, int playerFilter, std::optional<std::string> text)
{
	const int _x = x, _y = y;
	SCRIPT_CHECK(context, _x >= 0, false, "Beacon x value %d is less than zero", _x);
	SCRIPT_CHECK(context, _y >= 0, false, "Beacon y value %d is less than zero", _y);
	SCRIPT_CHECK(context, _x <= mapWidth, false, "Beacon x value %d is greater than mapWidth %d", _x, mapWidth);
	SCRIPT_CHECK(context, _y <= mapHeight, false, "Beacon y value %d is greater than mapHeight %d", _y, mapHeight);
	SCRIPT_CHECK(context, (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALLIES, false,
	             "Message to invalid player filter %d", playerFilter);
	const int me = context.player();
	const std::string message = text.value_or("");
	// Half a tile is added so that the beacon stands in the middle of its tile: x = 10 gives the
	// world position of 10.5 tiles.
	const int32_t worldX = world_coord(x) + TILE_UNITS / 2, worldY = world_coord(y) + TILE_UNITS / 2;
	if (playerFilter == ALLIES)
	{
		for (int player = 0; player < MAX_PLAYERS; ++player)
		{
			// The range test on the caller must stay ahead of the alliances lookup, which it
			// guards. A caller outside the player slots has no allies here, so the loop sends
			// nothing.
			if (player != me && me >= 0 && me < MAX_PLAYERS && alliances[me][player] == ALLIANCE_FORMED)
			{
				debug(LOG_MESSAGE, "adding script beacon to %d from %d", player, me);
				sendBeaconToPlayer(worldX, worldY, static_cast<uint32_t>(player), static_cast<uint32_t>(me),
				                   message.c_str());
			}
		}
	}
	else if (playerFilter != me)
	{
		// A beacon that the caller addresses to itself never gets here; it is skipped without an
		// error and the call still returns true.
		sendBeaconToPlayer(worldX, worldY, static_cast<uint32_t>(playerFilter), static_cast<uint32_t>(me),
		                   message.c_str());
	}
	return true;
}
} // namespace vxapi

namespace vxapi
{
namespace
{
// The map-bounds check of the functions that take a tile; x and y may equal the map's size.
#define SCRIPT_CHECK_MAP_BOUNDS(context, x, y, result)                                                                 \
	SCRIPT_CHECK(context, x >= 0, result, "x value %d is less than zero", x);                                          \
	SCRIPT_CHECK(context, y >= 0, result, "y value %d is less than zero", y);                                          \
	SCRIPT_CHECK(context, x <= mapWidth, result, "x value %d is greater than mapWidth %d", x, mapWidth);               \
	SCRIPT_CHECK(context, y <= mapHeight, result, "y value %d is greater than mapHeight %d", y, mapHeight)

// The track of a sound file, registered on first use.
int soundTrack(const std::string &sound)
{
	const int track = audio_GetTrackID(sound.c_str());
	// Looking the file up first lets repeated plays of the same sound share one track number
	// instead of registering it again.
	if (track != SAMPLE_NOT_FOUND)
	{
		return track;
	}
	return audio_SetTrackVals(sound.c_str(), false, 100, 1800);
}

} // namespace

// All nine colour parts are checked before the first light is set, so a NaN in the specular colour
// cannot leave the ambient and diffuse lights already changed.
bool setSunIntensity(const execution_context &context, float ambient_r, float ambient_g, float ambient_b,
                     float diffuse_r, float diffuse_g, float diffuse_b, float specular_r, float specular_g,
                     float specular_b)
{
	SCRIPT_CHECK(context, !std::isnan(ambient_r) && !std::isnan(ambient_g) && !std::isnan(ambient_b), false,
	             "ambient inputs must not be nan");
	SCRIPT_CHECK(context, !std::isnan(diffuse_r) && !std::isnan(diffuse_g) && !std::isnan(diffuse_b), false,
	             "diffuse inputs must not be nan");
	SCRIPT_CHECK(context, !std::isnan(specular_r) && !std::isnan(specular_g) && !std::isnan(specular_b), false,
	             "specular inputs must not be nan");
	const float ambient[4] = {ambient_r, ambient_g, ambient_b, 1.f};
	const float diffuse[4] = {diffuse_r, diffuse_g, diffuse_b, 1.f};
	const float specular[4] = {specular_r, specular_g, specular_b, 1.f};
	pie_SetLighting(1, ambient);
	pie_SetLighting(2, diffuse);
	pie_SetLighting(3, specular);
	return true;
}

void setFogColour(const execution_context &, int r, int g, int b)
{
	// Values outside 0 to 255 wrap instead of being clamped: 256 becomes 0 and -1 becomes 255.
	pie_AssignFogColour(pal_RGBA(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255));
}

bool setWeather(const execution_context &context, int weatherType)
{
	// WT_NONE is the highest accepted value and a valid choice itself. The range test has to
	// precede the cast, which would accept any number.
	SCRIPT_CHECK(context, weatherType >= 0 && weatherType <= WT_NONE, false, "Bad weather type");
	view::changeWeather(static_cast<WT_CLASS>(weatherType));
	return true;
}

bool setSky(const execution_context &context, const std::string &texture, float windSpeed, float scale)
{
	SCRIPT_CHECK(context, !std::isnan(windSpeed), false, "windSpeed must not be nan");
	SCRIPT_CHECK(context, !std::isnan(scale), false, "scale must not be nan");
	view::setSkyBox(texture.c_str(), windSpeed, scale);
	return true;
}

bool cameraSlide(const execution_context &context, float x, float y)
{
	// The NaN tests must come before the clamping below: std::clamp passes a NaN through, and
	// converting one to an integer is undefined.
	SCRIPT_CHECK(context, !std::isnan(x), false, "x must not be nan");
	SCRIPT_CHECK(context, !std::isnan(y), false, "y must not be nan");
	// Positions far outside any map are clamped before the conversion to world units.
	view::camAnimateToPosition(static_cast<int32_t>(std::clamp(x, -1e9f, 1e9f)),
	                           static_cast<int32_t>(std::clamp(y, -1e9f, 1e9f)));
	return true;
}

bool cameraZoom(const execution_context &context, float viewDistance, float speed)
{
	SCRIPT_CHECK(context, !std::isnan(viewDistance), false, "viewDistance must not be nan");
	SCRIPT_CHECK(context, !std::isnan(speed), false, "speed must not be nan");
	view::startZoomAnimation(viewDistance, speed);
	return true;
}

bool cameraTrack(const execution_context &context, std::optional<DROID *> targetDroid)
{
	// Only an omitted argument stops the tracking; a null droid is reported as an error further
	// down and leaves the camera mode alone.
	if (!targetDroid)
	{
		view::setVexCamActive(false);
		return true;
	}
	DROID *droid = *targetDroid;
	SCRIPT_CHECK(context, droid, false, "No valid droid provided");
	SCRIPT_CHECK(context, selectedPlayer < MAX_PLAYERS, false, "Invalid selectedPlayer for current client: %u",
	             selectedPlayer);
	// The call that starts tracking is given no unit, so the choice is made through the selection
	// alone. That is why the loop visits the whole list, deselecting the other units, and has to
	// finish before tracking starts.
	for (DROID *psDroid : apsDroidLists[selectedPlayer])
	{
		if (psDroid == droid)
		{
			droidSelect(psDroid);
		}
		else
		{
			droidDeselect(psDroid);
		}
	}
	view::setVexCamActive(true);
	return true;
}

bool replaceTexture(const execution_context &, const std::string &oldFile, const std::string &newFile)
{
	return ::replaceTexture(oldFile, newFile);
}

bool centreView(const execution_context &context, int x, int y)
{
	SCRIPT_CHECK_MAP_BOUNDS(context, x, y, false);
	view::centreViewOnTile(x, y);
	return true;
}

bool playSound(const execution_context &context, const std::string &sound, std::optional<int> x, std::optional<int> y,
               std::optional<int> z)
{
	// This test comes before the track lookup, so a sound meant for another player is not even
	// registered on this client.
	if (context.player() != static_cast<int>(selectedPlayer))
	{
		return false;
	}
	const int track = soundTrack(sound);
	if (x)
	{
		// With x alone, y and z count as 0; y or z without x are ignored. No bounds check has run
		// on these tiles, hence the saturating conversion to world units.
		audio_EnqueueTrackAt(track, world_coord_saturated(*x), world_coord_saturated(y.value_or(0)),
		                     world_coord_saturated(z.value_or(0)));
	}
	else
	{
		audio_EnqueueTrack(track);
	}
	return true;
}

// Unlike playSound, this is not tied to the selected player, and it refuses a tile that fails the
// bounds check instead of saturating it. The result comes from the sound library, so a valid tile
// alone does not guarantee true.
bool emitSound(const execution_context &context, const std::string &sound, int x, int y)
{
	SCRIPT_CHECK_MAP_BOUNDS(context, x, y, false);
	const int track = soundTrack(sound);
	// The sound library counts map rows from the other edge; this converts the map position for it.
	return audio_PlayTrackAtPosition(world_coord(x), world_coord(y), track);
}

bool chat(const execution_context &context, int playerFilter, const std::string &text)
{
	SCRIPT_CHECK(context,
	             (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALL_PLAYERS ||
	                 playerFilter == ALLIES,
	             false, "Message to invalid player %d", playerFilter);
	InGameChatMessage message(static_cast<uint32_t>(context.player()), text.c_str());
	// For ALL_PLAYERS neither branch runs: a message with no receiver and no allies mark is the
	// one that goes to everybody.
	if (playerFilter == ALLIES)
	{
		message.toAllies = true;
	}
	else if (playerFilter != ALL_PLAYERS)
	{
		message.addReceiverByIndex(static_cast<uint32_t>(playerFilter));
	}
	message.send();
	return true;
}

bool quickChat(const execution_context &context, int playerFilter, int messageEnum)
{
	SCRIPT_CHECK(context,
	             (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALL_PLAYERS ||
	                 playerFilter == ALLIES,
	             false, "Message to invalid player %d", playerFilter);
	// The starting value is never sent: a successful conversion replaces it, and a failed one
	// returns before it is used.
	VxQuickChatMessage message = VxQuickChatMessage::LOBBY_GREETING_WAVE;
	SCRIPT_CHECK(context, quickChatMessageFromScriptValue(messageEnum, message), false,
	             "Invalid messageEnum value: %d", messageEnum);
	VxQuickChatTargeting targeting;
	if (playerFilter == ALL_PLAYERS)
	{
		targeting.all = true;
	}
	else if (playerFilter == ALLIES)
	{
		// ALLIES needs two marks because the targeting keeps human and AI teammates apart.
		targeting.humanTeammates = targeting.aiTeammates = true;
	}
	else
	{
		targeting.specificPlayers.insert(static_cast<uint32_t>(playerFilter));
	}
	sendQuickChat(message, static_cast<uint32_t>(context.player()), targeting);
	return true;
}

bool removeBeacon(const execution_context &context, int playerFilter)
{
	SCRIPT_CHECK(context, (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALLIES, false,
	             "Message to invalid player filter %d", playerFilter);
	const int me = context.player();
	// Finding no beacon is not an error; the step is skipped and no event is triggered. The event
	// follows the removal and carries only player numbers, so it does not depend on the message
	// that was just removed.
	auto removeFor = [me](int player)
	{
		if (MESSAGE *psMessage = findBeaconMsg(static_cast<uint32_t>(player), me))
		{
			removeMessage(psMessage, static_cast<unsigned>(player));
			triggerEventBeaconRemoved(me, player);
		}
	};
	if (playerFilter == ALLIES)
	{
		for (int player = 0; player < MAX_PLAYERS; ++player)
		{
			// The caller's own slot is not left out here, unlike in addBeacon. As there, the range
			// test on the caller guards the table lookup.
			if (me >= 0 && me < MAX_PLAYERS && alliances[me][player] == ALLIANCE_FORMED)
			{
				removeFor(player);
			}
		}
	}
	else
	{
		removeFor(playerFilter);
	}
	return true;
}

bool addGuideTopic(const execution_context &, const std::string &topicId, std::optional<int> showFlags,
                   std::optional<string_or_string_list> excludedTopicIds)
{
	// An omitted list and an empty one both exclude nothing, and repeated ids collapse into one
	// entry.
	std::unordered_set<std::string> excluded;
	if (excludedTopicIds)
	{
		excluded.insert(excludedTopicIds->strings.begin(), excludedTopicIds->strings.end());
	}
	view::addGuideTopic(topicId, showFlags.value_or(0), excluded);
	return true;
}
} // namespace vxapi
