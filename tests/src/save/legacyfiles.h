// Builders of the legacy binary object files ("mstruct.bjo", "mfeat.bjo") that older off-world saves hold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Lowest byte comes first whatever the host's byte order, because the shifts act on the value: 8
// gives 08 00 00 00.
inline std::string le32(uint32_t v)
{
	return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

inline std::string fileHeader(const char *kind, uint32_t version, uint32_t records)
{
	return std::string(kind, 4) + le32(version) + le32(records);
}

// The field is 40 bytes wide. A shorter name is padded with zeros, and one of 40 characters or
// more fills it with no terminator.
inline std::string nameField(const std::string &name)
{
	std::string field = name;
	field.resize(40, '\0');
	return field;
}

struct StructRecord
{
	std::string name;
	int32_t x = 0, y = 0;
	uint32_t direction = 0;
	uint32_t player = 0;
	uint8_t status = 1;
	uint32_t id = 900;
	uint32_t damageStart = 0, damage = 0;
};

// The name and nine words take 40 + 9 * 4 = 76 bytes, so status sits at offset 76. The other 43
// bytes are 0x7f rather than zero, so a reader that strays into them gets a visible value.
inline std::string structRecord(const StructRecord &r)
{
	std::string b = nameField(r.name) + le32(r.id) + le32(uint32_t(r.x)) + le32(uint32_t(r.y)) + le32(0) +
	                le32(r.direction) + le32(r.player) + le32(0) + le32(r.damageStart) + le32(r.damage);
	b.push_back(char(r.status));
	b.resize(120, '\x7f');
	return b;
}

inline std::string structFile(const std::vector<StructRecord> &records, uint32_t version = 8)
{
	std::string b = fileHeader("stru", version, uint32_t(records.size()));
	for (const auto &r : records)
	{
		b += structRecord(r);
	}
	return b;
}

struct FeatRecord
{
	std::string name;
	uint32_t id = 0;
	int32_t x = 0, y = 0;
	uint32_t direction = 0;
	uint32_t damage = 0;
	std::array<uint8_t, 11> visible{};
};

// A record is 76 bytes before version 14 and 88 from it on, where 11 visibility bytes and one zero
// byte follow.
inline std::string featFile(uint32_t version, const std::vector<FeatRecord> &records)
{
	std::string b = fileHeader("feat", version, uint32_t(records.size()));
	for (const auto &r : records)
	{
		b += nameField(r.name) + le32(r.id) + le32(uint32_t(r.x)) + le32(uint32_t(r.y)) + le32(0) + le32(r.direction) +
		     le32(0) + std::string(8, '\0') + le32(r.damage);
		if (version >= 14)
		{
			b.append(r.visible.begin(), r.visible.end());
			b.push_back('\0');
		}
	}
	return b;
}
