// One way to reach a host as the joining code keeps it, and the texts of its connection kinds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct JoinConnectionDescription
{
	enum class JoinConnectionType : uint8_t
	{
		TCP_DIRECT = 0,
		GNS_DIRECT = 1,
	};

	JoinConnectionDescription() = default;
	JoinConnectionDescription(JoinConnectionType type, std::string host, uint32_t port)
	    : host(std::move(host)), port(port), type(type)
	{
	}

	// "tcp" for 0, "gns" for 1, empty otherwise.
	static std::string connectiontype_to_string(JoinConnectionType type);
	// Exactly "tcp" or "gns"; nothing for any other text.
	static std::optional<JoinConnectionType> connectiontype_from_string(const std::string &text);

	std::string host;
	uint32_t port = 0; // 0: the configured game port
	JoinConnectionType type = JoinConnectionType::TCP_DIRECT;
};

// What a joining client requires of the host: the identity it must present and the password to send unasked.
struct ExpectedHostProperties
{
	std::optional<std::vector<uint8_t>> hostPublicKey;
	std::optional<std::string> gamePassword;
};
