// The level list and its look-ups by name and file hash.
#include "levels.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <algorithm>
#include <cstring>

// Holds the list of level records, answers look-ups by name and file hash, and keeps the state of
// the loaded level. The list owns its records through raw pointers: appending hands a record over,
// and removing or freeing deletes it. File hashes are computed on first use and cached in the
// record, so a look-up with a hash may read files. When several records match, the earliest in the
// list wins, so one inserted at the front takes precedence.
LEVEL_DATASET *psCurrLevel = nullptr;
LEVEL_DATASET *psBaseData = nullptr;

namespace
{
std::vector<LEVEL_DATASET *> levelList;
// Names longer than 31 characters are cut by the snprintf in levSetCurrentLevelName.
char currentLevelName[32] = "main";
GAME_TYPE currentGameType = GTYPE_NEW_GAME;
} // namespace

LEVEL_DATASET::~LEVEL_DATASET()
{
	free(realFileName);
}

void LEVEL_DATASET::setRealFileName(const char *fileName)
{
	free(realFileName);
	realFileName = fileName ? strdup(fileName) : nullptr;
}

// players and game become 0 here, not the 1 and -1 of a newly constructed record. psBaseData is
// the member, which hides the global of the same name.
void LEVEL_DATASET::reset()
{
	type = LDS_COMPLETE;
	players = 0;
	game = 0;
	name.clear();
	dataDir = SEARCH_PATH_CLEAN;
	for (auto &file : apDataFiles)
	{
		file.clear();
	}
	psBaseData = nullptr;
	psCamChange = nullptr;
	setRealFileName(nullptr);
	realFileHash.setZero();
}

std::vector<LEVEL_DATASET *> &levGetDataSetList()
{
	return levelList;
}

void levAppendDataSet(LEVEL_DATASET *dataset, bool addToFront)
{
	if (addToFront)
	{
		levelList.insert(levelList.begin(), dataset);
	}
	else
	{
		levelList.push_back(dataset);
	}
}

// An all-zero hash counts as no hash, so the name alone decides. The name is compared first, which
// means only records of that name get hashed; it must not be null.
LEVEL_DATASET *levFindDataSet(const char *name, const Sha256 *hash)
{
	if (hash && hash->isZero())
	{
		hash = nullptr;
	}
	for (LEVEL_DATASET *level : levelList)
	{
		if (!level->name.empty() && level->name == name && (!hash || levGetFileHash(level) == *hash))
		{
			return level;
		}
	}
	return nullptr;
}

Sha256 levGetFileHash(LEVEL_DATASET *level)
{
	// Zero stands for "not computed yet". A record without a realFileName keeps it.
	if (level->realFileName && level->realFileHash.isZero())
	{
		level->realFileHash = sha256OfFile(level->realFileName);
		debug(LOG_VX, "Hash of file \"%s\" is %s.", level->realFileName, level->realFileHash.toString().c_str());
	}
	return level->realFileHash;
}

Sha256 levGetMapNameHash(const char *name)
{
	LEVEL_DATASET *level = levFindDataSet(name, nullptr);
	if (!level)
	{
		debug(LOG_WARNING, "Couldn't find map \"%s\" to hash.", name);
		Sha256 zero;
		zero.setZero();
		return zero;
	}
	return levGetFileHash(level);
}

bool levSetFileHashByRealFileName(const char *realFileName, const Sha256 &hash)
{
	bool set = false;
	for (LEVEL_DATASET *level : levelList)
	{
		if (level->realFileName && strcmp(level->realFileName, realFileName) == 0)
		{
			ASSERT(level->realFileHash.isZero(), "Level already has a hash??");
			level->realFileHash = hash;
			set = true;
		}
	}
	return set;
}

// Returns whether at least one record was removed. A match that is still psCurrLevel stays listed.
bool levRemoveDataSetByRealFileName(const char *realFileNameArg, const Sha256 *hash)
{
	// The caller may pass a record's own name, which removing that record frees.
	const std::string nameCopy = realFileNameArg;
	const char *realFileName = nameCopy.c_str();
	if (hash && hash->isZero())
	{
		hash = nullptr;
	}
	bool removed = false;
	for (auto it = levelList.begin(); it != levelList.end();)
	{
		LEVEL_DATASET *level = *it;
		if (!level->realFileName || strcmp(level->realFileName, realFileName) != 0 ||
		    (hash && levGetFileHash(level) != *hash))
		{
			++it;
			continue;
		}
		if (level == psCurrLevel)
		{
			ASSERT(false, "Trying to remove what is still the current level");
			++it;
			continue;
		}
		// erase returns the following position, so the loop must not advance again; the record
		// itself lives until the delete below.
		it = levelList.erase(it);
		// Keep no dangling links to the removed record.
		for (LEVEL_DATASET *other : levelList)
		{
			if (other->psCamChange == level)
			{
				other->psCamChange = nullptr;
			}
		}
		level->reset();
		delete level;
		removed = true;
	}
	return removed;
}

void levFreeAllDataSets()
{
	for (LEVEL_DATASET *level : levelList)
	{
		level->reset();
		delete level;
	}
	levelList.clear();
	psCurrLevel = nullptr;
	psBaseData = nullptr;
}

// Only forgets the pointers and deletes nothing, unlike levFreeAllDataSets.
void levResetDataSetList()
{
	levelList.clear();
	psCurrLevel = nullptr;
	psBaseData = nullptr;
}

const char *levGetCurrentLevelName()
{
	return currentLevelName;
}

void levSetCurrentLevelName(const std::string &name)
{
	snprintf(currentLevelName, sizeof(currentLevelName), "%s", name.c_str());
}

GAME_TYPE currentLevelGameType()
{
	return currentGameType;
}

void levSetCurrentGameType(GAME_TYPE type)
{
	currentGameType = type;
}

// One shared record, built on the first call; what one caller stores in it, the next one sees.
LEVEL_DATASET &levSingleResourceListRecord()
{
	static LEVEL_DATASET record;
	return record;
}
