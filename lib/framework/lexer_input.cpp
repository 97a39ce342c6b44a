// Lexer input over the three kinds of source.
#include "lib/framework/lexer_input.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <physfs.h>

#include <cstdint>
#include <limits>

// Serves all three sources through one switch and reports every failure to the lexer as 0, the
// same as the end of the input. A memory range yields one byte per call and moves its cursor on;
// the two kinds of stream are asked for up to maxSize bytes.
int lexer_input(LexerInput *input, char *buf, size_t maxSize)
{
	switch (input->type)
	{
	case LEXINPUT_BUFFER:
		if (input->input.buffer >= input->end)
		{
			return 0;
		}
		*buf = *input->input.buffer++;
		return 1;
	case LEXINPUT_PHYSFS:
	{
		if (vxStreamAtEnd(input->input.physfsfile))
		{
			return 0;
		}
		if (!debugAssert(maxSize <= std::numeric_limits<PHYSFS_uint32>::max(), "max_size exceeds PHYSFS_uint32::max"))
		{
			return 0;
		}
		const PHYSFS_sint64 result = input->input.physfsfile->read(input->input.physfsfile, buf, maxSize);
		if (result == -1)
		{
			return 0;
		}
		if (!debugAssert(result <= std::numeric_limits<int>::max(), "Read more than std::numeric_limits<int>::max()?"))
		{
			return 0;
		}
		return static_cast<int>(result);
	}
	case LEXINPUT_STDIO:
		// feof turns true only after a read has hit the end, so a call at the end may still reach
		// fread and get its 0 there.
		if (feof(input->input.stdiofile))
		{
			return 0;
		}
		return static_cast<int>(fread(buf, 1, maxSize, input->input.stdiofile));
	}
	ASSERT(false, "Invalid input type used for lexer (numeric value: %u)", static_cast<unsigned>(input->type));
	return 0;
}
