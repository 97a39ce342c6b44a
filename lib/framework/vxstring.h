// The program's text type: always-valid UTF-8 bytes, edited by code-point positions,
// compared and searched byte-wise. Bad input is logged once and repaired with '?'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>
#include <vector>

class VxUniCodepoint
{
public:
	static VxUniCodepoint fromUTF32(uint32_t value) { return VxUniCodepoint(value); }
	// Only 7-bit ASCII; anything else fails an assertion and gives code point 0.
	static VxUniCodepoint fromASCII(unsigned char ch);

	uint32_t UTF32() const { return _value; }
	bool isValid() const { return _value <= 0x10FFFF && (_value < 0xD800 || _value > 0xDFFF); }
	std::vector<VxUniCodepoint> caseFolded() const;

	bool operator==(const VxUniCodepoint &o) const { return _value == o._value; }
	bool operator!=(const VxUniCodepoint &o) const { return _value != o._value; }
	bool operator<(const VxUniCodepoint &o) const { return _value < o._value; }

private:
	explicit VxUniCodepoint(uint32_t value) : _value(value) {}
	uint32_t _value;
};

class VxString
{
public:
	enum class NormalizationForm
	{
		NFKD = 0
	};

	class VxUniCodepointRef
	{
	public:
		VxUniCodepointRef(const VxUniCodepoint &ch, VxString &parent, int position)
		    : _ch(ch), _parent(parent), _position(position)
		{
		}
		VxUniCodepointRef &operator=(const VxUniCodepoint &ch);
		bool operator==(const VxUniCodepointRef &o) const { return _ch == o._ch; }
		operator const VxUniCodepoint &() const { return _ch; }
		const VxUniCodepoint &value() const { return _ch; }

	private:
		VxUniCodepoint _ch;
		VxString &_parent;
		int _position;
	};

	VxString() = default;
	VxString(const char *utf8, int size = -1);
	VxString(size_t count, const VxUniCodepoint &ch);
	VxString(const VxString &) = default;
	VxString(VxString &&) noexcept = default;
	VxString &operator=(const VxString &) = default;
	VxString &operator=(VxString &&other) noexcept;

	static VxString fromUtf8(const char *utf8, int size = -1);
	static VxString fromUtf8(const std::string &utf8);
	static VxString fromCodepoint(const VxUniCodepoint &ch);
	static VxString number(int value);
	static VxString number(unsigned int value);
	static VxString number(long value);
	static VxString number(unsigned long value);
	static VxString number(long long value);
	static VxString number(unsigned long long value);
	static VxString number(double value);

	const std::string &toUtf8() const { return _utf8String; }
	const std::string &toStdString() const { return _utf8String; }
	std::vector<uint32_t> toUtf32() const;
	int toInt(bool *ok = nullptr, int base = 10) const;

	bool isEmpty() const { return _utf8String.empty(); }
	int length() const;
	VxString substr(size_t position, size_t length) const;
	VxString substr(size_t position) const;
	VxUniCodepointRef operator[](int position);

	VxString &append(const VxString &other);
	VxString &append(const char *utf8);
	VxString &operator+=(const VxString &other) { return append(other); }
	VxString &operator+=(const char *utf8) { return append(utf8); }
	VxString operator+(const VxString &other) const;
	VxString operator+(const char *utf8) const;
	VxString &insert(size_t position, VxUniCodepoint ch);
	VxString &remove(size_t position, int length);
	VxString &remove(const VxString &sub);
	VxString &replace(size_t position, int n, const VxUniCodepoint &after);
	VxString &replace(const VxString &before, const VxString &after);
	VxString &replace(const VxUniCodepoint &before, const VxString &after);
	void truncate(int position);
	void clear() { _utf8String.clear(); }
	VxString &leftPadToMinimumLength(const VxUniCodepoint &ch, size_t minimumLength);

	VxString toLower() const;
	VxString trimmed(const std::locale &locale = std::locale::classic()) const;
	VxString normalized(NormalizationForm form) const;
	std::vector<VxString> split(const VxString &delimiter) const;

	bool operator==(const VxString &o) const { return _utf8String == o._utf8String; }
	bool operator!=(const VxString &o) const { return _utf8String != o._utf8String; }
	bool operator<(const VxString &o) const { return _utf8String < o._utf8String; }
	int compare(const VxString &other) const;
	int compare(const char *other) const;
	bool startsWith(const char *prefix) const;
	bool endsWith(const VxString &suffix) const;
	bool contains(const VxUniCodepoint &ch) const;

private:
	// Byte offset of code point `position`, clamped to the end.
	size_t byteOffset(size_t position) const;
	std::string _utf8String;
};

template <> struct std::hash<VxString>
{
	size_t operator()(const VxString &s) const noexcept { return std::hash<std::string>()(s.toUtf8()); }
};

// Outside text (a hand-edited settings file, a name from elsewhere) as valid UTF-8 of at most maxBytes bytes: each
// invalid sequence becomes '?' and a cut never splits a character. Such text is no fault of the program, so unlike
// the VxString constructor this asserts nothing.
std::string utf8Repaired(const char *data, size_t size, size_t maxBytes);
