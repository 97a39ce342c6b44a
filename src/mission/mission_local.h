// Shared inside the mission flow only.
#pragma once

#include <vector>

// A copy of an object list to walk while the list itself changes.
template <typename List> std::vector<typename List::value_type> copyOf(const List &list)
{
	return std::vector<typename List::value_type>(list.begin(), list.end());
}

// The home base's lists and map move back from the mission record into the game; the scroll limits stay.
void moveHomeBaseBack();