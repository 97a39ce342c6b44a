// Resource lists (".vrf"): a directory and one typed file per line, loaded through registered
// load functions and kept per type under a hash of their file name until released.
#pragma once

#include <cstdint>

typedef bool (*RES_BUFFERLOAD)(const char *buffer, uint32_t size, void **result);
typedef bool (*RES_FILELOAD)(const char *fileName, void **result);
typedef void (*RES_FREE)(void *data);
typedef void (*RESLOAD_CALLBACK)();

bool resInitialise();
void resShutDown();
void resSetProgressCallback(RESLOAD_CALLBACK callback);
void resDoLoadCallback();
void resSetBaseDirectory(const char *directory);
bool resLoad(const char *listFile, int blockID);
bool resRegisterBufferType(const char *type, RES_BUFFERLOAD load, RES_FREE release);
bool resRegisterFileType(const char *type, RES_FILELOAD load, RES_FREE release);
bool resLoadFile(const char *type, const char *file);
void *resGetDataFromHash(const char *type, uint32_t hashedID);
void *resGetData(const char *type, const char *file);
void resReleaseAllData();
void resReleaseBlockData(int blockID);
const char *resCurrentFileName();
// The same name under which the sound code asks for it.
inline const char *resGetLastResourceName()
{
	return resCurrentFileName();
}
void resLowerCaseInPlace(char *text);

// ELF-style hash over signed bytes; the NoCase form upper-cases 'a' to 'z' first.
uint32_t resNameHash(const char *text);
uint32_t resNameHashNoCase(const char *text);

// The list parser over the open list file; 0 valid, 1 invalid or aborted, 2 out of memory.
struct LexerInput;
int res_parse(LexerInput &input);
