// Arbitrary bytes through the repairing constructor, then the position-based editing calls with
// positions taken from the input. The stored bytes must stay valid UTF-8 throughout.
#include "lib/framework/vxstring.h"

#include <utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
// Aborts on malformed UTF-8, so that the fuzzer records the input as a crash.
void check(const VxString &s)
{
	if (!utf8::is_valid(s.toUtf8().begin(), s.toUtf8().end()))
	{
		std::abort();
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 3)
	{
		return 0;
	}
	const size_t pos = data[0] % 16;
	// Ranges from -4 to 11, so remove and truncate below also get negative counts.
	const int count = static_cast<int>(data[1] % 16) - 4;
	// The largest value is 0x20 + 255 * 97 = 0x60BF, below the surrogate range, so ch is a valid
	// code point for any input byte.
	const auto ch = VxUniCodepoint::fromUTF32(0x20 + data[2] * 97u);
	const std::string bytes(reinterpret_cast<const char *>(data + 3), size - 3);

	VxString s = VxString::fromUtf8(bytes);
	check(s);
	const int length = s.length();
	// length() must count code points, not bytes, to agree with the UTF-32 form.
	if (static_cast<int>(s.toUtf32().size()) != length)
	{
		std::abort();
	}
	check(s.substr(pos, static_cast<size_t>(count < 0 ? 0 : count)));
	check(s.normalized(VxString::NormalizationForm::NFKD));
	check(s.toLower());
	check(s.trimmed());
	for (const VxString &piece : s.split(s.substr(pos, 1)))
	{
		check(piece);
	}
	// The edits run on one copy, each on the result of the one before; s stays as constructed.
	VxString edited = s;
	edited.insert(pos, ch);
	edited.replace(pos, count < 0 ? 0 : count, ch);
	edited.remove(pos / 2, count);
	edited.replace(s.substr(0, pos), VxString("x"));
	edited.leftPadToMinimumLength(ch, pos);
	check(edited);
	edited.truncate(count);
	check(edited);
	bool ok = false;
	s.toInt(&ok);
	s.compare(bytes.c_str());
	return 0;
}
