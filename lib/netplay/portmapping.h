// Port mapping on the local router for hosted games. Requests are asynchronous; a monitor thread watches their
// deadlines, falls back from the first implementation to the next, and hands outcomes to callbacks that always run
// on the main thread. Callers hold only opaque handles.
#pragma once

#include "lib/netplay/connection.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

enum class PortMappingDiscoveryStatus : int32_t
{
	NOT_STARTED = 0,
	IN_PROGRESS = 1,
	SUCCESS = 2,
	FAILURE = 3,
	TIMEOUT = 4,
};

class PortMappingImpl : public std::enable_shared_from_this<PortMappingImpl>
{
public:
	enum class Type : int32_t
	{
		LibPlum = 0,
		Miniupnpc = 1,
		End = 2,
	};

	virtual ~PortMappingImpl() = default;
	virtual bool init() = 0;
	// Whether it ran; a repeated call does nothing.
	virtual bool shutdown() = 0;
	// The mapping id, or negative when refused at once.
	virtual int create_port_mapping(uint16_t port, PortMappingInternetProtocol protocol) = 0;
	virtual bool destroy_port_mapping(int id) = 0;
	virtual Type get_impl_type() const = 0;
	virtual int get_discovery_timeout_seconds() const = 0;
};

class PortMappingAsyncRequestOpaqueBase
{
public:
	virtual ~PortMappingAsyncRequestOpaqueBase() = default;
};
using PortMappingRequestHandle = std::shared_ptr<PortMappingAsyncRequestOpaqueBase>;

class PortMappingManager
{
public:
	using SuccessCallback = std::function<void(std::string externalAddress, uint16_t externalPort)>;
	using FailureCallback = std::function<void(PortMappingDiscoveryStatus)>;
	// Makes the implementation of a type; the default makes the real ones. Tests put fakes here.
	using ImplFactory = std::function<std::shared_ptr<PortMappingImpl>(PortMappingImpl::Type)>;

	static PortMappingManager &instance();
	~PortMappingManager();

	void init();
	void shutdown();
	// Null when refused (not initialised, or the implementation refused at once).
	PortMappingRequestHandle create_port_mapping(uint16_t port, PortMappingInternetProtocol protocol);
	bool destroy_port_mapping(const PortMappingRequestHandle &handle);
	PortMappingDiscoveryStatus get_status(const PortMappingRequestHandle &handle) const;
	void attach_callback(const PortMappingRequestHandle &handle, SuccessCallback onSuccess, FailureCallback onFailure);

	// Reports of the implementations, from their own threads, holding none of their own locks.
	void resolve_success_fromimpl(PortMappingImpl::Type type, int id, std::string externalAddress,
	                              uint16_t externalPort);
	void resolve_failure_fromimpl(PortMappingImpl::Type type, int id, PortMappingDiscoveryStatus status);

	void setImplFactory(ImplFactory factory);
	PortMappingImpl::Type currentImplType() const;

	class PortMappingAsyncRequest;

private:
	using ActiveKey = std::pair<PortMappingImpl::Type, int>;
	struct ActiveKeyHash
	{
		size_t operator()(const ActiveKey &k) const { return size_t(int(k.first) ^ k.second); }
	};
	using SuccessKey = std::pair<uint16_t, PortMappingInternetProtocol>;
	struct SuccessKeyHash
	{
		size_t operator()(const SuccessKey &k) const { return size_t(k.first ^ uint16_t(k.second)); }
	};
	using CallbackList = std::vector<std::pair<SuccessCallback, FailureCallback>>;

	PortMappingManager();
	std::shared_ptr<PortMappingImpl> makeImpl(PortMappingImpl::Type type) const;
	std::shared_ptr<PortMappingAsyncRequest> active_request_for_id_internal(PortMappingImpl::Type type, int id) const;
	bool switchToNextWorkingImpl(PortMappingImpl::Type type);
	bool resolve_failure_internal(const std::shared_ptr<PortMappingAsyncRequest> &request,
	                              PortMappingDiscoveryStatus failureStatus);
	void thread_monitor_function();
	void scheduleCallbacksOnMainThread(
	    std::vector<std::pair<std::shared_ptr<PortMappingAsyncRequest>, CallbackList>> &table);

	std::unordered_map<ActiveKey, std::shared_ptr<PortMappingAsyncRequest>, ActiveKeyHash> activeRequests_;
	std::unordered_map<SuccessKey, std::shared_ptr<PortMappingAsyncRequest>, SuccessKeyHash> successfulRequests_;
	bool isInit_ = false;
	std::vector<std::shared_ptr<PortMappingImpl>> initializedImpls_;
	std::shared_ptr<PortMappingImpl> currentImpl_;
	PortMappingImpl::Type currentImplType_ = PortMappingImpl::Type::LibPlum;
	std::thread monitorThread_;
	mutable std::recursive_mutex mutex_;
	bool monitorRunning_ = false;
	std::atomic<bool> stopMonitor_{false};
	ImplFactory factory_;
};

// The two implementations, in the order the manager tries them.
std::shared_ptr<PortMappingImpl> makePortMappingImpl(PortMappingImpl::Type type);
