// What the simulation tells the view and the interface: effects at a place, console lines, "this object is gone,
// refresh the panel", screen shakes, the script debugger's lists. Each notification is one subscriber the view layers
// install at start-up (installViewNotifications); a headless run leaves them empty. A subscriber only shows what it
// is told: nothing it does comes back into the game's state, so every run plays the same simulation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "objects/baseobject.h"
#include "objects/consolekinds.h"
#include "objects/effectkinds.h"

struct DROID;
struct PROJECTILE;
struct STRUCTURE;
struct STRUCTURE_STATS;
struct iIMDShape;

// One effect and the one-shot settings the effect code takes before it.
struct SimEffect
{
	SimEffect(const Vector3i &at, EFFECT_GROUP effectGroup, EFFECT_TYPE effectType, bool isSpecified,
	          iIMDShape *effectModel, int effectLit, std::optional<uint32_t> born = std::nullopt)
	    : position(at), group(effectGroup), type(effectType), specified(isSpecified), model(effectModel),
	      lit(effectLit), birthTime(born)
	{
	}

	Vector3i position; // x, height, y in world units
	EFFECT_GROUP group;
	EFFECT_TYPE type;
	bool specified;
	iIMDShape *model;
	int lit;
	std::optional<uint32_t> birthTime; // none: born now
	const Vector3i *rotation = nullptr;
	const glm::vec3 *velocity = nullptr;
	std::optional<uint8_t> forPlayer;
	std::optional<int32_t> scale;
	std::optional<int32_t> auxValue;
	std::optional<uint32_t> lifeSpan;
	std::optional<int32_t> specific; // the blink phase of a boundary marker
};

struct ViewNotifications
{
	std::function<void(const SimEffect &)> effect;
	// A ring of smoke and explosions along the edges of a model's footprint.
	std::function<void(const iIMDShape *model, const Vector3i &position)> footprintEffects;
	// The pieces of a destroyed unit: its body parts, then its debris born at birthTime.
	std::function<void(const DROID *psDroid, const glm::vec3 &velocity)> droidBodyParts;
	std::function<void(const DROID *psDroid, uint32_t birthTime, const glm::vec3 &velocity)> droidDebris;
	// A unit starts its dying animation: its dying model plays, if it was drawn last frame.
	std::function<void(const DROID *psDroid, const glm::vec3 &velocity)> droidDying;
	// A shot's trail in flight, what burns or strikes where it lands, and the burst of explosions there.
	std::function<void(const PROJECTILE *psProj, uint32_t prevTime, int64_t travelled)> shotTrail;
	std::function<void(const PROJECTILE *psProj)> shotImpact;
	std::function<void(const PROJECTILE *psProj)> shotBurst;
	// A shake of the view for durationMs; with a place, only when that place is on screen.
	std::function<void(uint32_t durationMs, const Vector2i *at)> screenShake;
	// A console line (justification and player as the console takes them).
	std::function<void(const std::string &text, int justification, int player)> consoleLine;
	// The local player's object is gone: close what shows it, then refresh the panels.
	std::function<void(const BASE_OBJECT *psObj)> objectRemoved;
	std::function<void()> refreshPanels;
	// The local player's units of a group (or a commander's) were hit this tick; unitKilled when one died.
	std::function<void(uint8_t group, uint64_t damage, bool unitKilled)> groupDamaged;
	std::function<void(const DROID *psCommander, uint64_t damage, bool unitKilled)> commanderGroupDamaged;
	// A group's members changed (psCommander for a commander's group, else null).
	std::function<void(const DROID *psCommander)> groupChanged;
	// The local player's selected construction unit is gone and fewer than two stay selected: a building placement
	// under way ends.
	std::function<void()> lastBuildersRemoved;
	// A control group's members changed (a unit of one is gone, or one rejoined it): the unit-groups bar counts its
	// groups again and, given a group, turns to it.
	std::function<void(std::optional<uint8_t> group)> controlGroupsChanged;
	// A map is being loaded and its tileset's ground types are known: the drawn terrain loads their textures.
	std::function<void(int tileset)> groundTypesLoaded;
	// The map's ground changed on a tile (the drawn terrain rebuilds it).
	std::function<void(int32_t tileX, int32_t tileY)> tileChanged;
	// The local player lost a resource extractor (the jump-to-extractor key forgets it).
	std::function<void(const STRUCTURE *psStructure)> extractorRemoved;
	// The selected delivery point of a removed structure of the local player: the interface stops dragging it.
	std::function<void()> selectedDeliveryPointRemoved;
	// The transporter panels: the one being loaded is full (the launch button flashes) or has room again; one
	// takes off (its panels close); reinforcements land (the timer stops showing it); the local player's
	// transporter landed to be loaded again (the launch button is reset); one was ordered to disembark (open
	// transporter panels close).
	std::function<void(bool full)> transporterFull;
	std::function<void()> transporterLaunching;
	std::function<void()> reinforcementsLanding;
	std::function<void()> transporterLanded;
	// The local player got a transporter that it launches itself: its launch button is shown.
	std::function<void(DROID *psTransporter)> transporterLaunchButton;
	std::function<void()> transporterDisembarking;
	// A transporter has landed: the tracking camera stops following it.
	std::function<void(const DROID *psTransporter)> transporterArrived;
	// The local player's transporter flies in and is the only unit selected: the tracking camera follows it.
	std::function<void(const DROID *psTransporter)> transporterFlyingIn;
	// The status line of a selected unit (its order, action and movement), for the debug overlay.
	std::function<void(const char *text)> unitStatus;
	// The script debugger's message and selection views.
	std::function<void()> messagesChanged;
	std::function<void(const BASE_OBJECT *psObj)> objectSelected;
	// The research reticule button: the count of topics it offers, and its flashing after the count may have grown.
	std::function<unsigned()> researchButtonCount;
	std::function<void(unsigned previousCount)> researchButtonFlash;
	// The build menu's show-obsolete toggle; and whether, with a queue modifier key held, a spot stands too close to
	// a queued build of the world view's list.
	std::function<bool()> showObsolete;
	std::function<bool(const STRUCTURE_STATS *psStats, Vector2i pos, uint16_t direction)> queuedBuildTooClose;
};

// The subscribers; start-up fills them once, tests and headless runs may leave any of them empty.
ViewNotifications &viewNotifications();

// Each call tells the subscriber, if there is one.
void notifyEffect(const SimEffect &effect);
void notifyFootprintEffects(const iIMDShape *model, const Vector3i &position);
void notifyDroidBodyParts(const DROID *psDroid, const glm::vec3 &velocity);
void notifyDroidDebris(const DROID *psDroid, uint32_t birthTime, const glm::vec3 &velocity);
void notifyDroidDying(const DROID *psDroid, const glm::vec3 &velocity);
void notifyShotTrail(const PROJECTILE *psProj, uint32_t prevTime, int64_t travelled);
void notifyShotImpact(const PROJECTILE *psProj);
void notifyShotBurst(const PROJECTILE *psProj);
void notifyScreenShake(uint32_t durationMs, const Vector2i *at = nullptr);
void notifyConsoleLine(const std::string &text, int justification, int player);
void notifyObjectRemoved(const BASE_OBJECT *psObj);
void notifyRefreshPanels();
void notifyGroupDamaged(uint8_t group, uint64_t damage, bool unitKilled);
void notifyCommanderGroupDamaged(const DROID *psCommander, uint64_t damage, bool unitKilled);
void notifyGroupChanged(const DROID *psCommander);
void notifyLastBuildersRemoved();
void notifyControlGroupsChanged(std::optional<uint8_t> group = std::nullopt);
void notifyGroundTypesLoaded(int tileset);
void notifyTileChanged(int32_t tileX, int32_t tileY);
void notifyExtractorRemoved(const STRUCTURE *psStructure);
void notifySelectedDeliveryPointRemoved();
void notifyTransporterFull(bool full);
void notifyTransporterLaunching();
void notifyReinforcementsLanding();
void notifyTransporterLanded();
void notifyTransporterLaunchButton(DROID *psTransporter);
void notifyTransporterDisembarking();
void notifyTransporterArrived(const DROID *psTransporter);
void notifyTransporterFlyingIn(const DROID *psTransporter);
void notifyUnitStatus(const char *text);
void notifyMessagesChanged();
void notifyObjectSelected(const BASE_OBJECT *psObj);
// The count the research button offers now (0 without a subscriber).
unsigned researchButtonCount();
void notifyResearchButtonFlash(unsigned previousCount);
// false without a subscriber.
bool showObsoleteItems();
bool queuedBuildTooClose(const STRUCTURE_STATS *psStats, Vector2i pos, uint16_t direction);
