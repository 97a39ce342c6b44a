// Paged storage for world objects: objects are constructed in place in fixed pages and never move while
// they live. Erased slots are either retired (never handed out again while the page lives) or queued for reuse.
// Live objects are also indexed by id, which is fixed at construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

template <typename T, size_t N>
class PagedObjectContainer
{
public:
	struct Slot
	{
		uint32_t generation = 0;
		uint8_t alive = 0;
	};

	struct Page
	{
		std::deque<size_t> freeSlots;
		std::unique_ptr<std::byte[]> storage; // N records, zero-filled when made
		std::unique_ptr<Slot[]> slots;
		size_t liveCount = 0;
		ptrdiff_t highestUsed = -1;
		size_t retiredCount = 0;

		bool retired() const { return retiredCount == N; }
		T *object(size_t slot) const { return reinterpret_cast<T *>(storage.get() + slot * sizeof(T)); }
	};

	struct Location
	{
		size_t page = 0;
		size_t slot = 0;
	};

	PagedObjectContainer() { addPage(); }
	~PagedObjectContainer() { destroyAll(); }
	PagedObjectContainer(const PagedObjectContainer &) = delete;
	PagedObjectContainer &operator=(const PagedObjectContainer &) = delete;

	template <typename... Args>
	T &emplace(Args &&...args)
	{
		for (Page &page : pages)
		{
			if (!page.freeSlots.empty())
			{
				size_t slot = page.freeSlots.front();
				page.freeSlots.pop_front();
				return constructAt(page, slot, std::forward<Args>(args)...);
			}
		}
		if (live == cap - retired)
		{
			addPage();
		}
		Page &page = pages.back();
		size_t slot = size_t(page.highestUsed + 1);
		page.slots[slot].generation = 1;
		page.highestUsed = ptrdiff_t(slot);
		highest = ptrdiff_t((pages.size() - 1) * N + slot);
		return constructAt(page, slot, std::forward<Args>(args)...);
	}

	// The page and slot holding an object address, when it belongs to a live page of this container.
	bool findSlot(const T *obj, Location &out) const
	{
		const std::byte *addr = reinterpret_cast<const std::byte *>(obj);
		for (size_t p = 0; p < pages.size(); ++p)
		{
			const Page &page = pages[p];
			if (page.retired() || page.highestUsed < 0)
			{
				continue;
			}
			const std::byte *begin = page.storage.get();
			const std::byte *last = begin + size_t(page.highestUsed) * sizeof(T);
			if (addr >= begin && addr <= last && size_t(addr - begin) % sizeof(T) == 0)
			{
				out = {p, size_t(addr - begin) / sizeof(T)};
				return true;
			}
		}
		return false;
	}

	bool contains(const T *obj) const
	{
		Location loc;
		return findSlot(obj, loc);
	}

	bool isAlive(Location loc) const { return pages[loc.page].slots[loc.slot].alive != 0; }

	// Whether an object, given as itself or as one of its bases, is alive here. Only slot records are read
	// until the slot is known to hold a live object, so a destroyed record is never touched.
	template <typename B>
	bool holdsLive(const B *obj) const
	{
		const std::byte *addr = reinterpret_cast<const std::byte *>(obj);
		for (const Page &page : pages)
		{
			if (page.retired() || page.highestUsed < 0)
			{
				continue;
			}
			const std::byte *begin = page.storage.get();
			if (addr < begin || addr >= begin + size_t(page.highestUsed + 1) * sizeof(T))
			{
				continue;
			}
			const size_t slot = size_t(addr - begin) / sizeof(T);
			return page.slots[slot].alive != 0 && static_cast<const B *>(page.object(slot)) == obj;
		}
		return false;
	}

	void eraseRetire(Location loc)
	{
		Page &page = pages[loc.page];
		Slot &slot = page.slots[loc.slot];
		if (!slot.alive)
		{
			return;
		}
		slot.generation = 0;
		slot.alive = 0;
		destroyAt(page, loc.slot);
		retireSlot(page);
	}

	void eraseReuse(Location loc)
	{
		Page &page = pages[loc.page];
		Slot &slot = page.slots[loc.slot];
		if (!slot.alive)
		{
			return;
		}
		uint32_t oldGeneration = slot.generation++;
		slot.alive = 0;
		destroyAt(page, loc.slot);
		if (oldGeneration == UINT32_MAX)
		{
			retireSlot(page);
		}
		else
		{
			page.freeSlots.push_back(loc.slot);
		}
	}

	// Destroys every live object and returns to one empty page.
	void clear()
	{
		forEachLocation([this](Location loc) { eraseRetire(loc); });
		pages.resize(1);
		cap = N;
		highest = -1;
		Page &first = pages.front();
		if (!first.storage)
		{
			allocatePageArrays(first);
		}
		for (size_t i = 0; i < N; ++i)
		{
			first.slots[i] = Slot{1, 0};
		}
		first.liveCount = 0;
		first.highestUsed = -1;
		first.retiredCount = 0;
		first.freeSlots.clear();
		retired = 0;
	}

	// The live object with this id when exactly one has it; null when none does, or when several do
	// (then `several` is set and the caller must decide by its own order).
	T *findUniqueId(uint32_t id, bool *several = nullptr) const
	{
		auto [first, last] = byId.equal_range(id);
		if (several != nullptr)
		{
			*several = first != last && std::next(first) != last;
		}
		return first != last && std::next(first) == last ? first->second : nullptr;
	}

	size_t liveCount() const { return live; }
	size_t capacity() const { return cap; }
	size_t retiredCount() const { return retired; }
	ptrdiff_t highestIndex() const { return highest; }
	size_t pageCount() const { return pages.size(); }

	// Visits live objects page by page, slot by slot. The visitor may erase the object it is given.
	template <typename F>
	void forEach(F &&fn)
	{
		forEachLocation([&](Location loc) { fn(*pages[loc.page].object(loc.slot)); });
	}

	// Iteration in storage order over live objects.
	class iterator
	{
	public:
		iterator(PagedObjectContainer *c, size_t page, size_t slot) : c(c), page(page), slot(slot) { settle(); }
		T &operator*() const { return *c->pages[page].object(slot); }
		T *operator->() const { return c->pages[page].object(slot); }
		iterator &operator++()
		{
			++slot;
			settle();
			return *this;
		}
		bool operator==(const iterator &o) const { return page == o.page && slot == o.slot; }
		bool operator!=(const iterator &o) const { return !(*this == o); }

	private:
		void settle()
		{
			while (page < c->pages.size())
			{
				const Page &p = c->pages[page];
				if (!p.retired() && ptrdiff_t(slot) <= p.highestUsed)
				{
					if (p.slots[slot].alive)
					{
						return;
					}
					++slot;
					continue;
				}
				++page;
				slot = 0;
			}
			slot = 0;
		}
		PagedObjectContainer *c;
		size_t page, slot;
	};

	iterator begin() { return iterator(this, 0, 0); }
	iterator end() { return iterator(this, pages.size(), 0); }

private:
	template <typename F>
	void forEachLocation(F &&fn)
	{
		for (size_t p = 0; p < pages.size(); ++p)
		{
			for (ptrdiff_t s = 0; !pages[p].retired() && s <= pages[p].highestUsed; ++s)
			{
				if (pages[p].slots[size_t(s)].alive)
				{
					fn(Location{p, size_t(s)});
				}
			}
		}
	}

	static void allocatePageArrays(Page &page)
	{
		page.storage.reset(new std::byte[N * sizeof(T)]());
		page.slots.reset(new Slot[N]());
	}

	void addPage()
	{
		Page page;
		allocatePageArrays(page);
		pages.push_back(std::move(page));
		cap += N;
	}

	template <typename... Args>
	T &constructAt(Page &page, size_t slot, Args &&...args)
	{
		page.slots[slot].alive = 1;
		++page.liveCount;
		T *obj = new (page.object(slot)) T(std::forward<Args>(args)...);
		++live;
		byId.emplace(obj->id, obj);
		return *obj;
	}

	void destroyAt(Page &page, size_t slot)
	{
		T *obj = page.object(slot);
		auto [first, last] = byId.equal_range(obj->id);
		for (auto it = first; it != last; ++it)
		{
			if (it->second == obj)
			{
				byId.erase(it);
				break;
			}
		}
		obj->~T();
		--page.liveCount;
		--live;
	}

	void retireSlot(Page &page)
	{
		++page.retiredCount;
		++retired;
		if (page.retired())
		{
			page.storage.reset();
			page.slots.reset();
			page.freeSlots.clear();
		}
	}

	void destroyAll()
	{
		forEachLocation([this](Location loc) {
			Page &page = pages[loc.page];
			page.slots[loc.slot].alive = 0;
			destroyAt(page, loc.slot);
		});
		pages.clear();
	}

	std::vector<Page> pages;
	ptrdiff_t highest = -1;
	size_t live = 0;
	size_t cap = 0;
	size_t retired = 0;
	std::unordered_multimap<uint32_t, T *> byId;
};
