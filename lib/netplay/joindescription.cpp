// The text forms of the join connection kinds.
#include "lib/netplay/joindescription.h"

// The inverse of connectiontype_from_string for both named kinds.
std::string JoinConnectionDescription::connectiontype_to_string(JoinConnectionType type)
{
	switch (type)
	{
	case JoinConnectionType::TCP_DIRECT:
		return "tcp";
	case JoinConnectionType::GNS_DIRECT:
		return "gns";
	}
	// Reached only by a value outside the enumeration, such as a cast 2.
	return {};
}

std::optional<JoinConnectionDescription::JoinConnectionType>
JoinConnectionDescription::connectiontype_from_string(const std::string &text)
{
	// The comparison is case-sensitive, so "TCP" gives nothing.
	if (text == "tcp")
		return JoinConnectionType::TCP_DIRECT;
	if (text == "gns")
		return JoinConnectionType::GNS_DIRECT;
	return std::nullopt;
}
