// The calls and records of the UDP connection library that the GNS backend uses, declared here because the library
// itself cannot be built on this system. The backend is written against these declarations alone; the functions
// at the end stand for the library's entry points and answer as a library that failed to start, unless a
// replacement interface has been installed (the backend's tests install a scripted one).
#pragma once

#include <cstddef>
#include <cstdint>

using HSteamNetConnection = uint32_t;
using HSteamListenSocket = uint32_t;
using HSteamNetPollGroup = uint32_t;
constexpr HSteamNetConnection k_HSteamNetConnection_Invalid = 0;
constexpr HSteamListenSocket k_HSteamListenSocket_Invalid = 0;
constexpr HSteamNetPollGroup k_HSteamNetPollGroup_Invalid = 0;

// Library result codes (only the ones the backend names).
enum EResult : int
{
	k_EResultNone = 0,
	k_EResultOK = 1,
	k_EResultFail = 2,
	k_EResultNoConnection = 3,
	k_EResultInvalidParam = 8,
	k_EResultPending = 22,
	k_EResultIgnored = 41,
};

enum ESteamNetworkingConnectionState : int
{
	k_ESteamNetworkingConnectionState_None = 0,
	k_ESteamNetworkingConnectionState_Connecting = 1,
	k_ESteamNetworkingConnectionState_FindingRoute = 2,
	k_ESteamNetworkingConnectionState_Connected = 3,
	k_ESteamNetworkingConnectionState_ClosedByPeer = 4,
	k_ESteamNetworkingConnectionState_ProblemDetectedLocally = 5,
};

constexpr int k_nSteamNetworkingSend_Reliable = 8;
constexpr int k_nSteamNetworkingSend_ReliableNoNagle = 9;

enum ESteamNetworkingConfigValue : int
{
	k_ESteamNetworkingConfig_SendBufferSize = 9,
	k_ESteamNetworkingConfig_SendRateMin = 10,
	k_ESteamNetworkingConfig_SendRateMax = 11,
	k_ESteamNetworkingConfig_TimeoutInitial = 24,
	k_ESteamNetworkingConfig_TimeoutConnected = 25,
	k_ESteamNetworkingConfig_RecvBufferSize = 47,
	k_ESteamNetworkingConfig_Callback_ConnectionStatusChanged = 201,
};

enum ESteamNetworkingConfigDataType : int
{
	k_ESteamNetworkingConfig_Int32 = 1,
	k_ESteamNetworkingConfig_Ptr = 5,
};

struct SteamNetworkingConfigValue_t
{
	ESteamNetworkingConfigValue m_eValue;
	ESteamNetworkingConfigDataType m_eDataType;
	union
	{
		int32_t m_int32;
		void *m_ptr;
	} m_val;

	void SetInt32(ESteamNetworkingConfigValue option, int32_t value)
	{
		m_eValue = option;
		m_eDataType = k_ESteamNetworkingConfig_Int32;
		m_val.m_ptr = nullptr;
		m_val.m_int32 = value;
	}
	void SetPtr(ESteamNetworkingConfigValue option, void *value)
	{
		m_eValue = option;
		m_eDataType = k_ESteamNetworkingConfig_Ptr;
		m_val.m_ptr = value;
	}
};

// An IPv6 address (IPv4 held IPv4-mapped) and a port.
struct SteamNetworkingIPAddr
{
	static constexpr size_t k_cchMaxString = 48;

	uint8_t m_ipv6[16];
	uint16_t m_port;

	void Clear();
	bool IsIPv4() const;
	// "a.b.c.d", "a.b.c.d:port", an IPv6 text or "[v6]:port"; false (and cleared) when the text is none of these.
	bool ParseString(const char *text);
	// IPv4 as dotted decimal, other IPv6 addresses in brackets when the port is included.
	void ToString(char *buf, size_t cbBuf, bool bWithPort) const;
};

enum ESteamNetworkingIdentityType : int
{
	k_ESteamNetworkingIdentityType_Invalid = 0,
	k_ESteamNetworkingIdentityType_IPAddress = 1,
	k_ESteamNetworkingIdentityType_GenericString = 2,
};

struct SteamNetworkingIdentity
{
	static constexpr size_t k_cchMaxString = 128;

	ESteamNetworkingIdentityType m_eType = k_ESteamNetworkingIdentityType_Invalid;
	SteamNetworkingIPAddr m_ip{};
	char m_szGenericString[32] = {};

	const SteamNetworkingIPAddr *GetIPAddr() const
	{
		return m_eType == k_ESteamNetworkingIdentityType_IPAddress ? &m_ip : nullptr;
	}
	// "ip:<address with port>" or "str:<text>".
	void ToString(char *buf, size_t cbBuf) const;
};

struct SteamNetConnectionInfo_t
{
	SteamNetworkingIdentity m_identityRemote;
	HSteamListenSocket m_hListenSocket = k_HSteamListenSocket_Invalid;
	ESteamNetworkingConnectionState m_eState = k_ESteamNetworkingConnectionState_None;
};

struct SteamNetConnectionRealTimeStatus_t
{
	ESteamNetworkingConnectionState m_eState = k_ESteamNetworkingConnectionState_None;
};

struct SteamNetConnectionStatusChangedCallback_t
{
	HSteamNetConnection m_hConn = k_HSteamNetConnection_Invalid;
	SteamNetConnectionInfo_t m_info;
	ESteamNetworkingConnectionState m_eOldState = k_ESteamNetworkingConnectionState_None;
};
using FnSteamNetConnectionStatusChanged = void (*)(SteamNetConnectionStatusChangedCallback_t *);

// A received message, owned by its receiver until Release().
struct SteamNetworkingMessage_t
{
	void *m_pData = nullptr;
	int m_cbSize = 0;
	HSteamNetConnection m_conn = k_HSteamNetConnection_Invalid;
	void (*m_pfnRelease)(SteamNetworkingMessage_t *) = nullptr;

	void Release() { m_pfnRelease(this); }
};

class ISteamNetworkingSockets
{
public:
	virtual ~ISteamNetworkingSockets() = default;
	virtual HSteamListenSocket CreateListenSocketIP(const SteamNetworkingIPAddr &localAddress, int nOptions,
	                                                const SteamNetworkingConfigValue_t *pOptions) = 0;
	virtual HSteamNetConnection ConnectByIPAddress(const SteamNetworkingIPAddr &address, int nOptions,
	                                               const SteamNetworkingConfigValue_t *pOptions) = 0;
	virtual EResult AcceptConnection(HSteamNetConnection hConn) = 0;
	virtual bool CloseConnection(HSteamNetConnection hPeer, int nReason, const char *pszDebug, bool bEnableLinger) = 0;
	virtual bool CloseListenSocket(HSteamListenSocket hSocket) = 0;
	virtual EResult SendMessageToConnection(HSteamNetConnection hConn, const void *pData, uint32_t cbData,
	                                        int nSendFlags, int64_t *pOutMessageNumber) = 0;
	virtual EResult FlushMessagesOnConnection(HSteamNetConnection hConn) = 0;
	virtual bool GetConnectionInfo(HSteamNetConnection hConn, SteamNetConnectionInfo_t *pInfo) = 0;
	virtual EResult GetConnectionRealTimeStatus(HSteamNetConnection hConn, SteamNetConnectionRealTimeStatus_t *pStatus,
	                                            int nLanes, void *pLanes) = 0;
	virtual HSteamNetPollGroup CreatePollGroup() = 0;
	virtual bool DestroyPollGroup(HSteamNetPollGroup hPollGroup) = 0;
	virtual bool SetConnectionPollGroup(HSteamNetConnection hConn, HSteamNetPollGroup hPollGroup) = 0;
	virtual int ReceiveMessagesOnPollGroup(HSteamNetPollGroup hPollGroup, SteamNetworkingMessage_t **ppOutMessages,
	                                       int nMaxMessages) = 0;
	virtual void RunCallbacks() = 0;
};

class ISteamNetworkingUtils
{
public:
	virtual ~ISteamNetworkingUtils() = default;
	virtual bool SetConnectionConfigValueInt32(HSteamNetConnection hConn, ESteamNetworkingConfigValue eValue,
	                                           int32_t val) = 0;
};

using SteamNetworkingErrMsg = char[1024];

// False with a message: the library is not part of this build (unless an interface was installed).
bool GameNetworkingSockets_Init(const SteamNetworkingIdentity *pIdentity, SteamNetworkingErrMsg &errMsg);
ISteamNetworkingSockets *SteamNetworkingSockets();
ISteamNetworkingUtils *SteamNetworkingUtils();

namespace gns
{
// Makes the entry points above answer with these interfaces (null for both restores the missing library).
void installLibraryInterfaces(ISteamNetworkingSockets *sockets, ISteamNetworkingUtils *utils);
} // namespace gns
