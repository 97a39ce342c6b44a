// The JSON documents of a save and other small state files: written whole, read strictly.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Writes the bytes under a temporary name in the write directory, then renames it over the path, so a failed
// write never leaves a half-written file in place of a good one; false on failure, the old file kept.
bool saveFileReplacing(const char *path, const char *data, size_t size);
// How many writes through the functions here have failed so far; a caller that ignores a writer's result (the
// save sequence) compares it before and after.
uint32_t failedSaveFileWrites();
// Renames "<path>.part", written by some other writer, over the path; false (the temporary removed) on failure.
bool replaceWithTemporary(const char *path);
// Lets write() write the file under its temporary name, then renames it over the path; false on failure, the old
// file kept and the temporary removed.
bool writeFileReplacing(const char *path, const std::function<bool(const char *temporary)> &write);

// The work name beside a save folder ("savegames/skirmish/.X.part" for "savegames/skirmish/X"): it starts with a
// dot, which no save name the game makes can, so a save's work never touches another save.
std::string saveWorkFolder(const std::string &folder, const char *purpose);
// Whether a folder entry is such a work name (or hidden) and not a save to list.
bool isSaveWorkName(const char *entry);

// Whether a save name stays inside the write directory and is not a work name.
bool isSafeSaveName(const std::string &name);
// Puts the folder written under a temporary name (both relative to the write directory) in place of the folder,
// which is removed only once the new one is there; false on failure, the old folder kept.
bool replaceFolderWithTemporary(const char *folder, const char *temporary);
// Tidies what saves killed part-way left in a folder of the write directory: a save moved aside for a new one that
// never took its place goes back under its name, and the other work folders of saves are removed.
void recoverInterruptedSaves(const char *folder);
// Copies the files and sub-folders of a folder of the write directory into another one (both relative to it);
// nothing happens when the first is not there. False, with its message, when something could not be copied or is a
// link or a special file.
bool copyFolderContents(const char *from, const char *to);
// Removes a file or folder of the write directory with all it holds; nothing happens when it is not there.
void removeWriteDirTree(const char *path);

// Writes the document indented by 4 spaces, replacing the file in the write directory; false on failure.
bool saveJSONToFile(const nlohmann::json &document, const char *path);
// The JSON value of the file, or nothing when it is missing or does not parse.
std::optional<nlohmann::json> parseJsonFile(const char *path);
// The object document of a save's object file ("unit", "structure", ...); nothing when the file is missing
// (the caller falls back to older files) or when it is broken or not an object (logged as an error: a broken
// file must never load as a map without those objects).
std::optional<nlohmann::json> parseObjectFile(const char *path, const char *kind);
