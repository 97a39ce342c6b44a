// The resource module: list parsing, typed loading, hashed look-up and release by block.
#include "lib/framework/resource.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/framework/textlexer.h"

#include <physfs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>
#include <string>
#include <strings.h>

namespace
{
// Loads the files named in a resource list, keeps what the loaders produce and finds it again by
// hash. resLoad opens a list and res_parse walks it: "directory" statements set the folder, and
// "file" statements go to resLoadFile, which picks the loader registered for the type and stores
// the result under the current block id. All of this runs on module-wide state (directory, file
// name, block, lexer) without a lock, so it belongs on one thread. Types must be registered before
// a list that names them is loaded.
constexpr size_t PATH_MAX_LEN = 1024;
constexpr size_t TYPE_NAME_MAX = 19;
constexpr int LOAD_SLOTS = 6;

struct ResourceEntry
{
	void *data;
	int blockID;
	uint32_t hashedID;
	int usage;
	std::string aID;
};

struct ResourceType
{
	std::string aType;
	uint32_t hash;
	RES_BUFFERLOAD bufferLoad;
	RES_FILELOAD fileLoad;
	RES_FREE release;
	std::list<ResourceEntry> entries; // most recently loaded first
};

struct LoadSlot
{
	char *buffer = nullptr;
	uint32_t size = 0;
	bool busy = false;
};

std::list<ResourceType> psResTypes; // most recently registered first
char aResDir[PATH_MAX_LEN] = {};
char aCurrResDir[PATH_MAX_LEN] = {};
char aCurrResFile[PATH_MAX_LEN] = {};
int resBlockID = 0;
RESLOAD_CALLBACK resLoadCallback = nullptr;
LoadSlot loadSlots[LOAD_SLOTS];
// Set only while res_parse runs; it points to a lexer on that function's stack.
const TextLexer *currentLexer = nullptr;

uint32_t hashBytes(const char *text, bool upperCase)
{
	uint32_t h = 0;
	for (const char *p = text; *p != '\0'; ++p)
	{
		char c = *p;
		if (upperCase && c >= 'a' && c <= 'z')
		{
			c = static_cast<char>(c - 'a' + 'A');
		}
		// The byte is sign-extended whatever the platform's char is, so text above 0x7F hashes the
		// same everywhere. "ab" gives 0x672, and the single byte 0xE9 gives 0x0FFFFF19 after the
		// fold below.
		h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
		// The top four bits are folded back in and cleared, which keeps every result within 28
		// bits.
		const uint32_t g = h & 0xF0000000u;
		if (g != 0)
		{
			h = (h ^ (g >> 24)) & 0x0FFFFFFFu;
		}
	}
	return h;
}

ResourceType *findType(uint32_t hash)
{
	// Types are registered at the front, so a later registration of the same name hides the
	// earlier one.
	for (ResourceType &type : psResTypes)
	{
		if (type.hash == hash)
		{
			return &type;
		}
	}
	return nullptr;
}

void releaseEntries(ResourceType &type, bool allBlocks, int blockID, const char *caller)
{
	for (auto it = type.entries.begin(); it != type.entries.end();)
	{
		if (!allBlocks && it->blockID != blockID)
		{
			++it;
			continue;
		}
		if (it->usage == 0 && debugPartEnabled[LOG_NEVER])
		{
			debug(LOG_NEVER, "%s: %s resource: %s(%04x) not used", caller, type.aType.c_str(), it->aID.c_str(),
			      it->hashedID);
		}
		if (type.release != nullptr)
		{
			// Release comes before the erase, because the entry holds the module's only pointer to
			// the data.
			type.release(it->data);
		}
		it = type.entries.erase(it);
	}
}

void registerType(const char *name, RES_BUFFERLOAD bufferLoad, RES_FILELOAD fileLoad, RES_FREE release)
{
	ResourceType type;
	type.aType = std::string(name).substr(0, TYPE_NAME_MAX);
	type.hash = resNameHash(type.aType.c_str());
	type.bufferLoad = bufferLoad;
	type.fileLoad = fileLoad;
	type.release = release;
	psResTypes.push_front(std::move(type));
}

void res_error(const char *message)
{
	const std::string text = currentLexer ? currentLexer->tokenText() : std::string();
	debug(LOG_ERROR, "RES file parse error:\n%s at line %d\nText: '%s'\n", message,
	      currentLexer ? currentLexer->line() : 0, text.c_str());
}

void setCurrentDirectory(const std::string &directory)
{
	debug(LOG_NEVER, "directory: %s", directory.c_str());
	if (directory.size() >= 2 && directory[0] == '/' && directory[1] == ':')
	{
		snprintf(aCurrResDir, sizeof(aCurrResDir), "%s", directory.c_str());
	}
	else
	{
		// Joined without a separator, so the base directory has to bring its own trailing '/':
		// "data/" and "sub" give "data/sub", and the slash added below makes it "data/sub/", ready
		// for file names.
		snprintf(aCurrResDir, sizeof(aCurrResDir), "%s%s", aResDir, directory.c_str());
	}
	// An empty name selects the base directory itself, which gets no further slash.
	if (directory.empty())
	{
		return;
	}
	PHYSFS_Stat st;
	const bool isFolder = PHYSFS_stat(aCurrResDir, &st) != 0 && st.filetype == PHYSFS_FILETYPE_DIRECTORY;
	ASSERT(isFolder, "%s is not a directory!", aCurrResDir);
	const size_t used = strlen(aCurrResDir);
	if (used < PATH_MAX_LEN - 1)
	{
		aCurrResDir[used] = '/';
		aCurrResDir[used + 1] = '\0';
	}
	debug(LOG_NEVER, "Current resource directory: %s", aCurrResDir);
}
} // namespace

uint32_t resNameHash(const char *text)
{
	return hashBytes(text, false);
}

uint32_t resNameHashNoCase(const char *text)
{
	return hashBytes(text, true);
}

bool resInitialise()
{
	if (!psResTypes.empty())
	{
		ASSERT(false, "resInitialise: resource module hasn't been shut down??");
		psResTypes.clear();
	}
	resBlockID = 0;
	resLoadCallback = nullptr;
	for (LoadSlot &slot : loadSlots)
	{
		slot = LoadSlot{};
	}
	return true;
}

void resShutDown()
{
	if (!psResTypes.empty())
	{
		debug(LOG_VX, "resShutDown: warning resources still allocated");
		// Data goes before the types, since they hold the release functions it needs.
		resReleaseAllData();
	}
	psResTypes.clear();
}

void resSetProgressCallback(RESLOAD_CALLBACK callback)
{
	resLoadCallback = callback;
}

void resDoLoadCallback()
{
	if (resLoadCallback != nullptr)
	{
		resLoadCallback();
	}
}

void resSetBaseDirectory(const char *directory)
{
	snprintf(aResDir, sizeof(aResDir), "%s", directory ? directory : "");
	snprintf(aCurrResDir, sizeof(aCurrResDir), "%s", aResDir);
}

bool resRegisterBufferType(const char *type, RES_BUFFERLOAD load, RES_FREE release)
{
	registerType(type, load, nullptr, release);
	return true;
}

bool resRegisterFileType(const char *type, RES_FILELOAD load, RES_FREE release)
{
	registerType(type, nullptr, load, release);
	return true;
}

bool resLoad(const char *listFile, int blockID)
{
	// Every list starts from the base directory, whatever the previous one left selected.
	snprintf(aCurrResDir, sizeof(aCurrResDir), "%s", aResDir);
	resBlockID = blockID;
	const char *realDir = PHYSFS_getRealDir(listFile);
	debug(LOG_VX, "resLoad: loading [directory: %s] %s", realDir ? realDir : "", listFile);

	LexerInput input{};
	input.type = LEXINPUT_PHYSFS;
	input.input.physfsfile = openLoadFile(listFile, true);
	if (input.input.physfsfile == nullptr)
	{
		debug(LOG_FATAL, "Could not open file %s", listFile);
		return false;
	}
	const int result = res_parse(input);
	if (result != 0)
	{
		debug(LOG_FATAL, "Failed to parse %s", listFile);
	}
	// The stream is closed after a failed parse too. Files loaded before the failure stay, tagged
	// with their block id, until that block is released.
	input.input.physfsfile->destroy(input.input.physfsfile);
	return result == 0;
}

int res_parse(LexerInput &input)
{
	TextLexer lexer(input, true, res_error);
	// A loader may itself parse a list, so the outer lexer is put back on every return; otherwise
	// the pointer would outlive the local lexer.
	const TextLexer *previousLexer = currentLexer;
	currentLexer = &lexer;
	auto syntaxError = [&]()
	{
		// Reported before the restore, since res_error reads the lexer that failed.
		res_error(dgettext("bison-runtime", "syntax error"));
		currentLexer = previousLexer;
		return 1;
	};

	int statements = 0;
	for (LexToken token = lexer.next();; token = lexer.next())
	{
		if (token.kind == LexToken::End)
		{
			// A list without a single statement counts as a syntax error.
			if (statements == 0)
			{
				return syntaxError();
			}
			break;
		}
		if (token.kind == LexToken::Word && token.text == "directory")
		{
			const LexToken dir = lexer.next();
			if (dir.kind != LexToken::QuotedText)
			{
				return syntaxError();
			}
			setCurrentDirectory(dir.text);
		}
		else if (token.kind == LexToken::Word && token.text == "file")
		{
			const LexToken type = lexer.next();
			if (type.kind != LexToken::Word || type.text == "directory" || type.text == "file")
			{
				return syntaxError();
			}
			const LexToken name = lexer.next();
			if (name.kind != LexToken::QuotedText)
			{
				return syntaxError();
			}
			debug(LOG_NEVER, "file: %s %s", type.text.c_str(), name.text.c_str());
			if (!resLoadFile(type.text.c_str(), name.text.c_str()))
			{
				currentLexer = previousLexer;
				return 1;
			}
		}
		else
		{
			return syntaxError();
		}
		++statements;
	}
	currentLexer = previousLexer;
	return 0;
}

bool resLoadFile(const char *typeName, const char *file)
{
	ResourceType *type = findType(resNameHash(typeName));
	if (type == nullptr)
	{
		debug(LOG_VX, "resLoadFile: Unknown type: %s", typeName);
		return false;
	}
	ASSERT(type->aType == typeName, "Hash collision \"%s\" vs \"%s\"", type->aType.c_str(), typeName);

	const uint32_t hashedID = resNameHashNoCase(file);
	for (const ResourceEntry &entry : type->entries)
	{
		if (entry.hashedID == hashedID)
		{
			ASSERT(strcasecmp(entry.aID.c_str(), file) == 0, "Hash collision \"%s\" vs \"%s\"", entry.aID.c_str(),
			       file);
			debug(LOG_VX, "Duplicate file name: %s (hash %x) for type %s", file, hashedID, type->aType.c_str());
			// A repeated name is a success without a second load: the first entry keeps its data
			// and its block id, and so goes when that first block is released.
			return true;
		}
	}

	if (strlen(aCurrResDir) + strlen(file) >= PATH_MAX_LEN - 1)
	{
		debug(LOG_ERROR, "resLoadFile: Filename too long!! %s%s", aCurrResDir, file);
		return false;
	}
	std::string fullName = std::string(aCurrResDir) + file;

	const char *language = getLanguageCode();
	if (language[0] != '\0' && fullName.size() + strlen(language) < PATH_MAX_LEN - 1)
	{
		// With language "de", "data/sub/a.txt" is looked for as "locale/de/data/sub/a.txt"; the
		// plain file serves when there is none.
		const std::string translated = std::string("locale/") + language + "/" + fullName;
		if (PHYSFS_exists(translated.c_str()))
		{
			fullName = translated;
			debug(LOG_VX, "Found translated file: %s", fullName.c_str());
		}
	}

	snprintf(aCurrResFile, sizeof(aCurrResFile), "%s", file);
	const std::string storedName = aCurrResFile; // a nested load may overwrite the module's copy

	void *result = nullptr;
	bool loaded = true;
	if (type->bufferLoad != nullptr)
	{
		LoadSlot *slot = nullptr;
		// A slot stays busy while its loader runs, so a loader that loads further files gets
		// another one. With all six in use, a seventh nested buffer load fails.
		for (LoadSlot &candidate : loadSlots)
		{
			if (!candidate.busy)
			{
				slot = &candidate;
				break;
			}
		}
		if (slot == nullptr || !loadFile(fullName.c_str(), &slot->buffer, &slot->size, true))
		{
			debug(LOG_ERROR, "resLoadFile: Unable to retrieve resource - %s", fullName.c_str());
			return false;
		}
		slot->busy = true;
		loaded = type->bufferLoad(slot->buffer, slot->size, &result);
		// The buffer goes as soon as the loader returns, so a loader must copy what it wants to
		// keep.
		free(slot->buffer);
		*slot = LoadSlot{};
	}
	else if (type->fileLoad != nullptr)
	{
		loaded = type->fileLoad(fullName.c_str(), &result);
	}

	if (!loaded)
	{
		ASSERT(false, "The load function for resource type \"%s\" failed for file \"%s\"", type->aType.c_str(), file);
		if (type->release != nullptr)
		{
			// A loader may have stored something before failing. The release function gets the
			// result as it stands, null included.
			type->release(result);
		}
		return false;
	}

	resDoLoadCallback();
	// A loader may succeed without producing data; then nothing is stored, and a look-up will not
	// find the file.
	if (result != nullptr)
	{
		try
		{
			type->entries.push_front(
			    ResourceEntry{result, resBlockID, resNameHashNoCase(storedName.c_str()), 0, storedName});
		}
		catch (const std::bad_alloc &)
		{
			debug(LOG_ERROR, "resDataInit: Out of memory");
			if (type->release != nullptr)
			{
				// No list owns the data yet, so it has to be released here.
				type->release(result);
			}
			return false;
		}
	}
	return true;
}

void *resGetDataFromHash(const char *typeName, uint32_t hashedID)
{
	ResourceType *type = findType(resNameHash(typeName));
	ASSERT_OR_RETURN(nullptr, type != nullptr, "resGetDataFromHash: Unknown type: %s", typeName);
	for (ResourceEntry &entry : type->entries)
	{
		if (entry.hashedID == hashedID)
		{
			// The count only feeds the "not used" message at release; it does not keep the data
			// alive. The module still owns what the returned pointer refers to.
			++entry.usage;
			return entry.data;
		}
	}
	ASSERT(false, "resGetDataFromHash: Unknown ID: %0x Type: %s", hashedID, typeName);
	return nullptr;
}

void *resGetData(const char *typeName, const char *file)
{
	void *data = resGetDataFromHash(typeName, resNameHashNoCase(file));
	ASSERT(data != nullptr, "resGetData: Unable to find data for %s type %s", file, typeName);
	return data;
}

void resReleaseAllData()
{
	for (ResourceType &type : psResTypes)
	{
		// The types stay registered, so lists can be loaded again afterwards.
		releaseEntries(type, true, 0, "resReleaseAllData");
	}
}

void resReleaseBlockData(int blockID)
{
	for (ResourceType &type : psResTypes)
	{
		releaseEntries(type, false, blockID, "resReleaseBlockData");
	}
}

const char *resCurrentFileName()
{
	return aCurrResFile;
}

void resLowerCaseInPlace(char *text)
{
	// Only A to Z change, so the bytes of UTF-8 sequences are left alone; a null text ends the
	// loop at once.
	for (char *p = text; p && *p; ++p)
	{
		if (*p >= 'A' && *p <= 'Z')
		{
			*p = static_cast<char>(*p - 'A' + 'a');
		}
	}
}
