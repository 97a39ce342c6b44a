// IP address classification; no name resolution, no state.
#include "lib/netplay/ipclassify.h"

#include <arpa/inet.h>
#include <cstring>

namespace
{
// Takes four address bytes in network order, so a[0] is the first number of the dotted form.
IPAddressClass classifyIPv4(const uint8_t *a)
{
	// Only the second bytes 16 to 31 count after 172: 172 with 31 is Private, 172 with 32 falls
	// through to Other.
	if (a[0] == 10 || (a[0] == 172 && a[1] >= 16 && a[1] <= 31) || (a[0] == 192 && a[1] == 168))
		return IPAddressClass::Private;
	if (a[0] == 169 && a[1] == 254)
		return IPAddressClass::LinkLocal;
	if (a[0] == 127)
		return IPAddressClass::Loopback;
	return IPAddressClass::Other;
}
} // namespace

std::optional<IPAddressClass> classifyIPAddress(const char *address)
{
	if (address == nullptr)
	{
		return std::nullopt;
	}
	uint8_t a[16] = {};
	// IPv6 is tried first; a dotted IPv4 text does not parse as IPv6 and reaches the second
	// attempt below.
	if (inet_pton(AF_INET6, address, a) == 1)
	{
		static const uint8_t mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
		static const uint8_t loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
		// An IPv4-mapped address is judged by its last four bytes, so it gets the same class as
		// its plain IPv4 form.
		if (memcmp(a, mappedPrefix, sizeof(mappedPrefix)) == 0)
			return classifyIPv4(a + 12);
		// The first ten bits are fixed here, which leaves 0x80 to 0xBF for the second byte.
		if (a[0] == 0xFE && a[1] >= 0x80 && a[1] <= 0xBF)
			return IPAddressClass::LinkLocal;
		if (a[0] == 0xFC || a[0] == 0xFD)
			return IPAddressClass::Private;
		if (memcmp(a, loopback, sizeof(loopback)) == 0)
			return IPAddressClass::Loopback;
		return IPAddressClass::Other;
	}
	if (inet_pton(AF_INET, address, a) == 1)
	{
		return classifyIPv4(a);
	}
	return std::nullopt;
}

// The key is printed back from the parsed bytes, so different spellings of one address give the
// same string.
std::string ipBanKey(const std::string &address)
{
	uint8_t a[16] = {};
	char text[INET6_ADDRSTRLEN] = {};
	if (inet_pton(AF_INET6, address.c_str(), a) == 1)
	{
		static const uint8_t mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
		if (memcmp(a, mappedPrefix, sizeof(mappedPrefix)) == 0)
			return inet_ntop(AF_INET, a + 12, text, sizeof(text)) ? text : "";
		// Clearing the lower eight bytes makes every address of one /64 network print identically.
		memset(a + 8, 0, 8);
		return inet_ntop(AF_INET6, a, text, sizeof(text)) ? std::string(text) + "/64" : "";
	}
	if (inet_pton(AF_INET, address.c_str(), a) == 1)
		return inet_ntop(AF_INET, a, text, sizeof(text)) ? text : "";
	return "";
}
