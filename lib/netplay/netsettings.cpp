// The network core's stored settings.
#include "lib/netplay/netsettings.h"

#include "lib/netplay/ipclassify.h"
#include "lib/netplay/netlisting.h"

#include "lib/framework/debug.h"

namespace
{
unsigned hostingPort = kDefaultGamePort;
bool hostingChatDefault = true;
bool asyncJoinApprovalRequired = false;
// The default comes from a function in this file that returns a literal, so this initialiser
// depends on no other file's static objects.
std::string lobbyServerName = NETgetDefaultLobbyServerName();
bool lobbyUnavailable = false;
std::string lobbyUnavailableInfoLink;
bool preferIPv6 = true;
bool tcpNoDelay = true;
LobbyHostJoinOptions lobbyHostJoinOptions;
LobbyHostDirectJoinOption lobbyHostDirectJoinOption = LobbyHostDirectJoinOption::Local;
} // namespace

void NETsetHostingPort(unsigned port)
{
	hostingPort = port;
}

unsigned NETgetHostingPort()
{
	return hostingPort;
}

void NETsetHostingChatDefault(bool freeChat)
{
	hostingChatDefault = freeChat;
}

bool NETgetHostingChatDefault()
{
	return hostingChatDefault;
}

// Only switching the requirement on is logged; switching it off is silent.
void NETsetAsyncJoinApprovalRequired(bool required)
{
	asyncJoinApprovalRequired = required;
	if (required)
		debug(LOG_INFO, "Async join approval is required");
}

bool NETgetAsyncJoinApprovalRequired()
{
	return asyncJoinApprovalRequired;
}

const char *NETgetDefaultLobbyServerName()
{
	return "https://lobby.vexmoor.invalid/lobby";
}

void NETsetLobbyServerName(const std::string &name)
{
	lobbyServerName = name;
}

// The reference is to the stored string itself, so a later NETsetLobbyServerName changes what its
// holder sees. Copy it to keep the old name.
const std::string &NETgetLobbyServerName()
{
	return lobbyServerName;
}

// A second call replaces the link, and no function here sets the flag back to false.
void NETmarkLobbyUnavailable(const std::string &infoLink)
{
	lobbyUnavailable = true;
	lobbyUnavailableInfoLink = infoLink;
	debug(LOG_INFO, "Lobby marked unavailable: %s", infoLink.c_str());
}

bool NETlobbyUnavailable()
{
	return lobbyUnavailable;
}

const std::string &NETlobbyUnavailableInfoLink()
{
	return lobbyUnavailableInfoLink;
}

void NETsetPreferIPv6(bool prefer)
{
	preferIPv6 = prefer;
}

bool NETgetPreferIPv6()
{
	return preferIPv6;
}

void NETsetTCPNoDelay(bool noDelay)
{
	tcpNoDelay = noDelay;
}

bool NETgetTCPNoDelay()
{
	return tcpNoDelay;
}

void NETsetLobbyHostJoinOptions(const LobbyHostJoinOptions &options)
{
	lobbyHostJoinOptions = options;
	// The notification comes after the store, so a reader it triggers gets the new options from
	// NETgetLobbyHostJoinOptions.
	NETlobbyHostJoinOptionsChanged();
}

LobbyHostJoinOptions NETgetLobbyHostJoinOptions()
{
	return lobbyHostJoinOptions;
}

void NETsetLobbyHostDirectJoinOption(LobbyHostDirectJoinOption option)
{
	lobbyHostDirectJoinOption = option;
}

LobbyHostDirectJoinOption NETgetLobbyHostDirectJoinOption()
{
	return lobbyHostDirectJoinOption;
}

bool allowNonLobbyMediatedJoin(const std::string &address)
{
	// Off and AllowAll decide without looking at the address. Local leaves the switch for the
	// classification below, and so would a value outside the enum, since there is no default case.
	switch (lobbyHostDirectJoinOption)
	{
	case LobbyHostDirectJoinOption::AllowAll:
		return true;
	case LobbyHostDirectJoinOption::Off:
		return false;
	case LobbyHostDirectJoinOption::Local:
		break;
	}
	// The classifier judges an IPv4 address written as IPv6 by the IPv4 address it carries.
	const std::optional<IPAddressClass> kind = classifyIPAddress(address.c_str());
	if (!kind)
	{
		debug(LOG_INFO, "Failed to get ip classification for: %s", address.c_str());
		return true;
	}
	// Under Local every recognised class except Other is admitted, so a class added to
	// IPAddressClass would be let in without an edit here.
	return *kind != IPAddressClass::Other;
}
