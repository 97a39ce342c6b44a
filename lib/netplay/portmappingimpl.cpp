// The port-mapping implementations: the PCP/NAT-PMP library one (its library is not part of this build, so it
// fails to start and the manager moves on) and the UPnP one on miniupnpc, driven from a discovery thread.
#include "lib/netplay/portmapping.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/sdl/vxthreads.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include <array>
#include <cstdarg>
#include <cstring>

namespace
{
// Opens and closes router ports for the manager without making its callers wait for the network.
// Callers of the UPnP implementation only mark one of 16 slots and post a semaphore; a background
// thread finds the gateway, carries out what the slots ask for and reports the outcome to the
// manager. slotsMutex_ guards the slots, the stop flag and the discovery result. It is released
// before a router call and before a report, because the manager calls in here with its own mutex
// held. The other implementation refuses its requests, which sends the manager on to the next
// type.
class PortMappingImpl_LibPlum final : public PortMappingImpl
{
public:
	bool init() override
	{
		VX_NOT_BUILT_YET("libplum port mapping (library not available)");
		initialized_ = false;
		return initialized_;
	}
	bool shutdown() override
	{
		const bool was = initialized_;
		initialized_ = false;
		return was;
	}
	int create_port_mapping(uint16_t, PortMappingInternetProtocol) override { return -1; }
	bool destroy_port_mapping(int) override { return false; }
	Type get_impl_type() const override { return Type::LibPlum; }
	int get_discovery_timeout_seconds() const override { return 10; }

private:
	bool initialized_ = false;
};

// Lines of the discovery thread reach the log on the main thread, each with the name of the step that wrote it.
void _MiniupnpcLogCallback(int line, code_part part, const char *function, const char *message)
{
	// The texts are copied because the lambda runs later, when the caller's buffer is gone. A null
	// pointer would be invalid for std::string, so it becomes an empty text.
	std::string text(message ? message : "");
	std::string fn(function ? function : "");
	vxPostToMainThread(
	    new VX_MAINTHREADEXECFUNC([line, part, text, fn]() { debug_log(line, part, fn.c_str(), "%s", text.c_str()); }));
}

void miniupnpcLog(int line, const char *function, const char *format, ...) __attribute__((format(printf, 3, 4)));
void miniupnpcLog(int line, const char *function, const char *format, ...)
{
	if (!debugPartEnabled[LOG_NET])
	{
		return;
	}
	char buffer[512];
	va_list args;
	va_start(args, format);
	vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);
	_MiniupnpcLogCallback(line, LOG_NET, function, buffer);
}
// A macro, so that __LINE__ and __func__ name the step that logs and not the helper.
#define UPNP_LOG(...) miniupnpcLog(__LINE__, __func__, __VA_ARGS__)

class PortMappingImpl_Miniupnpc final : public PortMappingImpl
{
public:
	~PortMappingImpl_Miniupnpc() override
	{
		try
		{
			shutdown();
		}
		catch (...)
		{
		}
	}

	bool init() override
	{
		if (initialized_)
		{
			return true;
		}
		stopThread_ = false;
		workSemaphore_ = vxCreateSemaphore(0);
		// The thread owns a reference, so the object cannot be destroyed under it. In turn,
		// dropping the last outside reference does not end a waiting thread: shutdown has to be
		// called for that. shared_from_this needs an object already held by a shared_ptr, as the
		// factory function makes it.
		auto self = std::static_pointer_cast<PortMappingImpl_Miniupnpc>(shared_from_this());
		discoveryThread_ = std::thread([self]() { self->miniupnpc_background_thread(); });
		initialized_ = true;
		return true;
	}

	// The flag is set first and the semaphore posted after it, so a waiting thread wakes and sees
	// the stop. A thread in the middle of a search or router call finishes that first, and the
	// join waits for it. The semaphore is destroyed after the join because the thread still uses
	// it until then.
	bool shutdown() override
	{
		if (!initialized_)
		{
			return false;
		}
		{
			std::lock_guard<std::mutex> guard(slotsMutex_);
			stopThread_ = true;
		}
		vxPostSemaphore(workSemaphore_);
		if (discoveryThread_.joinable())
		{
			if (discoveryThread_.get_id() == std::this_thread::get_id())
				discoveryThread_.detach(); // the thread's own last reference ends it
			else
				discoveryThread_.join();
		}
		vxDestroySemaphore(workSemaphore_);
		workSemaphore_ = nullptr;
		initialized_ = false;
		return true;
	}

	// The id is the index of a free slot, 0 to 15; with 16 slots taken the answer is -1. Nothing
	// has been opened on return: the slot only asks for it. Requests made during the first search
	// are accepted, and the semaphore counts their posts until the thread gets to them.
	int create_port_mapping(uint16_t port, PortMappingInternetProtocol protocol) override
	{
		if (protocol != PortMappingInternetProtocol::TCP_IPV4)
		{
			return -1;
		}
		int index = -1;
		{
			std::lock_guard<std::mutex> guard(slotsMutex_);
			// After a failed search the thread has ended or is about to, and nobody would serve a
			// new slot.
			if (discoveryFinished_ && discoveryResult_ != 0)
			{
				return -1;
			}
			for (size_t i = 0; i < slots_.size(); ++i)
			{
				if (slots_[i].state == MappingSlotState::FREE)
				{
					slots_[i] = {port, PortMappingInternetProtocol::TCP_IPV4, MappingSlotState::ADD_REQUESTED};
					index = static_cast<int>(i);
					break;
				}
			}
		}
		if (index >= 0)
		{
			vxPostSemaphore(workSemaphore_);
		}
		return index;
	}

	// Only marks the slot; true does not mean that the router has closed the port. A slot whose
	// add is still running can be marked too: the thread then skips the report, and this post
	// brings the pass that removes the mapping.
	bool destroy_port_mapping(int id) override
	{
		if (id < 0 || id >= static_cast<int>(slots_.size()))
		{
			return false;
		}
		bool post = false;
		{
			std::lock_guard<std::mutex> guard(slotsMutex_);
			if (slots_[id].state != MappingSlotState::FREE)
			{
				slots_[id].state = MappingSlotState::REMOVE_REQUESTED;
				post = true;
			}
		}
		if (post)
		{
			vxPostSemaphore(workSemaphore_);
		}
		return true;
	}

	Type get_impl_type() const override { return Type::Miniupnpc; }
	int get_discovery_timeout_seconds() const override { return 20; }

private:
	enum class MappingSlotState : int32_t
	{
		FREE = 0,
		ADD_REQUESTED = 1,
		ADDED = 2,
		ADD_FAILED = 3,
		REMOVE_REQUESTED = 4,
	};
	struct MappingSlot
	{
		uint16_t port = 0;
		PortMappingInternetProtocol protocol = PortMappingInternetProtocol::TCP_IPV4;
		MappingSlotState state = MappingSlotState::FREE;
	};
	// Owns the strings in urls, which UPNP_GetValidIGD allocates. A copy would free them twice, so
	// it is passed by reference.
	struct DiscoveryResults
	{
		UPNPUrls urls = {};
		IGDdatas data = {};
		char lanAddress[64] = {};
		~DiscoveryResults() { FreeUPNPUrls(&urls); }
	};

	bool stopRequested()
	{
		std::lock_guard<std::mutex> guard(slotsMutex_);
		return stopThread_;
	}

	// Returns 0 with a usable gateway in results, otherwise non-zero after failing the waiting
	// slots. The search waits for answers for 3000 milliseconds. It can run again with the same
	// results, so the old URLs are freed before they are filled anew.
	int upnp_discover(DiscoveryResults &results)
	{
		UPNP_LOG("Searching for UPnP devices for automatic port forwarding...");
		int error = 0;
		UPNPDev *devlist = upnpDiscover(3000, nullptr, nullptr, 0, 0, 2, &error);
		UPNP_LOG("UPnP device search finished");
		int failure = 1;
		if (devlist)
		{
			FreeUPNPUrls(&results.urls);
			results.urls = {};
			results.data = {};
			const int result = UPNP_GetValidIGD(devlist, &results.urls, &results.data, results.lanAddress,
			                                    sizeof(results.lanAddress));
			freeUPNPDevlist(devlist);
			// This library version answers 2 for a gateway that is not connected and 3 for a device that is none.
			if (result == 1)
			{
				VX_NOT_BUILT_YET("telling a gateway whose external address is reserved (this miniupnpc version reports "
				                 "neither that nor the gateway's external address)");
				UPNP_LOG("UPnP IGD device found: %s (LAN address %s)",
				         results.urls.controlURL ? results.urls.controlURL : "", results.lanAddress);
				if (results.urls.controlURL && results.urls.controlURL[0] != '\0')
				{
					std::lock_guard<std::mutex> guard(slotsMutex_);
					discoveryResult_ = 0;
					discoveryFinished_ = true;
					return 0;
				}
				UPNP_LOG("controlURL not available, UPnP disabled");
				failure = 2;
			}
			else
			{
				const char *text = result == 0   ? "No IGD found"
				                   : result == 2 ? "A valid IGD has been found but it reported as not connected"
				                   : result == 3 ? "A UPnP device has been found but was not recognized as an IGD"
				                   : result == -1 ? "Internal error"
				                                  : "Unknown error";
				UPNP_LOG("UPNP_GetValidIGD failed: (%d): %s", result, text);
				UPNP_LOG("UPnP device not found");
			}
		}
		else
		{
			UPNP_LOG("UPnP device not found");
		}
		// Indexes are gathered under the lock and reported after it. The manager takes its own
		// mutex in the report and holds that mutex when it calls in here, so reporting under
		// slotsMutex_ could deadlock.
		std::vector<int> failed;
		{
			std::lock_guard<std::mutex> guard(slotsMutex_);
			// Set in the same locked section that frees the slots: a request comes either before
			// it and is failed here, or after it and is refused.
			discoveryResult_ = failure;
			discoveryFinished_ = true;
			for (size_t i = 0; i < slots_.size(); ++i)
			{
				if (slots_[i].state != MappingSlotState::FREE)
				{
					slots_[i].state = MappingSlotState::FREE;
					failed.push_back(static_cast<int>(i));
				}
			}
		}
		for (int index : failed)
		{
			PortMappingManager::instance().resolve_failure_fromimpl(Type::Miniupnpc, index,
			                                                         PortMappingDiscoveryStatus::FAILURE);
		}
		return failure;
	}

	bool upnp_add_redirect(const DiscoveryResults &results, uint16_t port, std::string &externalAddress)
	{
		UPNP_LOG("upnp_add_redirect(%u)", unsigned(port));
		char portText[16];
		snprintf(portText, sizeof(portText), "%u", unsigned(port));
		// The router's outside port and the local port are the same number. The lease of "0" asks
		// for a mapping without an end, so it has to be deleted explicitly.
		const int rc = UPNP_AddPortMapping(results.urls.controlURL, results.data.first.servicetype, portText, portText,
		                                   results.lanAddress, "Vexmoor", "TCP", nullptr, "0");
		if (rc != 0)
		{
			UPNP_LOG("Could not open required port (%s) on (%s)", portText, results.lanAddress);
			return false;
		}
		char external[40] = {};
		if (UPNP_GetExternalIPAddress(results.urls.controlURL, results.data.first.servicetype, external) != 0)
		{
			UPNP_LOG("Opened required port (%s), but failed externalIPAddress discovery - proceeding anyway", portText);
			external[0] = '\0';
		}
		externalAddress = external;
		return true;
	}

	void upnp_remove_redirect(const DiscoveryResults &results, uint16_t port)
	{
		UPNP_LOG("upnp_remove_redirect(%u)", unsigned(port));
		char portText[16];
		snprintf(portText, sizeof(portText), "%u", unsigned(port));
		const int rc =
		    UPNP_DeletePortMapping(results.urls.controlURL, results.data.first.servicetype, portText, "TCP", nullptr);
		if (rc != 0)
		{
			UPNP_LOG("upnp_remove_redirect(%u) failed with error: %d", unsigned(port), rc);
		}
	}

	// Searches once, then makes one pass over the slots for each wake-up. It ends when a search
	// fails or, after a pass, when a stop was requested.
	void miniupnpc_background_thread()
	{
		auto results = std::make_shared<DiscoveryResults>();
		if (upnp_discover(*results) != 0)
		{
			return;
		}
		bool rediscover = false;
		for (;;)
		{
			vxWaitSemaphore(workSemaphore_);
			if (rediscover && upnp_discover(*results) != 0)
			{
				return;
			}
			bool busy = false;
			for (size_t i = 0; i < slots_.size(); ++i)
			{
				// Works on a copy, so that the lock is free during the router call and callers do
				// not wait for the network.
				MappingSlot slot;
				bool stopping = false;
				{
					std::lock_guard<std::mutex> guard(slotsMutex_);
					stopping = stopThread_;
					slot = slots_[i];
				}
				// A stop still lets the releases asked for run: the router keeps a mapping until it is told (they
				// never expire), and the game releases its mappings right before it stops this thread.
				if (stopping && slot.state != MappingSlotState::REMOVE_REQUESTED)
					continue;
				switch (slot.state)
				{
				case MappingSlotState::ADDED:
				case MappingSlotState::ADD_FAILED:
					busy = true;
					break;
				case MappingSlotState::REMOVE_REQUESTED:
				{
					upnp_remove_redirect(*results, slot.port);
					std::lock_guard<std::mutex> guard(slotsMutex_);
					// The slot becomes free only after the delete call, so its index is not handed
					// out again while that call runs.
					slots_[i] = MappingSlot{};
					break;
				}
				case MappingSlotState::ADD_REQUESTED:
				{
					std::string external;
					const bool added = upnp_add_redirect(*results, slot.port, external);
					bool report = false;
					{
						std::lock_guard<std::mutex> guard(slotsMutex_);
						// The mapping may have been given up during the router call. Overwriting
						// the state would lose that release and leave the port open.
						if (slots_[i].state != MappingSlotState::REMOVE_REQUESTED)
						{
							slots_[i].state = added ? MappingSlotState::ADDED : MappingSlotState::ADD_FAILED;
							report = true;
						}
					}
					if (report && added)
						PortMappingManager::instance().resolve_success_fromimpl(Type::Miniupnpc, int(i), external,
						                                                        slot.port);
					else if (report)
						PortMappingManager::instance().resolve_failure_fromimpl(Type::Miniupnpc, int(i),
						                                                        PortMappingDiscoveryStatus::FAILURE);
					busy = true;
					break;
				}
				default:
					break;
				}
			}
			if (stopRequested())
			{
				return;
			}
			// With no slot in use, the next wake-up searches again before serving anything. For
			// example, once slot 0 is released and the other 15 are free, busy stays false and the
			// next request gets a fresh gateway. A held mapping keeps the gateway it was made
			// with.
			rediscover = !busy;
		}
	}

	bool initialized_ = false;
	std::thread discoveryThread_;
	VX_SEMAPHORE *workSemaphore_ = nullptr;
	std::mutex slotsMutex_;
	bool stopThread_ = false;
	int discoveryResult_ = 0;
	bool discoveryFinished_ = false;
	std::array<MappingSlot, 16> slots_;
};
} // namespace

std::shared_ptr<PortMappingImpl> makePortMappingImpl(PortMappingImpl::Type type)
{
	switch (type)
	{
	case PortMappingImpl::Type::LibPlum:
		return std::make_shared<PortMappingImpl_LibPlum>();
	case PortMappingImpl::Type::Miniupnpc:
		return std::make_shared<PortMappingImpl_Miniupnpc>();
	// Null for End is what stops the manager's search for a working implementation.
	default:
		return nullptr;
	}
}
