// CRC-32 registers and SHA-256 digests against published check values.
#include "lib/framework/crc.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(Crc, ReflectedCheckValueInAnySplitAndAlignment)
{
	// The array also holds a terminating zero; the length 9 leaves it out.
	const char check[] = "123456789";
	// crc_update returns the raw register. The published check value is its complement, so
	// 0x340BC6D9 inverted gives 0xCBF43926.
	EXPECT_EQ(vx::crc_update(vx::crc_init(), check, 9), 0x340BC6D9u);
	EXPECT_EQ(~vx::crc_update(vx::crc_init(), check, 9), 0xCBF43926u);

	// Long enough for the eight-byte steps, at every start offset and every split point.
	std::vector<uint8_t> data(100);
	for (size_t i = 0; i < data.size(); ++i)
	{
		data[i] = uint8_t(i * 37 + 11);
	}
	// One call per byte never has eight bytes to work on, so this register comes from the byte
	// path alone and can judge the longer calls.
	uint32_t reference = vx::crc_init();
	for (uint8_t b : data)
	{
		reference = vx::crc_update(reference, &b, 1);
	}
	// Eight spare bytes let the copy at offset 7 end at byte 107 of 108.
	std::vector<uint8_t> buffer(data.size() + 8);
	for (size_t offset = 0; offset < 8; ++offset)
	{
		std::memcpy(buffer.data() + offset, data.data(), data.size());
		for (size_t split : {size_t(0), size_t(1), size_t(3), size_t(9), size_t(64)})
		{
			uint32_t crc = vx::crc_update(vx::crc_init(), buffer.data() + offset, split);
			crc = vx::crc_update(crc, buffer.data() + offset + split, data.size() - split);
			EXPECT_EQ(crc, reference) << "offset " << offset << " split " << split;
		}
	}
	// Zero length returns the register unchanged, and the pointer may then be null.
	EXPECT_EQ(vx::crc_update(0x12345678u, check, 0), 0x12345678u);
	EXPECT_EQ(vx::crc_update(0x12345678u, nullptr, 0), 0x12345678u);
}

// Long buffers at any start offset, through the eight-byte steps, give the byte-by-byte register.
TEST(Crc, LongBuffersAgreeWithByteSteps)
{
	// 1100 is the longest length, 1093, plus the largest offset, 7, so that case ends exactly at
	// the last byte.
	std::vector<uint8_t> data(1100);
	uint32_t x = 12345;
	for (uint8_t &b : data)
	{
		x = x * 1103515245u + 12345u;
		// The low bits of such a generator repeat quickly, so the byte is taken from bits 16 to
		// 23.
		b = uint8_t(x >> 16);
	}
	for (size_t length : {63, 64, 65, 79, 80, 127, 128, 129, 191, 200, 255, 256, 511, 1000, 1093})
	{
		for (size_t offset : {0, 1, 7})
		{
			const uint8_t *p = data.data() + offset;
			uint32_t reference = 0x89ABCDEFu;
			for (size_t i = 0; i < length; ++i)
			{
				reference = vx::crc_update(reference, p + i, 1);
			}
			EXPECT_EQ(vx::crc_update(0x89ABCDEFu, p, length), reference) << "length " << length << " offset " << offset;
		}
	}
}

TEST(Crc, MsbFirstWordSums)
{
	// The words hold the characters "12345678" with the first in the high byte, and the pair holds
	// the same eight bytes in two 32-bit values. Both functions must therefore give equal sums,
	// whatever the byte order of the machine.
	const uint16_t words[] = {0x3132, 0x3334, 0x3536, 0x3738};
	const glm::ivec2 pair(0x31323334, 0x35363738);
	EXPECT_EQ(crcSumU16(0, words, 4), 0x20E779A2u);
	EXPECT_EQ(crcSumU16(0xFFFFFFFFu, words, 4), 0x49E3C2FBu);
	EXPECT_EQ(crcSumVector2i(0, &pair, 1), 0x20E779A2u);
	EXPECT_EQ(crcSumVector2i(0xFFFFFFFFu, &pair, 1), 0x49E3C2FBu);
}

TEST(Sha256, StandardDigests)
{
	EXPECT_EQ(sha256Sum("", 0).toString(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
	EXPECT_EQ(sha256Sum("abc", 3).toString(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
	// Null data with a length gives the all-zero digest, which differs from the digest of empty
	// input above.
	const Sha256 none = sha256Sum(nullptr, 5);
	EXPECT_TRUE(none.isZero());
	Sha256 d = sha256Sum("abc", 3);
	EXPECT_FALSE(d.isZero());
	d.setZero();
	EXPECT_TRUE(d.isZero());
}

TEST(Sha256, FromString)
{
	struct Case
	{
		const char *text;
		uint8_t first;
	};
	// In "abz1" the pair "z1" adds nothing although 1 is a digit, and a lone "a" becomes the high
	// half of its byte, 0xA0.
	for (const Case &c : {Case{"AB", 0xAB}, Case{"abz1", 0xAB}, Case{"", 0x00}, Case{"a", 0xA0}})
	{
		// Starting from a filled digest shows that fromString clears the bytes its text does not
		// reach.
		Sha256 d = sha256Sum("x", 1);
		d.fromString(c.text);
		EXPECT_EQ(d.bytes[0], c.first) << c.text;
		for (size_t i = 1; i < Sha256::Bytes; ++i)
		{
			EXPECT_EQ(d.bytes[i], 0) << c.text;
		}
	}
	const Sha256 abc = sha256Sum("abc", 3);
	Sha256 back;
	back.fromString(abc.toString());
	EXPECT_EQ(back, abc);
}
