// Address texts of the library records and the entry points that stand for the missing library.
#include "lib/netplay/gns/gnslibrary.h"

#include "lib/framework/notbuilt.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
std::atomic<ISteamNetworkingSockets *> installedSockets{nullptr};
std::atomic<ISteamNetworkingUtils *> installedUtils{nullptr};

// First twelve bytes of an IPv4-mapped IPv6 address (::ffff:a.b.c.d); the four IPv4 bytes follow
// at offset 12 in network order.
constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool parsePort(const char *text, uint16_t &port)
{
	// At most five characters keeps the value at or below 99999, so strtol() cannot overflow;
	// "65536" gets past this test and is refused by the range check below.
	if (*text == '\0' || std::strlen(text) > 5)
	{
		return false;
	}
	// Digits are checked by hand because strtol() itself would accept leading spaces and a sign.
	for (const char *c = text; *c; ++c)
	{
		if (*c < '0' || *c > '9')
		{
			return false;
		}
	}
	const long value = std::strtol(text, nullptr, 10);
	if (value > 65535)
	{
		return false;
	}
	port = static_cast<uint16_t>(value);
	return true;
}

// Writes ipv6 only on success, so after false the caller's array still holds whatever it held
// before.
bool parseAddressOnly(const std::string &text, uint8_t (&ipv6)[16])
{
	in_addr v4{};
	if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
	{
		std::memcpy(ipv6, kMappedPrefix, sizeof(kMappedPrefix));
		std::memcpy(ipv6 + 12, &v4, 4);
		return true;
	}
	in6_addr v6{};
	if (inet_pton(AF_INET6, text.c_str(), &v6) == 1)
	{
		std::memcpy(ipv6, &v6, 16);
		return true;
	}
	return false;
}
} // namespace

void SteamNetworkingIPAddr::Clear()
{
	std::memset(m_ipv6, 0, sizeof(m_ipv6));
	m_port = 0;
}

bool SteamNetworkingIPAddr::IsIPv4() const
{
	return std::memcmp(m_ipv6, kMappedPrefix, sizeof(kMappedPrefix)) == 0;
}

bool SteamNetworkingIPAddr::ParseString(const char *text)
{
	// Clearing first means that a refused text leaves a zero address and port 0; the parts are
	// gathered in locals and copied only once the whole text is accepted.
	Clear();
	if (!text)
	{
		return false;
	}
	const std::string s(text);
	uint8_t ip[16];
	uint16_t port = 0;
	bool ok = false;
	if (!s.empty() && s.front() == '[')
	{
		const auto close = s.find(']');
		// For "[::1]:2100", close is 4, the address is the 3 characters from index 1, and the port
		// text starts at index 6. A text ending at the bracket keeps port 0.
		ok = close != std::string::npos && parseAddressOnly(s.substr(1, close - 1), ip) &&
		     (close + 1 == s.size() || (s[close + 1] == ':' && parsePort(s.c_str() + close + 2, port)));
	}
	else if (parseAddressOnly(s, ip))
	{
		ok = true;
	}
	else
	{
		const auto colon = s.rfind(':');
		ok = colon != std::string::npos && s.find(':') == colon && parseAddressOnly(s.substr(0, colon), ip) &&
		     parsePort(s.c_str() + colon + 1, port);
	}
	if (!ok)
	{
		return false;
	}
	std::memcpy(m_ipv6, ip, sizeof(ip));
	m_port = port;
	return true;
}

void SteamNetworkingIPAddr::ToString(char *buf, size_t cbBuf, bool bWithPort) const
{
	if (!buf || cbBuf == 0)
	{
		return;
	}
	char addr[INET6_ADDRSTRLEN] = {};
	const bool v4 = IsIPv4();
	if (v4)
	{
		inet_ntop(AF_INET, m_ipv6 + 12, addr, sizeof(addr));
	}
	else
	{
		inet_ntop(AF_INET6, m_ipv6, addr, sizeof(addr));
	}
	if (!bWithPort)
	{
		std::snprintf(buf, cbBuf, "%s", addr);
	}
	else if (v4)
	{
		std::snprintf(buf, cbBuf, "%s:%u", addr, unsigned(m_port));
	}
	else
	{
		std::snprintf(buf, cbBuf, "[%s]:%u", addr, unsigned(m_port));
	}
}

void SteamNetworkingIdentity::ToString(char *buf, size_t cbBuf) const
{
	if (!buf || cbBuf == 0)
	{
		return;
	}
	switch (m_eType)
	{
	case k_ESteamNetworkingIdentityType_IPAddress:
	{
		char addr[SteamNetworkingIPAddr::k_cchMaxString];
		m_ip.ToString(addr, sizeof(addr), true);
		std::snprintf(buf, cbBuf, "ip:%s", addr);
		break;
	}
	case k_ESteamNetworkingIdentityType_GenericString:
		// The precision stops the read at the array's 32 bytes, so a text filling it without a
		// terminating zero is not read past its end.
		std::snprintf(buf, cbBuf, "str:%.*s", int(sizeof(m_szGenericString)), m_szGenericString);
		break;
	default:
		std::snprintf(buf, cbBuf, "invalid");
		break;
	}
}

bool GameNetworkingSockets_Init(const SteamNetworkingIdentity *, SteamNetworkingErrMsg &errMsg)
{
	// Only the sockets interface decides success; the utils interface is not looked at.
	if (installedSockets.load())
	{
		errMsg[0] = '\0';
		return true;
	}
	VX_NOT_BUILT_YET("GameNetworkingSockets library (cannot be built on this system)");
	std::snprintf(errMsg, sizeof(errMsg), "%s", "GameNetworkingSockets is not available in this build");
	return false;
}

ISteamNetworkingSockets *SteamNetworkingSockets()
{
	return installedSockets.load();
}

ISteamNetworkingUtils *SteamNetworkingUtils()
{
	return installedUtils.load();
}

namespace gns
{
void installLibraryInterfaces(ISteamNetworkingSockets *sockets, ISteamNetworkingUtils *utils)
{
	installedSockets.store(sockets);
	installedUtils.store(utils);
}
} // namespace gns
