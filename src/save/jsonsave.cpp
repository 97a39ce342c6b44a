// Writing and reading the JSON documents of a save.
#include "src/save/jsonsave.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/jsonfile.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
// Never reset. A failure is counted once: writeFileReplacing counts a failed write() itself but
// leaves a failed rename to replaceWithTemporary, and saveJSONToFile counts only a failed dump.
// The folder functions do not touch it.
uint32_t failedWrites = 0;
}

uint32_t failedSaveFileWrites()
{
	return failedWrites;
}

bool replaceWithTemporary(const char *path)
{
	const std::string temporary = std::string(path) + ".part";
	if (!renameInWriteDir(temporary.c_str(), path))
	{
		debug(LOG_ERROR, "Could not replace %s", path);
		PHYSFS_delete(temporary.c_str());
		++failedWrites;
		return false;
	}
	return true;
}

void removeWriteDirTree(const char *path)
{
	const char *writeDir = PHYSFS_getWriteDir();
	std::error_code error;
	// An empty path would name the write directory itself, and remove_all would then delete
	// everything in it.
	if (writeDir != nullptr && path != nullptr && *path != '\0')
	{
		// A missing path is not an error for remove_all, so callers need not check first.
		std::filesystem::remove_all(std::filesystem::path(writeDir) / path, error);
	}
	if (error)
	{
		debug(LOG_ERROR, "Could not remove %s: %s", path, error.message().c_str());
	}
}

namespace
{
// Copies every file and folder below source into target, which exists. A link or a special file (a pipe, a device)
// is refused rather than skipped or followed: skipping it would lose it when the copy replaces the folder, and
// following a link would copy what lies outside the folder (or loop).
bool copyTree(const std::filesystem::path &source, const std::filesystem::path &target)
{
	std::error_code error;
	// When the folder cannot be opened, the iterator is at its end at once, so the loop is skipped
	// and the error is reported after it.
	for (const auto &entry : std::filesystem::directory_iterator(source, error))
	{
		std::error_code entryError;
		const std::filesystem::path to = target / entry.path().filename();
		// symlink_status looks at the entry itself: a link to a folder is neither a folder nor a
		// regular file here, and reaches the refusal below.
		const std::filesystem::file_status status = entry.symlink_status(entryError);
		if (!entryError && std::filesystem::is_directory(status))
		{
			std::filesystem::create_directory(to, entryError);
			if (!entryError && !copyTree(entry.path(), to))
			{
				return false;
			}
		}
		else if (!entryError && std::filesystem::is_regular_file(status))
		{
			std::filesystem::copy_file(entry.path(), to, std::filesystem::copy_options::overwrite_existing,
			                           entryError);
		}
		else if (!entryError)
		{
			debug(LOG_ERROR, "Could not carry over %s: it is a link or a special file", entry.path().string().c_str());
			return false;
		}
		if (entryError)
		{
			debug(LOG_ERROR, "Could not copy %s: %s", entry.path().string().c_str(), entryError.message().c_str());
			return false;
		}
	}
	if (error)
	{
		debug(LOG_ERROR, "Could not read %s: %s", source.string().c_str(), error.message().c_str());
		return false;
	}
	return true;
}
} // namespace

bool copyFolderContents(const char *from, const char *to)
{
	const char *writeDir = PHYSFS_getWriteDir();
	if (writeDir == nullptr || from == nullptr || to == nullptr)
	{
		return false;
	}
	const std::filesystem::path source = std::filesystem::path(writeDir) / from;
	std::error_code error;
	// A missing source has the status not_found, which is no folder, so there is nothing to copy
	// and the call succeeds.
	if (!std::filesystem::is_directory(std::filesystem::symlink_status(source, error)))
	{
		return true;
	}
	return copyTree(source, std::filesystem::path(writeDir) / to);
}

std::string saveWorkFolder(const std::string &folder, const char *purpose)
{
	const size_t slash = folder.rfind('/');
	// With no slash the whole string is the short name: "X" and "old" give ".X.old".
	const size_t start = slash == std::string::npos ? 0 : slash + 1;
	return folder.substr(0, start) + "." + folder.substr(start) + "." + purpose;
}

bool isSaveWorkName(const char *entry)
{
	return entry != nullptr && entry[0] == '.';
}

bool isSafeSaveName(const std::string &name)
{
	// Backslash and colon are refused on every platform, as Windows takes them for a path
	// separator and a drive mark.
	if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
	{
		return false;
	}
	size_t start = 0;
	// Compares whole components, so "a/../b" fails at its second one (start 2, end 4), while
	// "..x/b" passes.
	while (start <= name.size())
	{
		const size_t end = std::min(name.find('/', start), name.size());
		if (name.compare(start, end - start, "..") == 0)
		{
			return false;
		}
		start = end + 1;
	}
	// The short name may not be a work name of another save.
	const size_t slash = name.rfind('/');
	return !isSaveWorkName(name.c_str() + (slash == std::string::npos ? 0 : slash + 1));
}

bool replaceFolderWithTemporary(const char *folder, const char *temporary)
{
	// A kill between the two renames leaves the old save under its work name, which recoverInterruptedSaves puts
	// back.
	const char *writeDir = PHYSFS_getWriteDir();
	const std::string old = saveWorkFolder(folder, "old");
	removeWriteDirTree(old.c_str());
	std::error_code error;
	// On the first save under a name there is nothing to move aside, nor to put back if the second
	// rename fails.
	const bool hadOld = writeDir != nullptr && std::filesystem::exists(std::filesystem::path(writeDir) / folder, error);
	if (hadOld && !renameInWriteDir(folder, old.c_str()))
	{
		debug(LOG_ERROR, "Could not replace %s", folder);
		return false;
	}
	if (!renameInWriteDir(temporary, folder))
	{
		if (hadOld)
		{
			renameInWriteDir(old.c_str(), folder);
		}
		debug(LOG_ERROR, "Could not replace %s", folder);
		return false;
	}
	removeWriteDirTree(old.c_str());
	return true;
}

void recoverInterruptedSaves(const char *folder)
{
	const char *writeDir = PHYSFS_getWriteDir();
	if (writeDir == nullptr || folder == nullptr)
	{
		return;
	}
	const std::filesystem::path base = std::filesystem::path(writeDir) / folder;
	std::error_code error;
	// The names are collected first, because renaming and removing entries while iterating over
	// the same folder may disturb the listing.
	std::vector<std::string> workNames;
	for (const auto &entry : std::filesystem::directory_iterator(base, error))
	{
		const std::string name = entry.path().filename().string();
		if (isSaveWorkName(name.c_str()) && entry.is_directory(error))
		{
			workNames.push_back(name);
		}
	}
	const std::string prefix = std::string(folder).empty() ? std::string() : std::string(folder) + "/";
	for (const std::string &name : workNames)
	{
		const auto endsWith = [&](const char *suffix) {
			// Needs at least one character between the leading dot and the suffix: ".X.old" has 6
			// characters against 4 + 1, but "..old" has 5 and is left alone.
			return name.size() > strlen(suffix) + 1 &&
			       name.compare(name.size() - strlen(suffix), strlen(suffix), suffix) == 0;
		};
		const std::string work = prefix + name;
		if (endsWith(".old"))
		{
			// Drops the leading dot and the four characters of ".old", five in all: ".X.old" gives
			// "X".
			const std::string save = prefix + name.substr(1, name.size() - 5);
			// If the save exists, a save already stands under that name and the work folder is
			// only a leftover, removed below.
			if (!std::filesystem::exists(std::filesystem::path(writeDir) / save, error))
			{
				if (renameInWriteDir(work.c_str(), save.c_str()))
				{
					debug(LOG_INFO, "Restored the save %s that an interrupted save had moved aside", save.c_str());
				}
				// Also reached when the rename failed: the folder moved aside still holds the old
				// save and must not be removed.
				continue;
			}
		}
		else if (!endsWith(".part"))
		{
			continue; // a hidden folder of the player's own
		}
		debug(LOG_SAVE, "Removing %s, left by an interrupted save", work.c_str());
		removeWriteDirTree(work.c_str());
	}
}

bool writeFileReplacing(const char *path, const std::function<bool(const char *temporary)> &write)
{
	// A crash or a full disk while writing leaves the old file in place, never a half-written one.
	const std::string temporary = std::string(path) + ".part";
	if (!write(temporary.c_str()))
	{
		PHYSFS_delete(temporary.c_str());
		++failedWrites;
		return false;
	}
	return replaceWithTemporary(path);
}

// The size is checked before the cast: a length of 4294967297 would otherwise become 1, and a cut
// file would count as a success.
bool saveFileReplacing(const char *path, const char *data, size_t size)
{
	// saveFile itself writes aside and renames.
	if (size > UINT32_MAX || !saveFile(path, data, uint32_t(size)))
	{
		++failedWrites;
		return false;
	}
	return true;
}

bool saveJSONToFile(const nlohmann::json &document, const char *path)
{
	std::string text;
	try
	{
		// The whole text is made in memory first, so a document that cannot be written, such as
		// one with a string that is not valid UTF-8 (strict throws on it), never touches the old
		// file.
		text = document.dump(4, ' ', false, nlohmann::json::error_handler_t::strict);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failed to save JSON to %s with error: %s", path, e.what());
		ASSERT(false, "Failed to save JSON to %s with error: %s", path, e.what());
		++failedWrites;
		return false;
	}
	debug(LOG_SAVE, "%s %s", "Saving", path);
	return saveFileReplacing(path, text.data(), text.size());
}

std::optional<nlohmann::json> parseObjectFile(const char *path, const char *kind)
{
	// Missing and broken files both return nothing; only the log tells them apart, as a plain note
	// here and an error below.
	if (!PHYSFS_exists(path))
	{
		debug(LOG_SAVE, "No %s found -- use fallback method", path);
		return std::nullopt;
	}
	auto document = parseJsonFile(path);
	if (!document || !document->is_object())
	{
		debug(LOG_ERROR, "%s is not a %s document", path, kind);
		return std::nullopt;
	}
	return document;
}

std::optional<nlohmann::json> parseJsonFile(const char *path)
{
	debug(LOG_SAVEGAME, "starting deserialize %s", path);
	std::vector<char> data;
	if (!PHYSFS_exists(path) || !loadFileToBufferVector(path, data, false, false))
	{
		debug(LOG_SAVE, "No %s found, sad", path);
		return std::nullopt;
	}
	try
	{
		// A parse error arrives as an exception and becomes an empty result below, so callers have
		// one kind of failure to check.
		return vxParseJsonDocument(data.data(), data.data() + data.size());
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "JSON document from %s is invalid: %s", path, e.what());
		ASSERT(false, "JSON document from %s is invalid: %s", path, e.what());
		return std::nullopt;
	}
}
