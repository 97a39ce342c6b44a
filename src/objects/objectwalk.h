// Walks over an object list that survive whatever the visited objects' updates remove.
#pragma once

#include "objects/objectlist.h"

#include <vector>

// Calls `f` for each member the list held when the walk began that is still a member when its turn comes, so
// `f` may remove any object (the one visited, the next one, all of them) or add new ones, which wait for the
// next walk, as new objects go to the front of a list.
template <typename T, typename F>
void forEachSurvivor(const ObjectList<T> &list, F f)
{
	const std::vector<T *> snapshot(list.begin(), list.end());
	const typename ObjectList<T>::LeaveWatch watch(list);
	for (T *obj : snapshot)
	{
		if (watch.stillMember(obj))
		{
			f(obj);
		}
	}
}
