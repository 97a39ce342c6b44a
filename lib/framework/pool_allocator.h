// A standard-container allocator over a MemoryPool. Requests above the pool's largest class come
// from the general heap and are tracked in a set shared by the allocator and its copies.
#pragma once

#include "lib/framework/debug.h"
#include "lib/framework/memory_pool.h"

#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_set>

// The large blocks of an allocator and its copies (of any element type); copies on different threads free them.
struct PoolAllocatorOversizedBlocks
{
	std::mutex mutex;
	std::unordered_set<void *> blocks;
};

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

	explicit PoolAllocator(Pool &pool) : pool_(&pool), oversized_(std::make_shared<PoolAllocatorOversizedBlocks>()) {}
	template <typename U>
	PoolAllocator(const PoolAllocator<U, Pool> &other) noexcept : pool_(other.pool_), oversized_(other.oversized_)
	{
	}
	// A move leaves the source unchanged and equal to the result, as for every standard allocator:
	// a container reused after its contents were moved out still allocates through it.
	PoolAllocator(const PoolAllocator &other) noexcept = default;
	PoolAllocator(PoolAllocator &&other) noexcept : PoolAllocator(static_cast<const PoolAllocator &>(other)) {}
	PoolAllocator &operator=(const PoolAllocator &other) noexcept = default;
	PoolAllocator &operator=(PoolAllocator &&other) noexcept
	{
		return *this = static_cast<const PoolAllocator &>(other);
	}

	T *allocate(size_t n)
	{
		const size_t bytes = byteCount(n);
		if (bytes > pool_->largest_supported_block_size())
		{
			void *p = ::operator new(bytes, std::align_val_t(alignof(T)));
			std::lock_guard<std::mutex> lock(oversized_->mutex);
			oversized_->blocks.insert(p);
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
			{
				std::lock_guard<std::mutex> lock(oversized_->mutex);
				auto it = oversized_->blocks.find(p);
				ASSERT_OR_RETURN(, it != oversized_->blocks.end(), "Block %p not allocated by the current allocator.",
				                 static_cast<void *>(p));
				oversized_->blocks.erase(it);
			}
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
	std::shared_ptr<PoolAllocatorOversizedBlocks> oversized_;
};
