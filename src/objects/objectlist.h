// A list of object pointers that knows its members: the order and operations of the linked list it wraps,
// plus membership in constant time, so that finding an object by id never walks the list.
// Members change only through the list, so its iterators are read-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <utility>

struct DROID;

// Transporters are remembered on insertion: a lookup that meets one without a group must walk the list.
bool objectListIsCarrier(const DROID *psDroid);
constexpr bool objectListIsCarrier(const void *)
{
	return false;
}

template <typename T>
class ObjectList
{
	using Items = std::list<T *>;

public:
	// Notes, while it lives, every object that stops being a member of one list, so that a walk over the members
	// the list held when the walk began learns that one it has not seen leave is still a member without a lookup.
	// Watches of one list nest: the last made is the first gone.
	class LeaveWatch
	{
	public:
		explicit LeaveWatch(const ObjectList &list) : list(list), outer(list.watches) { list.watches = this; }
		~LeaveWatch() { list.watches = outer; }
		LeaveWatch(const LeaveWatch &) = delete;
		LeaveWatch &operator=(const LeaveWatch &) = delete;

		// Whether `obj`, a member when this watch began, is one now.
		bool stillMember(const T *obj) const
		{
			if (!anyLeft)
			{
				return true;
			}
			const uint64_t slot = hash(obj);
			if (!everyoneLeft && (left[slot >> 6] & (uint64_t(1) << (slot & 63))) == 0)
			{
				return true;
			}
			return list.contains(obj); // it, or one sharing its bit, left: it may have come back
		}

	private:
		friend class ObjectList;
		static uint64_t hash(const T *obj)
		{
			return (uint64_t(reinterpret_cast<uintptr_t>(obj)) >> 4) * 0x9E3779B97F4A7C15ull >> 56; // 0..255
		}
		void noteLeft(const T *obj)
		{
			const uint64_t slot = hash(obj);
			left[slot >> 6] |= uint64_t(1) << (slot & 63);
			anyLeft = true;
		}
		void noteEveryoneLeft()
		{
			everyoneLeft = true;
			anyLeft = true;
		}

		const ObjectList &list;
		LeaveWatch *const outer;
		uint64_t left[4] = {}; // a bit for every object that left, by hash
		bool anyLeft = false, everyoneLeft = false;
	};

	using value_type = T *;
	using size_type = size_t;
	using reference = T *const &;
	using const_reference = T *const &;
	using iterator = typename Items::const_iterator;
	using const_iterator = typename Items::const_iterator;
	using reverse_iterator = typename Items::const_reverse_iterator;
	using const_reverse_iterator = typename Items::const_reverse_iterator;

	ObjectList() = default;
	// A copy or a move takes the members only: watches stay with the list they watch.
	ObjectList(const ObjectList &other) : items(other.items), members(other.members), carriers(other.carriers) {}
	ObjectList(ObjectList &&other) noexcept
	    : items(std::move(other.items)), members(std::move(other.members)), carriers(std::move(other.carriers))
	{
		other.everyoneLeft();
	}
	ObjectList &operator=(const ObjectList &other)
	{
		if (this != &other)
		{
			items = other.items;
			members = other.members;
			carriers = other.carriers;
			everyoneLeft();
		}
		return *this;
	}
	ObjectList &operator=(ObjectList &&other) noexcept
	{
		if (this != &other)
		{
			items = std::move(other.items);
			members = std::move(other.members);
			carriers = std::move(other.carriers);
			everyoneLeft();
			other.everyoneLeft();
		}
		return *this;
	}

	// Readers that take the plain list still work.
	operator const Items &() const { return items; }

	const_iterator begin() const { return items.begin(); }
	const_iterator end() const { return items.end(); }
	const_iterator cbegin() const { return items.begin(); }
	const_iterator cend() const { return items.end(); }
	const_reverse_iterator rbegin() const { return items.rbegin(); }
	const_reverse_iterator rend() const { return items.rend(); }
	bool empty() const { return items.empty(); }
	size_t size() const { return items.size(); }
	T *front() const { return items.front(); }
	T *back() const { return items.back(); }
	bool operator==(const ObjectList &other) const { return items == other.items; }

	void push_front(T *obj)
	{
		items.push_front(obj);
		add(obj);
	}
	void push_back(T *obj)
	{
		items.push_back(obj);
		add(obj);
	}
	const_iterator insert(const_iterator pos, T *obj)
	{
		add(obj);
		return items.insert(pos, obj);
	}
	void pop_front()
	{
		drop(items.front());
		items.pop_front();
	}
	void pop_back()
	{
		drop(items.back());
		items.pop_back();
	}
	const_iterator erase(const_iterator pos)
	{
		drop(*pos);
		return items.erase(pos);
	}
	const_iterator erase(const_iterator first, const_iterator last)
	{
		for (auto it = first; it != last; ++it)
		{
			drop(*it);
		}
		return items.erase(first, last);
	}
	size_t remove(const T *obj)
	{
		return remove_if([obj](const T *member) { return member == obj; });
	}
	template <typename Pred>
	size_t remove_if(Pred pred)
	{
		return items.remove_if([&](T *member) {
			if (!pred(member))
			{
				return false;
			}
			drop(member);
			return true;
		});
	}
	void clear()
	{
		items.clear();
		members.clear();
		carriers.clear();
		everyoneLeft();
	}
	void splice(const_iterator pos, ObjectList &other)
	{
		splice(pos, other, other.begin(), other.end());
	}
	void splice(const_iterator pos, ObjectList &other, const_iterator it)
	{
		other.drop(*it);
		add(*it);
		items.splice(pos, other.items, it);
	}
	void splice(const_iterator pos, ObjectList &other, const_iterator first, const_iterator last)
	{
		for (auto it = first; it != last; ++it)
		{
			other.drop(*it);
			add(*it);
		}
		items.splice(pos, other.items, first, last);
	}
	void swap(ObjectList &other) noexcept
	{
		items.swap(other.items);
		members.swap(other.members);
		carriers.swap(other.carriers);
		everyoneLeft();
		other.everyoneLeft();
	}
	friend void swap(ObjectList &a, ObjectList &b) noexcept { a.swap(b); }

	bool contains(const T *obj) const { return members.count(obj) != 0; }
	// Whether a member remembered as a carrier satisfies the test; the answer does not depend on hash order.
	template <typename Pred>
	bool anyCarrier(Pred pred) const
	{
		for (const T *carrier : carriers)
		{
			if (pred(carrier))
			{
				return true;
			}
		}
		return false;
	}

private:
	void add(T *obj)
	{
		if (++members[obj] == 1 && objectListIsCarrier(obj))
		{
			carriers.insert(obj);
		}
	}
	void drop(const T *obj)
	{
		auto it = members.find(obj);
		if (it != members.end() && --it->second == 0)
		{
			members.erase(it);
			carriers.erase(obj);
			for (LeaveWatch *watch = watches; watch != nullptr; watch = watch->outer)
			{
				watch->noteLeft(obj);
			}
		}
	}
	void everyoneLeft()
	{
		for (LeaveWatch *watch = watches; watch != nullptr; watch = watch->outer)
		{
			watch->noteEveryoneLeft();
		}
	}

	Items items;
	std::unordered_map<const T *, unsigned> members; // how often each object is in the list
	std::unordered_set<const T *> carriers;
	mutable LeaveWatch *watches = nullptr; // the innermost watch of this list, if any
};
