// The port-mapping manager: request tables, the monitor thread and the fall-back between implementations.
#include "lib/netplay/portmapping.h"

#include "lib/framework/debug.h"
#include "lib/sdl/vxthreads.h"

namespace
{
using Clock = std::chrono::steady_clock;
// Turns a request for an open port into a handle that is tracked until it succeeds, fails or times
// out. create_port_mapping asks the current implementation and enters the request in
// activeRequests_; the implementation reports later through the resolve functions, which change
// the request's state under mutex_. The monitor thread passes over that table, moves successes to
// successfulRequests_, restarts overdue requests on another implementation where one is left, and
// posts the callbacks. Implementations are asked for mappings with mutex_ held, but shutdown stops
// them with it released.
constexpr Clock::time_point kNever = Clock::time_point::max();
constexpr std::chrono::milliseconds kMonitorPeriod{50};

// The argument must be below End, but the result may be End itself: LibPlum (0) gives Miniupnpc
// (1), and Miniupnpc gives End (2), for which makeImpl returns null.
PortMappingImpl::Type nextImplType(PortMappingImpl::Type type)
{
	ASSERT(type < PortMappingImpl::Type::End, "Unexpected PortMappingImpl type");
	return static_cast<PortMappingImpl::Type>(int(type) + 1);
}

void postToMainThread(std::function<void()> task)
{
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC(std::move(task)));
}
} // namespace

// The manager's side of the opaque handle. Its fields are used under the manager's mutex_, because
// callers, implementation threads and the monitor reach the same object through shared pointers.
class PortMappingManager::PortMappingAsyncRequest final : public PortMappingAsyncRequestOpaqueBase
{
public:
	bool in_progress() const { return status_ == PortMappingDiscoveryStatus::IN_PROGRESS; }
	// Serves the first start and a restart after a fall-back, hence the two allowed states. Id and
	// implementation change together, because an id has a meaning only at the implementation that
	// issued it.
	void set_port_mapping_in_progress(Clock::time_point deadline, int id, std::shared_ptr<PortMappingImpl> impl)
	{
		ASSERT(status_ == PortMappingDiscoveryStatus::NOT_STARTED || status_ == PortMappingDiscoveryStatus::IN_PROGRESS,
		       "Invalid state");
		ASSERT(impl != nullptr, "Missing impl?");
		deadline_ = deadline;
		status_ = PortMappingDiscoveryStatus::IN_PROGRESS;
		mappingId_ = id;
		impl_ = std::move(impl);
	}
	bool destroy_mapping()
	{
		if (mappingId_ == -1)
		{
			return false;
		}
		bool result = false;
		if (impl_)
		{
			result = impl_->destroy_port_mapping(mappingId_);
			status_ = PortMappingDiscoveryStatus::NOT_STARTED;
		}
		else
		{
			ASSERT(false, "Missing impl?");
		}
		mappingId_ = -1;
		return result;
	}

	Clock::time_point deadline_ = kNever;
	// -1 means that nothing is held. The id stays set after a failure, so that a later destroy can
	// still free what the implementation keeps for it.
	int32_t mappingId_ = -1;
	CallbackList callbacks_;
	PortMappingDiscoveryStatus status_ = PortMappingDiscoveryStatus::NOT_STARTED;
	// May be empty even after a success, as an implementation can open the port without learning
	// the address.
	std::string externalAddress_;
	uint16_t externalPort_ = 0;
	uint16_t internalPort_ = 0;
	PortMappingInternetProtocol protocol_ = PortMappingInternetProtocol::TCP_IPV4;
	std::shared_ptr<PortMappingImpl> impl_;
};

PortMappingManager &PortMappingManager::instance()
{
	static PortMappingManager manager;
	return manager;
}

PortMappingManager::PortMappingManager() : factory_(makePortMappingImpl)
{
	activeRequests_.max_load_factor(1.0f);
	successfulRequests_.max_load_factor(1.0f);
}

PortMappingManager::~PortMappingManager()
{
	try
	{
		shutdown();
	}
	catch (...)
	{
	}
}

void PortMappingManager::setImplFactory(ImplFactory factory)
{
	std::lock_guard<std::recursive_mutex> guard(mutex_);
	factory_ = std::move(factory);
}

PortMappingImpl::Type PortMappingManager::currentImplType() const
{
	std::lock_guard<std::recursive_mutex> guard(mutex_);
	return currentImplType_;
}

std::shared_ptr<PortMappingImpl> PortMappingManager::makeImpl(PortMappingImpl::Type type) const
{
	return type < PortMappingImpl::Type::End ? factory_(type) : nullptr;
}

std::shared_ptr<PortMappingManager::PortMappingAsyncRequest>
PortMappingManager::active_request_for_id_internal(PortMappingImpl::Type type, int id) const
{
	const auto it = activeRequests_.find({type, id});
	return it != activeRequests_.end() ? it->second : nullptr;
}

// Takes the first implementation, from the given type on, whose init succeeds. If LibPlum (0) does
// not start, Miniupnpc (1) is tried; if that fails too, type becomes End, makeImpl gives null and
// the result is false. The current implementation changes only on success, so after a failed
// search the old one goes on serving. The caller holds mutex_.
bool PortMappingManager::switchToNextWorkingImpl(PortMappingImpl::Type type)
{
	for (;;)
	{
		std::shared_ptr<PortMappingImpl> impl = makeImpl(type);
		if (!impl)
		{
			return false;
		}
		if (impl->init())
		{
			currentImplType_ = type;
			currentImpl_ = impl;
			// Implementations that are replaced later stay in this list: older requests may still
			// use them, and shutdown has to stop them too.
			initializedImpls_.push_back(impl);
			return true;
		}
		type = nextImplType(type);
	}
}

void PortMappingManager::init()
{
	std::lock_guard<std::recursive_mutex> guard(mutex_);
	if (!isInit_ && switchToNextWorkingImpl(currentImplType_))
	{
		isInit_ = true;
	}
}

// A port the monitor has already filed as mapped gives back its existing handle. A new request
// enters the active table before mutex_ is released, so a report from an implementation thread,
// which needs the same mutex, finds it there.
PortMappingRequestHandle PortMappingManager::create_port_mapping(uint16_t port, PortMappingInternetProtocol protocol)
{
	std::unique_lock<std::recursive_mutex> lock(mutex_);
	if (!isInit_)
	{
		return nullptr;
	}
	auto found = successfulRequests_.find({port, protocol});
	if (found != successfulRequests_.end())
	{
		return found->second;
	}
	const int id = currentImpl_->create_port_mapping(port, protocol);
	if (id < 0)
	{
		return nullptr;
	}
	auto request = std::make_shared<PortMappingAsyncRequest>();
	request->internalPort_ = port;
	request->protocol_ = protocol;
	request->set_port_mapping_in_progress(Clock::now() + std::chrono::seconds(currentImpl_->get_discovery_timeout_seconds()),
	                                      id, currentImpl_);
	activeRequests_.emplace(ActiveKey{currentImpl_->get_impl_type(), id}, request);
	bool startMonitor = false;
	// The monitor clears this flag under the same lock in which it finds the table empty. So
	// either the running monitor sees the new request, or this call starts another one.
	if (!monitorRunning_)
	{
		monitorRunning_ = true;
		startMonitor = true;
	}
	lock.unlock();
	if (startMonitor)
	{
		// A monitor that has ended by itself is still joinable, and assigning to a joinable
		// std::thread terminates the program.
		if (monitorThread_.joinable())
		{
			monitorThread_.join();
		}
		// shutdown leaves this flag set, and a new monitor would leave its loop at once.
		stopMonitor_ = false;
		monitorThread_ = std::thread(&PortMappingManager::thread_monitor_function, this);
	}
	return request;
}

bool PortMappingManager::destroy_port_mapping(const PortMappingRequestHandle &handle)
{
	std::lock_guard<std::recursive_mutex> guard(mutex_);
	if (!isInit_)
	{
		ASSERT(false, "PortMappingManager is not initialized");
		return false;
	}
	auto request = std::dynamic_pointer_cast<PortMappingAsyncRequest>(handle);
	if (!request)
	{
		ASSERT(false, "Invalid request handle");
		return false;
	}
	if (request->mappingId_ == -1)
	{
		return true;
	}
	// Read before destroy_mapping resets it, since the result below depends on the old state.
	const PortMappingDiscoveryStatus status = request->status_;
	if (status == PortMappingDiscoveryStatus::SUCCESS)
	{
		successfulRequests_.erase({request->internalPort_, request->protocol_});
	}
	if (request->impl_)
	{
		// A request that has just failed or succeeded stays in the active table until the monitor's next pass;
		// released now, the monitor would find it there as not started, assert on every pass and never end. So it
		// leaves the table whatever its state, and only under its own key.
		const auto active = activeRequests_.find({request->impl_->get_impl_type(), request->mappingId_});
		if (active != activeRequests_.end() && active->second == request)
		{
			activeRequests_.erase(active);
		}
	}
	// Must follow the table look-up, which needs mappingId_ before it turns into -1.
	const bool released = request->destroy_mapping();
	if (status == PortMappingDiscoveryStatus::FAILURE || status == PortMappingDiscoveryStatus::TIMEOUT)
	{
		return true;
	}
	return released;
}

PortMappingDiscoveryStatus PortMappingManager::get_status(const PortMappingRequestHandle &handle) const
{
	auto request = std::dynamic_pointer_cast<PortMappingAsyncRequest>(handle);
	if (!request)
	{
		ASSERT(false, "Invalid request handle");
		return PortMappingDiscoveryStatus::FAILURE;
	}
	std::lock_guard<std::recursive_mutex> guard(mutex_);
	return request->status_;
}

// While the request is in progress, the callbacks wait in it for the monitor. For a finished one
// the matching callback is posted at once. A released request is NOT_STARTED, and neither callback
// is kept or run.
void PortMappingManager::attach_callback(const PortMappingRequestHandle &handle, SuccessCallback onSuccess,
                                         FailureCallback onFailure)
{
	auto request = std::dynamic_pointer_cast<PortMappingAsyncRequest>(handle);
	if (!request)
	{
		ASSERT(false, "Invalid request handle");
		return;
	}
	std::unique_lock<std::recursive_mutex> lock(mutex_);
	switch (request->status_)
	{
	case PortMappingDiscoveryStatus::IN_PROGRESS:
		request->callbacks_.emplace_back(std::move(onSuccess), std::move(onFailure));
		break;
	case PortMappingDiscoveryStatus::SUCCESS:
	{
		std::string address = request->externalAddress_;
		const uint16_t port = request->externalPort_;
		lock.unlock();
		postToMainThread([onSuccess = std::move(onSuccess), address, port]() { onSuccess(address, port); });
		break;
	}
	case PortMappingDiscoveryStatus::FAILURE:
	case PortMappingDiscoveryStatus::TIMEOUT:
	{
		const PortMappingDiscoveryStatus status = request->status_;
		lock.unlock();
		postToMainThread([onFailure = std::move(onFailure), status]() { onFailure(status); });
		break;
	}
	default:
		break;
	}
}

// Records the outcome only: the request stays in the active table until the monitor's next pass
// files it and posts its callbacks. get_status can therefore show SUCCESS a little before they
// run.
void PortMappingManager::resolve_success_fromimpl(PortMappingImpl::Type type, int id, std::string externalAddress,
                                                  uint16_t externalPort)
{
	std::lock_guard<std::recursive_mutex> guard(mutex_);
	const auto request = active_request_for_id_internal(type, id);
	if (!request)
	{
		debug(LOG_NET, "Mapping %d: no active request found in PortMappingManager, probably timed out\n", id);
		return;
	}
	if (request->status_ == PortMappingDiscoveryStatus::IN_PROGRESS)
	{
		request->status_ = PortMappingDiscoveryStatus::SUCCESS;
		request->deadline_ = kNever;
		request->externalAddress_ = std::move(externalAddress);
		request->externalPort_ = externalPort;
	}
	else if (request->status_ == PortMappingDiscoveryStatus::FAILURE)
	{
		// Opened after it was given up: release it at the implementation; the failure still reaches the callers.
		if (request->impl_)
		{
			request->impl_->destroy_port_mapping(request->mappingId_);
		}
		request->mappingId_ = -1;
	}
}

void PortMappingManager::resolve_failure_fromimpl(PortMappingImpl::Type type, int id, PortMappingDiscoveryStatus status)
{
	std::lock_guard<std::recursive_mutex> guard(mutex_);
	const auto request = active_request_for_id_internal(type, id);
	if (!request)
	{
		debug(LOG_NET, "Mapping %d: no active request found in PortMappingManager, probably timed out\n", id);
		return;
	}
	// True means the request now has a new implementation and id, so it moves to the new key;
	// under the old one, the next report would not find it. After a final failure it stays for the
	// monitor to collect.
	if (resolve_failure_internal(request, status))
	{
		activeRequests_.erase({type, id});
		activeRequests_.emplace(ActiveKey{request->impl_->get_impl_type(), request->mappingId_}, request);
	}
}

// Restarts the request on another implementation, or ends it with failureStatus. After true the
// caller must enter it under its new key. A request not in progress is left alone, so a late
// failure cannot overwrite a success. The caller holds mutex_.
bool PortMappingManager::resolve_failure_internal(const std::shared_ptr<PortMappingAsyncRequest> &request,
                                                  PortMappingDiscoveryStatus failureStatus)
{
	ASSERT(failureStatus == PortMappingDiscoveryStatus::FAILURE || failureStatus == PortMappingDiscoveryStatus::TIMEOUT,
	       "Status should either be failure or timeout");
	if (!request->in_progress())
	{
		return false;
	}
	bool haveImpl = true;
	// A request that failed on an older implementation goes straight to the current one instead of
	// skipping it. If Miniupnpc (1) is current and failed, the next type is End, the search finds
	// nothing and the request ends.
	if (request->impl_ == currentImpl_)
	{
		haveImpl = switchToNextWorkingImpl(nextImplType(currentImplType_));
	}
	while (haveImpl && currentImpl_)
	{
		const int id = currentImpl_->create_port_mapping(request->internalPort_, request->protocol_);
		if (id >= 0)
		{
			request->set_port_mapping_in_progress(
			    Clock::now() + std::chrono::seconds(currentImpl_->get_discovery_timeout_seconds()), id, currentImpl_);
			return true;
		}
		haveImpl = currentImplType_ < PortMappingImpl::Type::End &&
		           switchToNextWorkingImpl(nextImplType(currentImplType_));
	}
	request->status_ = failureStatus;
	// Keeps the monitor from treating the finished request as overdue; it is collected by its
	// status instead.
	request->deadline_ = kNever;
	request->externalAddress_.clear();
	request->externalPort_ = 0;
	return false;
}

void PortMappingManager::thread_monitor_function()
{
	while (!stopMonitor_)
	{
		{
			std::lock_guard<std::recursive_mutex> guard(mutex_);
			if (activeRequests_.empty())
			{
				monitorRunning_ = false;
				return;
			}
			std::vector<std::pair<std::shared_ptr<PortMappingAsyncRequest>, CallbackList>> collected;
			// Restarted requests go back in after the loop, because inserting into the
			// unordered_map during it could rehash the table and invalidate the iterator.
			std::vector<std::shared_ptr<PortMappingAsyncRequest>> restarted;
			const auto now = Clock::now();
			for (auto it = activeRequests_.begin(); it != activeRequests_.end();)
			{
				auto request = it->second;
				bool collect = false;
				bool takeOut = false;
				if (request->status_ == PortMappingDiscoveryStatus::SUCCESS)
				{
					successfulRequests_.emplace(SuccessKey{request->internalPort_, request->protocol_}, request);
					collect = true;
				}
				else if (now < request->deadline_)
				{
					if (request->status_ == PortMappingDiscoveryStatus::FAILURE ||
					    request->status_ == PortMappingDiscoveryStatus::TIMEOUT)
					{
						collect = true;
					}
					else if (request->status_ != PortMappingDiscoveryStatus::IN_PROGRESS)
					{
						ASSERT(false, "Unexpected request state: %d", int(request->status_));
					}
				}
				else if (resolve_failure_internal(request, PortMappingDiscoveryStatus::TIMEOUT))
				{
					restarted.push_back(request);
					takeOut = true;
				}
				else
				{
					collect = true;
				}
				if (collect)
				{
					collected.emplace_back(request, std::move(request->callbacks_));
					request->callbacks_.clear();
				}
				it = (collect || takeOut) ? activeRequests_.erase(it) : std::next(it);
			}
			// This only posts tasks, so no callback runs with mutex_ held.
			scheduleCallbacksOnMainThread(collected);
			for (auto &request : restarted)
			{
				activeRequests_.emplace(ActiveKey{request->impl_->get_impl_type(), request->mappingId_}, request);
			}
		}
		std::this_thread::sleep_for(kMonitorPeriod);
	}
	std::lock_guard<std::recursive_mutex> guard(mutex_);
	monitorRunning_ = false;
}

void PortMappingManager::scheduleCallbacksOnMainThread(
    std::vector<std::pair<std::shared_ptr<PortMappingAsyncRequest>, CallbackList>> &table)
{
	for (auto &entry : table)
	{
		const auto &request = entry.first;
		CallbackList &callbacks = entry.second;
		const PortMappingDiscoveryStatus status = request->status_;
		if (status == PortMappingDiscoveryStatus::NOT_STARTED)
		{
			continue;
		}
		if (callbacks.empty() || (status != PortMappingDiscoveryStatus::SUCCESS &&
		                          status != PortMappingDiscoveryStatus::FAILURE &&
		                          status != PortMappingDiscoveryStatus::TIMEOUT))
		{
			// Also a request that finished before anybody attached: a later attach_callback serves it directly.
			ASSERT(false, "Should be unreachable");
			continue;
		}
		if (status == PortMappingDiscoveryStatus::SUCCESS)
		{
			// Everything is captured by value: the table is local to the monitor's pass and may be
			// gone when the main thread runs this.
			postToMainThread([callbacks, address = request->externalAddress_, port = request->externalPort_]() {
				for (const auto &cb : callbacks)
					cb.first(address, port);
			});
		}
		else
		{
			postToMainThread([callbacks, status]() {
				for (const auto &cb : callbacks)
					cb.second(status);
			});
		}
	}
}

void PortMappingManager::shutdown()
{
	std::shared_ptr<PortMappingImpl> current;
	std::vector<std::shared_ptr<PortMappingImpl>> impls;
	{
		std::lock_guard<std::recursive_mutex> guard(mutex_);
		if (!isInit_)
		{
			return;
		}
		activeRequests_.clear();
		successfulRequests_.clear();
		current = std::move(currentImpl_);
		currentImpl_.reset();
		impls = std::move(initializedImpls_);
		initializedImpls_.clear();
	}
	// mutex_ is released by now. Stopping an implementation can mean joining its thread, and that
	// thread may be waiting for mutex_ in a resolve function; holding it here would block both for
	// good.
	if (current)
	{
		current->shutdown();
	}
	for (auto &impl : impls)
	{
		// The list also holds the current implementation, for which this is a repeated call
		// without effect.
		impl->shutdown();
	}
	stopMonitor_ = true;
	if (monitorThread_.joinable())
	{
		monitorThread_.join();
	}
	std::lock_guard<std::recursive_mutex> guard(mutex_);
	isInit_ = false;
}
