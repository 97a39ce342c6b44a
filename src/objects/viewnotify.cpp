// The simulation's notifications to the view: each tells its subscriber, if start-up installed one.
#include "objects/viewnotify.h"

#include <utility>

namespace
{
// Calling an empty std::function throws, so the test is what lets a run without a view get
// through. Arguments are forwarded as they came, and the subscriber has run to its end before the
// caller goes on.
template <typename Subscriber, typename... Args> void tell(const Subscriber &subscriber, Args &&...args)
{
	if (subscriber)
	{
		subscriber(std::forward<Args>(args)...);
	}
}
} // namespace

// The one shared set of subscribers, created on first use, so it can be reached whatever the order
// in which other statics are set up. The reference is writable: start-up assigns its fields
// through it, with no lock around them.
ViewNotifications &viewNotifications()
{
	static ViewNotifications notifications;
	return notifications;
}

// The effect's rotation and velocity are plain pointers that need to last no longer than this
// call; a subscriber that keeps the effect must copy what they point at.
void notifyEffect(const SimEffect &effect)
{
	tell(viewNotifications().effect, effect);
}
void notifyFootprintEffects(const iIMDShape *model, const Vector3i &position)
{
	tell(viewNotifications().footprintEffects, model, position);
}
void notifyDroidBodyParts(const DROID *psDroid, const glm::vec3 &velocity)
{
	tell(viewNotifications().droidBodyParts, psDroid, velocity);
}
void notifyDroidDebris(const DROID *psDroid, uint32_t birthTime, const glm::vec3 &velocity)
{
	tell(viewNotifications().droidDebris, psDroid, birthTime, velocity);
}
void notifyDroidDying(const DROID *psDroid, const glm::vec3 &velocity)
{
	tell(viewNotifications().droidDying, psDroid, velocity);
}
void notifyShotTrail(const PROJECTILE *psProj, uint32_t prevTime, int64_t travelled)
{
	tell(viewNotifications().shotTrail, psProj, prevTime, travelled);
}
void notifyShotImpact(const PROJECTILE *psProj)
{
	tell(viewNotifications().shotImpact, psProj);
}
void notifyShotBurst(const PROJECTILE *psProj)
{
	tell(viewNotifications().shotBurst, psProj);
}
// `at` may be null, which means a shake tied to no place; the subscriber has to test it.
void notifyScreenShake(uint32_t durationMs, const Vector2i *at)
{
	tell(viewNotifications().screenShake, durationMs, at);
}
void notifyConsoleLine(const std::string &text, int justification, int player)
{
	tell(viewNotifications().consoleLine, text, justification, player);
}
// The pointer is passed on as it is, so a subscriber should drop what it holds on the object
// during the call.
void notifyObjectRemoved(const BASE_OBJECT *psObj)
{
	tell(viewNotifications().objectRemoved, psObj);
}
void notifyRefreshPanels()
{
	tell(viewNotifications().refreshPanels);
}
void notifyGroupDamaged(uint8_t group, uint64_t damage, bool unitKilled)
{
	tell(viewNotifications().groupDamaged, group, damage, unitKilled);
}
void notifyCommanderGroupDamaged(const DROID *psCommander, uint64_t damage, bool unitKilled)
{
	tell(viewNotifications().commanderGroupDamaged, psCommander, damage, unitKilled);
}
void notifyGroupChanged(const DROID *psCommander)
{
	tell(viewNotifications().groupChanged, psCommander);
}
void notifyLastBuildersRemoved()
{
	tell(viewNotifications().lastBuildersRemoved);
}
// Without a group the members are still counted again, but the bar turns to no group.
void notifyControlGroupsChanged(std::optional<uint8_t> group)
{
	tell(viewNotifications().controlGroupsChanged, group);
}
void notifyGroundTypesLoaded(int tileset)
{
	tell(viewNotifications().groundTypesLoaded, tileset);
}
void notifyTileChanged(int32_t tileX, int32_t tileY)
{
	tell(viewNotifications().tileChanged, tileX, tileY);
}
void notifyExtractorRemoved(const STRUCTURE *psStructure)
{
	tell(viewNotifications().extractorRemoved, psStructure);
}
void notifySelectedDeliveryPointRemoved()
{
	tell(viewNotifications().selectedDeliveryPointRemoved);
}
void notifyTransporterFull(bool full)
{
	tell(viewNotifications().transporterFull, full);
}
void notifyTransporterLaunching()
{
	tell(viewNotifications().transporterLaunching);
}
void notifyReinforcementsLanding()
{
	tell(viewNotifications().reinforcementsLanding);
}
void notifyTransporterLanded()
{
	tell(viewNotifications().transporterLanded);
}
// Passes a writable unit, unlike the other notifications about units.
void notifyTransporterLaunchButton(DROID *psTransporter)
{
	tell(viewNotifications().transporterLaunchButton, psTransporter);
}
void notifyTransporterDisembarking()
{
	tell(viewNotifications().transporterDisembarking);
}
void notifyTransporterArrived(const DROID *psTransporter)
{
	tell(viewNotifications().transporterArrived, psTransporter);
}
void notifyTransporterFlyingIn(const DROID *psTransporter)
{
	tell(viewNotifications().transporterFlyingIn, psTransporter);
}
void notifyUnitStatus(const char *text)
{
	tell(viewNotifications().unitStatus, text);
}
void notifyMessagesChanged()
{
	tell(viewNotifications().messagesChanged);
}
void notifyObjectSelected(const BASE_OBJECT *psObj)
{
	tell(viewNotifications().objectSelected, psObj);
}
// The view answers here, so `tell`, which discards results, doesn't fit. The same goes for
// showObsoleteItems and queuedBuildTooClose.
unsigned researchButtonCount()
{
	// Held by reference to avoid copying the std::function at each query.
	const auto &count = viewNotifications().researchButtonCount;
	return count ? count() : 0;
}
// previousCount is the count from before the change, which the subscriber can compare with the
// present one.
void notifyResearchButtonFlash(unsigned previousCount)
{
	tell(viewNotifications().researchButtonFlash, previousCount);
}
bool showObsoleteItems()
{
	const auto &show = viewNotifications().showObsolete;
	// The empty subscriber is tested first, so it isn't called; without one the answer is false.
	return show && show();
}
bool queuedBuildTooClose(const STRUCTURE_STATS *psStats, Vector2i pos, uint16_t direction)
{
	const auto &tooClose = viewNotifications().queuedBuildTooClose;
	// With no view there is no list of queued builds, so no spot is too close.
	return tooClose && tooClose(psStats, pos, direction);
}
