// Reference-counted unit groups: plain, led by a commander, or the load of a transporter.
#pragma once

#include <list>

#include "droid/orderdef.h"

struct DROID;

enum GROUP_TYPE : int32_t
{
	GT_NORMAL,
	GT_COMMANDER,
	GT_TRANSPORT,
};

struct DROID_GROUP
{
	void add(DROID *psDroid);
	void remove(DROID *psDroid);
	unsigned getNumMembers() const;
	void setSecondary(SECONDARY_ORDER sec, SECONDARY_STATE state);

	GROUP_TYPE type = GT_NORMAL;
	int32_t refCount = 0;
	std::list<DROID *> psList; // newest first
	DROID *psCommander = nullptr;
	int32_t id = 0;
};

bool grpSetUp();
void grpTearDown();
DROID_GROUP *grpCreate();
size_t grpCount();
