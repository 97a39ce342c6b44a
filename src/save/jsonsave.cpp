// Writing and reading the JSON documents of a save.
#include "src/save/jsonsave.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
uint32_t failedWrites = 0;
}

uint32_t failedSaveFileWrites()
{
	return failedWrites;
}

bool replaceWithTemporary(const char *path)
{
	const std::string temporary = std::string(path) + ".part";
	const char *writeDir = PHYSFS_getWriteDir();
	std::error_code error;
	if (writeDir != nullptr)
	{
		std::filesystem::rename(std::filesystem::path(writeDir) / temporary, std::filesystem::path(writeDir) / path,
		                        error);
	}
	if (writeDir == nullptr || error)
	{
		debug(LOG_ERROR, "Could not replace %s: %s", path, writeDir ? error.message().c_str() : "no write directory");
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
	if (writeDir != nullptr && path != nullptr && *path != '\0')
	{
		std::filesystem::remove_all(std::filesystem::path(writeDir) / path, error);
	}
	if (error)
	{
		debug(LOG_ERROR, "Could not remove %s: %s", path, error.message().c_str());
	}
}

std::string saveWorkFolder(const std::string &folder, const char *purpose)
{
	const size_t slash = folder.rfind('/');
	const size_t start = slash == std::string::npos ? 0 : slash + 1;
	return folder.substr(0, start) + "." + folder.substr(start) + "." + purpose;
}

bool isSaveWorkName(const char *entry)
{
	return entry != nullptr && entry[0] == '.';
}

bool replaceFolderWithTemporary(const char *folder, const char *temporary)
{
	const char *writeDir = PHYSFS_getWriteDir();
	if (writeDir == nullptr)
	{
		debug(LOG_ERROR, "Could not replace %s: %s", folder, "no write directory");
		return false;
	}
	const std::filesystem::path target = std::filesystem::path(writeDir) / folder;
	const std::filesystem::path incoming = std::filesystem::path(writeDir) / temporary;
	const std::filesystem::path old = std::filesystem::path(writeDir) / saveWorkFolder(folder, "old");
	std::error_code error;
	std::filesystem::remove_all(old, error);
	const bool hadOld = std::filesystem::exists(target, error);
	if (hadOld)
	{
		std::filesystem::rename(target, old, error);
	}
	if (!error)
	{
		std::filesystem::rename(incoming, target, error);
		if (error && hadOld)
		{
			std::error_code undo;
			std::filesystem::rename(old, target, undo);
		}
	}
	if (error)
	{
		debug(LOG_ERROR, "Could not replace %s: %s", folder, error.message().c_str());
		return false;
	}
	std::filesystem::remove_all(old, error);
	return true;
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

bool saveFileReplacing(const char *path, const char *data, size_t size)
{
	return writeFileReplacing(path, [&](const char *temporary)
	                          { return size <= UINT32_MAX && saveFile(temporary, data, uint32_t(size)); });
}

bool saveJSONToFile(const nlohmann::json &document, const char *path)
{
	std::string text;
	try
	{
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
		return nlohmann::json::parse(data.begin(), data.end(), nullptr, true, false);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "JSON document from %s is invalid: %s", path, e.what());
		ASSERT(false, "JSON document from %s is invalid: %s", path, e.what());
		return std::nullopt;
	}
}
