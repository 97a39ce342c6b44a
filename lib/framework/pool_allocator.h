// A standard-container allocator over a MemoryPool. Requests above the pool's largest class come
// from the general heap and are tracked in a set shared by the allocator and its copies.
#pragma once

#include "lib/framework/debug.h"
#include "lib/framework/memory_pool.h"

#include <memory>
#include <new>
#include <type_traits>
#include <unordered_set>

template <typename T, typename Pool = MemoryPool> class PoolAllocator
{
public:
	using value_type = T;
	using propagate_on_container_move_assignment = std::true_type;
	using propagate_on_container_swap = std::true_type;
	template <typename U> struct rebind
	{
		using other = PoolAllocator<U, Pool>;
	};

	explicit PoolAllocator(Pool &pool) : pool_(&pool), oversized_(std::make_shared<std::unordered_set<void *>>()) {}
	template <typename U>
	PoolAllocator(const PoolAllocator<U, Pool> &other) : pool_(other.pool_), oversized_(other.oversized_)
	{
	}

	T *allocate(size_t n)
	{
		const size_t bytes = byteCount(n);
		if (bytes > pool_->largest_supported_block_size())
		{
			void *p = ::operator new(bytes, std::align_val_t(alignof(T)));
			oversized_->insert(p);
			return static_cast<T *>(p);
		}
		void *p = pool_->allocate(bytes, alignof(T));
		if (p == nullptr)
		{
			throw std::bad_alloc();
		}
		return static_cast<T *>(p);
	}

	void deallocate(T *p, size_t n)
	{
		const size_t bytes = byteCount(n);
		if (bytes > pool_->largest_supported_block_size())
		{
			auto it = oversized_->find(p);
			ASSERT_OR_RETURN(, it != oversized_->end(), "Block %p not allocated by the current allocator.",
			                 static_cast<void *>(p));
			oversized_->erase(it);
			::operator delete(p, std::align_val_t(alignof(T)));
			return;
		}
		pool_->deallocate(p, bytes, alignof(T));
	}

	template <typename U> bool operator==(const PoolAllocator<U, Pool> &other) const
	{
		return pool_ == other.pool_ && oversized_ == other.oversized_;
	}
	template <typename U> bool operator!=(const PoolAllocator<U, Pool> &other) const { return !(*this == other); }

private:
	template <typename U, typename P> friend class PoolAllocator;

	static size_t byteCount(size_t n) { return (n == 0 ? 1 : n) * sizeof(T); }

	Pool *pool_;
	std::shared_ptr<std::unordered_set<void *>> oversized_;
};
