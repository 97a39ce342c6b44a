// Script timers: functions of a script called later, once or repeatedly, optionally bound to an object.
#include "script/scriptmanager.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "src/objects/baseobject.h"

// Keeps timers in a list and an index by id, which setTimer, addTimerNode and removeTimersWhere
// change together. runTimers first gathers what is due and then calls it, so callbacks may set and
// remove timers freely. When the last holder lets go of a node, its destructor tells the
// additional data, passing the bound object as found at that moment.
scripting_engine::timerNode::~timerNode()
{
	if (additionalData)
	{
		additionalData->onTimerDestroyed(timerID, objectFromTypeAndId(objectType, baseobj, player));
	}
}

uint64_t scripting_engine::getNextAvailableTimerID()
{
	do
	{
		// Skips ids taken by restored timers: if the last was 5 and 6 is in use, the result is 7.
		++lastIssuedTimerID;
	} while (timerIDMap.count(lastIssuedTimerID) != 0);
	return lastIssuedTimerID;
}

uint64_t scripting_engine::setTimer(vxapi::scripting_instance *instance, const TimerFunc &timerFunc, int player,
                                    int milliseconds, const std::string &timerName, const BASE_OBJECT *obj,
                                    timerType type, std::unique_ptr<timerAdditionalData> additionalParam)
{
	auto node = std::make_shared<timerNode>();
	node->timerID = getNextAvailableTimerID();
	node->callback = timerFunc;
	node->timerName = timerName;
	node->instance = instance;
	node->additionalData = std::move(additionalParam);
	// At game time 5000 a delay of 300 makes the timer due at 5300.
	node->frame = gameTime + static_cast<uint32_t>(milliseconds);
	node->ms = milliseconds;
	node->player = player;
	if (obj)
	{
		node->baseobj = static_cast<int32_t>(obj->id);
		node->objectType = obj->type;
	}
	node->type = type;
	// Read before the node is moved into the list, after which the local pointer is null.
	const uint64_t id = node->timerID;
	timerIDMap[id] = timers.insert(timers.end(), std::move(node));
	return id;
}

size_t scripting_engine::timerCount(const vxapi::scripting_instance *instance) const
{
	return static_cast<size_t>(std::count_if(timers.begin(), timers.end(),
	                                         [instance](const auto &node) { return node->instance == instance; }));
}

void scripting_engine::addTimerNode(std::shared_ptr<timerNode> node)
{
	ASSERT(timerIDMap.count(node->timerID) == 0, "Duplicate timerID found: %s", std::to_string(node->timerID).c_str());
	const uint64_t id = node->timerID;
	auto it = timers.insert(timers.end(), std::move(node));
	timerIDMap.emplace(id, it);
}

namespace
{
// Erases every matching timer and returns whether there was one. Each is marked REMOVED first,
// because runTimers may still hold it in its due list and must not call it.
template <typename Match> bool removeTimersWhere(scripting_engine &engine, const Match &match)
{
	std::vector<uint64_t> removed;
	for (auto it = engine.timers.begin(); it != engine.timers.end();)
	{
		if (match(**it))
		{
			(*it)->type = TIMER_KIND_REMOVED;
			removed.push_back((*it)->timerID);
			it = engine.timers.erase(it);
		}
		else
		{
			++it;
		}
	}
	// The ids were copied because the nodes may already be destroyed here.
	for (uint64_t id : removed)
	{
		engine.timerIDMap.erase(id);
	}
	return !removed.empty();
}
} // namespace

bool scripting_engine::removeTimersByName(vxapi::scripting_instance *instance, const std::string &timerName, int player)
{
	// All three must match, so a timer of the same name set for another player stays.
	return removeTimersWhere(
	    *this, [&](const timerNode &node)
	    { return node.instance == instance && node.timerName == timerName && node.player == player; });
}

void scripting_engine::removeTimersByObject(const BASE_OBJECT *psObj)
{
	// Cast as in setTimer, so both sides compare as the same signed value.
	const int32_t id = static_cast<int32_t>(psObj->id);
	removeTimersWhere(*this, [&](const timerNode &node) { return node.baseobj == id; });
}

void scripting_engine::runTimers()
{
	// One-shots that fired in the previous pass go now, so a one-shot is still listed while its
	// own callback runs.
	removeTimersWhere(*this, [](const timerNode &node) { return node.type == TIMER_KIND_ONCE_FIRED; });
	std::vector<std::shared_ptr<timerNode>> due;
	for (const auto &node : timers)
	{
		if (node->frame > gameTime)
		{
			continue;
		}
		// Counted from now and not from the missed time: due at 1000 with an interval of 100 but
		// reached at 1250, it runs once and is next due at 1350.
		node->frame = gameTime + static_cast<uint32_t>(node->ms);
		if (node->type == TIMER_KIND_ONCE)
		{
			node->type = TIMER_KIND_ONCE_FIRED;
		}
		// Counted before the call, so a timer that an earlier callback removes in this pass has
		// been counted without running.
		node->calls++;
		due.push_back(node);
	}
	for (const auto &node : due)
	{
		if (node->type == TIMER_KIND_REMOVED)
		{
			continue;
		}
		// Not guarded: a timer without a callable is a fault of its maker, and calling it throws
		// std::bad_function_call.
		node->callback(node->timerID, objectFromTypeAndId(node->objectType, node->baseobj, node->player),
		               node->additionalData.get());
	}
}

std::vector<timerNodeSnapshot> scripting_engine::debug_GetTimersSnapshot() const
{
	std::vector<timerNodeSnapshot> result;
	for (const auto &node : timers)
	{
		result.emplace_back(node);
	}
	return result;
}

timerNodeSnapshot::timerNodeSnapshot(const std::shared_ptr<scripting_engine::timerNode> &node)
{
	// A null node leaves the defaults in place.
	ASSERT_OR_RETURN(, node != nullptr, "null timerNode");
	timerID = node->timerID;
	timerName = node->timerName;
	instance = node->instance;
	baseobj = node->baseobj;
	objectType = node->objectType;
	frame = node->frame;
	ms = node->ms;
	player = node->player;
	calls = node->calls;
	type = node->type;
	if (instance)
	{
		timerFunctionRestoreInfo = instance->saveTimerFunction(timerID, timerName, node->additionalData.get());
	}
}
