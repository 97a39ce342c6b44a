// The object documents of a save: one member per object, keyed by a kind prefix and a padded counter.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <algorithm>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

// "<prefix>" followed by the counter padded with zeros to 10 digits, so members sort in writing order.
std::string objectRecordKey(const char *prefix, size_t counter);
// The members of the document whose values are objects, in document order; none when it is not an object.
std::vector<const nlohmann::json *> objectRecords(const nlohmann::json &document);

// Placing puts each object at the front of its list, so a file read in record order comes out reversed. Given the
// objects placed at the front of the list, in record order, this puts them back in that order.
template <typename List, typename T> void keepRecordOrder(List &list, const std::vector<T *> &placed)
{
	if (placed.empty() || list.size() < placed.size())
	{
		return;
	}
	// The front of the list must hold exactly the placed objects (a set, not a pairwise search: a file of a
	// hundred thousand units is read in seconds).
	using Member = std::decay_t<decltype(*list.begin())>;
	const std::unordered_set<Member> wanted(placed.begin(), placed.end());
	auto it = list.begin();
	for (size_t i = 0; i < placed.size(); ++i, ++it)
	{
		if (wanted.count(*it) == 0)
		{
			return;
		}
	}
	for (size_t i = 0; i < placed.size(); ++i)
	{
		list.pop_front();
	}
	for (auto it = placed.rbegin(); it != placed.rend(); ++it)
	{
		list.push_front(*it);
	}
}
