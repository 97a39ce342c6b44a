// The input function through which the generated lexers read a C stream, a stream of the virtual file system
// (vxOpenReadStream) or memory.
#pragma once

#include <cstddef>
#include <cstdio>

typedef struct PHYSFS_Io PHYSFS_Io;

enum LexerInputType : int
{
	LEXINPUT_STDIO = 0,
	LEXINPUT_PHYSFS = 1,
	LEXINPUT_BUFFER = 2
};

struct LexerInput
{
	LexerInputType type;
	union
	{
		FILE *stdiofile;
		PHYSFS_Io *physfsfile;
		const char *buffer;
	} input;
	const char *end; // end of a memory range
};

// Bytes delivered into `buf`; 0 at the end of the input.
int lexer_input(LexerInput *input, char *buf, size_t maxSize);
