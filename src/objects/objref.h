// Pointers from one world object to another that freeing must check. Each holder links itself into its
// target's list, so freeing an object knows at once whether anything may still point at it, at any world size.
#pragma once

#include <cstddef>
#include <type_traits>

class ObjRefLink
{
protected:
	ObjRefLink() = default;
	ObjRefLink(const ObjRefLink &) = delete;
	ObjRefLink &operator=(const ObjRefLink &) = delete;
	~ObjRefLink() { unlink(); }

	bool linked() const { return pprev != nullptr; }
	void linkAtFront(ObjRefLink *&first)
	{
		next = first;
		if (next != nullptr)
		{
			next->pprev = &next;
		}
		first = this;
		pprev = &first;
	}
	// Joins the list another holder is in, right after it.
	void linkAfter(const ObjRefLink &other) { linkAtFront(other.next); }
	void unlink()
	{
		if (pprev == nullptr)
		{
			return;
		}
		*pprev = next;
		if (next != nullptr)
		{
			next->pprev = pprev;
		}
		pprev = nullptr;
		next = nullptr;
	}

private:
	friend class ObjRefList;
	// Mutable: copying a holder joins the list of the holder copied from.
	mutable ObjRefLink **pprev = nullptr; // null while not linked
	mutable ObjRefLink *next = nullptr;
};

// The holders pointing at one object. A copy of an object starts with none.
class ObjRefList
{
public:
	ObjRefList() = default;
	ObjRefList(const ObjRefList &) {}
	ObjRefList &operator=(const ObjRefList &) { return *this; }
	// Holders still pointing here keep their pointer value but never touch this record again; the record is
	// marked so that a stale pointer written into a holder later does not link it either.
	~ObjRefList()
	{
		while (first != nullptr)
		{
			ObjRefLink *link = first;
			first = link->next;
			link->pprev = nullptr;
			link->next = nullptr;
		}
		first = gone();
	}

	bool empty() const { return first == nullptr; }

private:
	template <typename T> friend class ObjRef;
	static ObjRefLink *gone()
	{
		static char mark;
		return reinterpret_cast<ObjRefLink *>(&mark);
	}
	ObjRefLink *first = nullptr;
};

// Reads like the raw pointer it replaces; every write keeps the target's list of holders.
template <typename T> class ObjRef : private ObjRefLink
{
public:
	ObjRef() = default;
	ObjRef(T *target) { point(target); }
	ObjRef(std::nullptr_t) {}
	ObjRef(const ObjRef &other) { copyFrom(other); }
	ObjRef &operator=(const ObjRef &other)
	{
		if (this != &other)
		{
			unlink();
			copyFrom(other);
		}
		return *this;
	}
	ObjRef &operator=(T *target)
	{
		if (target != ptr || !linked())
		{
			unlink();
			point(target);
		}
		return *this;
	}

	// Needs no complete target type.
	ObjRef &operator=(std::nullptr_t)
	{
		unlink();
		ptr = nullptr;
		return *this;
	}

	operator T *() const { return ptr; }
	T *operator->() const { return ptr; }
	T *get() const { return ptr; }
	template <typename U>
	requires(std::is_base_of_v<T, U> && !std::is_same_v<std::remove_cv_t<U>, T>) explicit operator U *() const
	{
		return static_cast<U *>(ptr);
	}

private:
	void point(T *target)
	{
		ptr = target;
		if (target != nullptr && target->refHolders.first != ObjRefList::gone())
		{
			linkAtFront(target->refHolders.first);
		}
	}
	// A holder whose target was freed keeps its value unlinked, and so does its copy.
	void copyFrom(const ObjRef &other)
	{
		ptr = other.ptr;
		if (other.linked())
		{
			linkAfter(other);
		}
	}

	T *ptr = nullptr;
};
