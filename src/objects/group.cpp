// Unit groups live in one registry keyed by the smallest free id; the last reference deletes a group.
#include "objects/group.h"

#include <map>
#include <memory>

#include "objects/droid.h"
#include "objects/objdebug.h"
#include "objects/objexternal.h"
#include "objects/viewnotify.h"

// Owns the groups, while units point back to theirs through psGroup. Joining and leaving keep the
// reference count, group type, member list and commander in step, then send a change notice.
// grpSetUp must run before groups are created or changed, because the methods assert the flag it
// sets.
static std::map<int32_t, std::unique_ptr<DROID_GROUP>> grpRegistry;
static bool grpInitialized = false;

bool grpSetUp()
{
	grpRegistry.clear();
	grpInitialized = true;
	return true;
}

void grpTearDown()
{
	grpRegistry.clear();
	grpInitialized = false;
}

size_t grpCount()
{
	return grpRegistry.size();
}

// Finds the free id by walking the map in ascending order until a key differs from the counter:
// with 0, 1 and 3 taken it returns 2. The new group has a count of zero and stays registered until
// a remove brings the count to zero or below.
DROID_GROUP *grpCreate()
{
	ASSERT(grpInitialized, "Group code not initialized yet");
	int32_t id = 0;
	for (const auto &entry : grpRegistry)
	{
		if (entry.first != id)
		{
			break;
		}
		++id;
	}
	auto group = std::make_unique<DROID_GROUP>();
	group->id = id;
	DROID_GROUP *result = group.get();
	grpRegistry.emplace(id, std::move(group));
	return result;
}

static void notifyGroup(const DROID_GROUP *group)
{
	notifyGroupChanged(group->type == GT_COMMANDER ? group->psCommander : nullptr);
}

// A null unit takes a reference without adding a member, which keeps the group alive until a
// matching remove(nullptr).
void DROID_GROUP::add(DROID *psDroid)
{
	ASSERT(grpInitialized, "Group code not initialized yet");
	// Counting before the unit leaves its old group matters when that is this same group: a count
	// of 1 goes to 2 and back to 1, so the group is not deleted in the middle of the call.
	++refCount;
	if (psDroid == nullptr)
	{
		notifyGroup(this);
		return;
	}
	ASSERT_OR_RETURN(, psList.empty() || psDroid->player == psList.front()->player,
	                 "grpJoin: Cannot have more than one players droids in a group");
	if (psDroid->psGroup != nullptr)
	{
		psDroid->psGroup->remove(psDroid);
	}
	psDroid->psGroup = this;

	if (psDroid->isTransporter())
	{
		ASSERT_OR_RETURN(, (type == GT_NORMAL), "grpJoin: Cannot have two transporters in a group");
		ASSERT_OR_RETURN(, psList.empty(), "Adding transporter to non-empty list.");
		type = GT_TRANSPORT;
		psList.push_front(psDroid);
	}
	else if (psDroid->droidType == DROID_COMMAND && type != GT_TRANSPORT)
	{
		// A commander is held in psCommander and not in psList, so getNumMembers and setSecondary
		// pass it over. Aboard a transporter it takes the branch below and is listed like other
		// units.
		ASSERT_OR_RETURN(, (type == GT_NORMAL) && (psCommander == nullptr),
		                 "grpJoin: Cannot have two command droids in a group");
		type = GT_COMMANDER;
		psCommander = psDroid;
		syncLogLine(__func__, "Droid %d joining command group %d", (int)psDroid->id, (int)psDroid->id);
	}
	else
	{
		psList.push_front(psDroid);
		if (type == GT_COMMANDER)
		{
			syncLogLine(__func__, "Droid %d joining command group %d", (int)psDroid->id,
			            psCommander != nullptr ? (int)psCommander->id : 0);
		}
	}
	notifyGroup(this);
}

void DROID_GROUP::remove(DROID *psDroid)
{
	ASSERT_OR_RETURN(, grpInitialized, "Group code not initialized yet");
	if (psDroid == nullptr)
	{
		--refCount;
	}
	else
	{
		ASSERT_OR_RETURN(, psDroid->psGroup == this, "grpLeave: droid group does not match");
		if (type == GT_COMMANDER)
		{
			syncLogLine(__func__, "Droid %d leaving command group %d", (int)psDroid->id,
			            psCommander != nullptr ? (int)psCommander->id : 0);
		}
		--refCount;
		// When the commander leaves, the other members stay together in what becomes a normal
		// group.
		if (psDroid->droidType == DROID_COMMAND && type == GT_COMMANDER)
		{
			psDroid->psGroup = nullptr;
			type = GT_NORMAL;
			psCommander = nullptr;
		}
		else
		{
			bool found = false;
			for (auto it = psList.begin(); it != psList.end(); ++it)
			{
				if (*it == psDroid)
				{
					psList.erase(it);
					found = true;
					break;
				}
			}
			ASSERT(found, "grpLeave: droid not found");
			psDroid->psGroup = nullptr;
			if (psDroid->isTransporter() && type == GT_TRANSPORT)
			{
				type = GT_NORMAL;
			}
		}
	}
	// The notice reads this group's fields, so it must come before the erase. After the erase
	// neither this method nor its caller may use the group.
	notifyGroup(this);
	if (refCount <= 0)
	{
		grpRegistry.erase(id); // destroys this group
	}
}

unsigned DROID_GROUP::getNumMembers() const
{
	ASSERT(grpInitialized, "Group code not initialized yet");
	return unsigned(psList.size());
}

void DROID_GROUP::setSecondary(SECONDARY_ORDER sec, SECONDARY_STATE state)
{
	ASSERT(grpInitialized, "Group code not initialized yet");
	for (DROID *psDroid : psList)
	{
		secondarySetState(psDroid, sec, state, 0);
	}
}
