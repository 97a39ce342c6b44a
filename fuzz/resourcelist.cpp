// Parses arbitrary bytes as a resource list. File statements reach a registered type whose loader
// keeps nothing, so the parser, tokenizer and name handling run over an almost empty folder.
#include "lib/framework/lexer_input.h"
#include "lib/framework/resource.h"

#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace
{
bool loadNothing(const char *, void **result)
{
	*result = nullptr;
	return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool registered = []
	{
		const auto dir = std::filesystem::temp_directory_path() / "vx-fuzz-resourcelist";
		std::filesystem::create_directories(dir / "base" / "images");
		PHYSFS_init(nullptr);
		PHYSFS_mount(dir.c_str(), nullptr, 1);
		resInitialise();
		resSetBaseDirectory("base/");
		resRegisterFileType("T", loadNothing, nullptr);
		return true;
	}();
	(void)registered;
	LexerInput input{};
	input.type = LEXINPUT_BUFFER;
	input.input.buffer = reinterpret_cast<const char *>(data);
	input.end = input.input.buffer + size;
	const int result = res_parse(input);
	if (result < 0 || result > 2)
	{
		std::abort();
	}
	return 0;
}
