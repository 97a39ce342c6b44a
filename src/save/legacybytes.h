// A bounds-checked cursor over the bytes of an older binary file: every read reports a short file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Walks a borrowed byte array from front to back: each read first checks what remains, then copies
// or assembles its value and moves the offset on. A read that does not fit returns false and
// leaves both offset and output as they were. The offset never passes the size, so remaining()
// cannot wrap below zero. The array must outlive the cursor.
class LegacyBytes
{
public:
	LegacyBytes(const uint8_t *data, size_t size) : data_(data), size_(size) {}

	size_t offset() const { return offset_; }
	size_t remaining() const { return size_ - offset_; }

	bool skip(size_t count)
	{
		if (count > remaining())
		{
			return false;
		}
		offset_ += count;
		return true;
	}
	bool bytes(void *out, size_t count)
	{
		if (count > remaining())
		{
			return false;
		}
		memcpy(out, data_ + offset_, count);
		offset_ += count;
		return true;
	}
	bool u8(uint8_t &out) { return bytes(&out, 1); }
	bool u16le(uint16_t &out) { return word(out, 2, false); }
	bool u32le(uint32_t &out) { return word(out, 4, false); }
	bool i32le(int32_t &out) { return signedWord(out, false); }
	bool u16be(uint16_t &out) { return word(out, 2, true); }
	bool u32be(uint32_t &out) { return word(out, 4, true); }
	bool i32be(int32_t &out) { return signedWord(out, true); }
	// A text field of fixed width, cut at its first zero byte.
	bool text(std::string &out, size_t width)
	{
		if (width > remaining())
		{
			return false;
		}
		const char *start = reinterpret_cast<const char *>(data_ + offset_);
		// Without a zero byte the whole width is taken; the offset moves by the full width either
		// way.
		out.assign(start, strnlen(start, width));
		offset_ += width;
		return true;
	}

private:
	template <typename T> bool word(T &out, size_t width, bool bigEndian)
	{
		if (width > remaining())
		{
			return false;
		}
		uint32_t value = 0;
		for (size_t i = 0; i < width; ++i)
		{
			// Takes the most significant byte first: little-endian 34 12 (hex) reads index 1, then
			// 0, and gives 0x1234.
			const size_t at = bigEndian ? i : width - 1 - i;
			value = value << 8 | data_[offset_ + at];
		}
		out = static_cast<T>(value);
		offset_ += width;
		return true;
	}
	bool signedWord(int32_t &out, bool bigEndian)
	{
		uint32_t value = 0;
		if (!word(value, 4, bigEndian))
		{
			return false;
		}
		out = static_cast<int32_t>(value);
		return true;
	}

	const uint8_t *data_;
	size_t size_;
	size_t offset_ = 0;
};
