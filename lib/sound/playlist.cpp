// Albums, the full track list, the per-track music-mode flags with their preferences file, and the choice of the
// next track among those enabled for the current music mode.
#include "lib/sound/playlist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <physfs.h>

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

namespace
{
using TrackPtr = std::shared_ptr<const VX_TRACK>;

struct TrackSettingsEntry
{
	VX_TRACK_SETTINGS defaults;
	VX_TRACK_SETTINGS current;
};

std::vector<std::shared_ptr<VX_ALBUM>> albumList;
std::vector<TrackPtr> fullTrackList;
std::unordered_map<TrackPtr, TrackSettingsEntry> trackSettings;
std::function<bool(const TrackPtr &)> trackFilter;
std::optional<size_t> currentTrackIndex;
MusicGameMode currentMusicMode = MusicGameMode::MENUS;
std::unique_ptr<VX_Playlist_Preferences> preferences;

const char *const MUSIC_MODE_NAMES[NUM_MUSICGAMEMODES] = {"campaign", "challenge", "skirmish", "multiplayer"};

// Reads a stored "settings" value; throws with the conversion's message when it has the wrong shape.
VX_TRACK_SETTINGS settingsFromJson(const nlohmann::json &value)
{
	if (!value.is_object())
	{
		throw std::runtime_error(std::string("settings type must be an object, but is ") + value.type_name());
	}
	VX_TRACK_SETTINGS settings;
	const auto modes = value.find("music_modes");
	if (modes == value.end())
	{
		return settings;
	}
	if (!modes->is_array())
	{
		throw std::runtime_error(std::string("music_modes type must be an array, but is ") + modes->type_name());
	}
	for (size_t i = 0; i < NUM_MUSICGAMEMODES && i < modes->size(); ++i)
	{
		settings.music_modes[i] = (*modes)[i].get<bool>();
	}
	return settings;
}

nlohmann::json settingsToJson(const VX_TRACK_SETTINGS &settings)
{
	nlohmann::json modes = nlohmann::json::array();
	for (bool mode : settings.music_modes)
	{
		modes.push_back(mode);
	}
	return nlohmann::json{{"music_modes", modes}};
}

bool isEnabled(const TrackPtr &track)
{
	return trackFilter && trackFilter(track);
}

size_t successor(size_t i)
{
	return i + 1 < fullTrackList.size() ? i + 1 : 0;
}

// The first enabled index after s, not testing s itself.
std::optional<size_t> searchAfter(size_t s)
{
	for (size_t i = successor(s); i != s; i = successor(i))
	{
		if (isEnabled(fullTrackList[i]))
		{
			return i;
		}
	}
	return std::nullopt;
}

std::optional<size_t> searchFromTop()
{
	for (size_t i = 0; i < fullTrackList.size(); ++i)
	{
		if (isEnabled(fullTrackList[i]))
		{
			return i;
		}
	}
	return std::nullopt;
}

// The flags of a track: stored settings win over the album's defaults, which are stored when there are none.
void resolveTrackSettings(const TrackPtr &track, const VX_TRACK_SETTINGS &defaults)
{
	TrackSettingsEntry &entry = trackSettings[track];
	entry.defaults = defaults;
	std::optional<VX_TRACK_SETTINGS> stored;
	if (preferences)
	{
		stored = preferences->getValueForTrack(*track, "settings");
	}
	if (stored)
	{
		entry.current = *stored;
	}
	else
	{
		entry.current = defaults;
		if (preferences)
		{
			preferences->storeValueForTrack(*track, "settings", settingsToJson(defaults));
		}
	}
}

// Reads a string key of the album; false (logged) when it is missing or not a string.
bool readAlbumString(const nlohmann::json &json, const char *key, std::string &out, const std::string &albumFile)
{
	const auto it = json.is_object() ? json.find(key) : json.end();
	if (!json.is_object() || it == json.end())
	{
		debug(LOG_ERROR, "%s: Missing required `%s` key", albumFile.c_str(), key);
		return false;
	}
	try
	{
		out = it->get<std::string>();
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "%s: Failed to get `%s` key, error: %s", albumFile.c_str(), key, e.what());
		return false;
	}
	return true;
}

template <typename T>
bool readTrackKey(const nlohmann::json &json, const char *key, T &out, const std::string &albumFile)
{
	const auto it = json.find(key);
	if (it == json.end())
	{
		debug(LOG_ERROR, "%s: Missing required track key: `%s`", albumFile.c_str(), key);
		return false;
	}
	try
	{
		if constexpr (std::is_same_v<T, uint32_t>)
		{
			// 32-bit integers: a floating-point value is truncated and a boolean reads as 0 or 1.
			if (it->is_boolean())
			{
				out = it->get<bool>() ? 1 : 0;
			}
			else if (it->is_number_float())
			{
				out = static_cast<uint32_t>(static_cast<int64_t>(it->get<double>()));
			}
			else
			{
				out = it->get<uint32_t>();
			}
		}
		else
		{
			out = it->get<T>();
		}
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "%s: Failed to get track key `%s`, error: %s", albumFile.c_str(), key, e.what());
		return false;
	}
	return true;
}

std::shared_ptr<VX_ALBUM> PlayList_LoadAlbum(const nlohmann::json &json, const std::string &albumFolder,
                                              const std::string &albumFile)
{
	ASSERT(!json.is_null(), "JSON album from %s is null", albumFile.c_str());
	ASSERT(json.is_object(), "JSON album from %s is not an object", albumFile.c_str());
	auto album = std::make_shared<VX_ALBUM>();
	if (!readAlbumString(json, "title", album->title, albumFile) ||
	    !readAlbumString(json, "author", album->author, albumFile) ||
	    !readAlbumString(json, "date", album->date, albumFile) ||
	    !readAlbumString(json, "description", album->description, albumFile) ||
	    !readAlbumString(json, "album_cover_filename", album->album_cover_filename, albumFile))
	{
		return nullptr;
	}
	if (!album->album_cover_filename.empty())
	{
		album->album_cover_filename = albumFolder + "/" + album->album_cover_filename;
	}
	const auto tracks = json.find("tracks");
	if (tracks == json.end())
	{
		debug(LOG_ERROR, "Missing required `tracks` key");
		return nullptr;
	}
	if (!tracks->is_array())
	{
		debug(LOG_ERROR, "Required key `tracks` should be an array");
		return nullptr;
	}
	for (const nlohmann::json &item : *tracks)
	{
		if (!item.is_object())
		{
			debug(LOG_ERROR, "%s: Missing required track key: `filename`", albumFile.c_str());
			return nullptr;
		}
		auto track = std::make_shared<VX_TRACK>();
		std::string fileName;
		if (!readTrackKey(item, "filename", fileName, albumFile))
		{
			return nullptr;
		}
		if (fileName.empty())
		{
			debug(LOG_ERROR, "%s: Empty or invalid filename for track", albumFile.c_str());
			return nullptr;
		}
		track->filename = albumFolder + "/" + fileName;
		if (!readTrackKey(item, "title", track->title, albumFile) ||
		    !readTrackKey(item, "author", track->author, albumFile) ||
		    !readTrackKey(item, "base_volume", track->base_volume, albumFile) ||
		    !readTrackKey(item, "bpm", track->bpm, albumFile))
		{
			return nullptr;
		}
		track->album = album;
		const auto modes = item.find("default_music_modes");
		if (modes == item.end())
		{
			debug(LOG_ERROR, "%s: Missing required track key: `default_music_modes`", albumFile.c_str());
			return nullptr;
		}
		if (!modes->is_array())
		{
			debug(LOG_ERROR, "%s: Required track key `default_music_modes` should be an array", albumFile.c_str());
			return nullptr;
		}
		VX_TRACK_SETTINGS defaults;
		for (const nlohmann::json &mode : *modes)
		{
			if (!mode.is_string())
			{
				debug(LOG_ERROR, "%s: `default_music_modes` array item should be a string", albumFile.c_str());
				continue;
			}
			const std::string name = mode.get<std::string>();
			const auto known = std::find_if(std::begin(MUSIC_MODE_NAMES), std::end(MUSIC_MODE_NAMES),
			                                [&name](const char *m) { return name == m; });
			if (known == std::end(MUSIC_MODE_NAMES))
			{
				debug(LOG_WARNING, "%s: `default_music_modes` array item is unknown value: %s", albumFile.c_str(),
				      name.c_str());
				continue;
			}
			defaults.music_modes[size_t(known - std::begin(MUSIC_MODE_NAMES))] = true;
		}
		TrackPtr shared = track;
		resolveTrackSettings(shared, defaults);
		album->tracks.push_back(shared);
	}
	return album;
}

std::optional<nlohmann::json> parseJsonFile(const std::string &fileName, const char *invalidFormat,
                                            const char *unexpectedFormat, bool &unreadable, std::string &text)
{
	unreadable = false;
	char *data = nullptr;
	uint32_t size = 0;
	if (!loadFile(fileName.c_str(), &data, &size, false))
	{
		unreadable = true;
		return std::nullopt;
	}
	text.assign(data, size);
	free(data);
	try
	{
		return nlohmann::json::parse(text);
	}
	catch (const nlohmann::json::parse_error &e)
	{
		debug(LOG_ERROR, invalidFormat, fileName.c_str(), e.what());
	}
	catch (const std::exception &)
	{
		debug(LOG_FATAL, unexpectedFormat, fileName.c_str());
	}
	return std::nullopt;
}
} // namespace

VX_Playlist_Preferences::VX_Playlist_Preferences(const std::string &fileName) : mFileName(fileName)
{
	if (PHYSFS_exists(fileName.c_str()))
	{
		char *data = nullptr;
		uint32_t size = 0;
		if (loadFile(fileName.c_str(), &data, &size, false))
		{
			const std::string text(data, size);
			free(data);
			try
			{
				mRoot = std::make_unique<nlohmann::json>(nlohmann::json::parse(text));
				ASSERT(!mRoot->is_null(), "JSON document from %s is null", fileName.c_str());
				ASSERT(mRoot->is_object(), "JSON document from %s is not an object. Read: \n%s", fileName.c_str(),
				       text.c_str());
			}
			catch (const nlohmann::json::parse_error &e)
			{
				ASSERT(false, "JSON document from %s is invalid: %s", fileName.c_str(), e.what());
				mRoot.reset();
			}
			catch (const std::exception &)
			{
				debug(LOG_ERROR, "Unexpected exception parsing JSON %s", fileName.c_str());
				mRoot.reset();
			}
		}
		else
		{
			debug(LOG_ERROR, "Could not open \"%s\"", fileName.c_str());
			mRoot = std::make_unique<nlohmann::json>(nlohmann::json::object());
		}
	}
	else
	{
		mRoot = std::make_unique<nlohmann::json>(nlohmann::json::object());
	}
	// Whatever was read, the store ends up an object holding a "tracks" object.
	if (!mRoot || !mRoot->is_object())
	{
		mRoot = std::make_unique<nlohmann::json>(nlohmann::json::object());
	}
	const auto tracks = mRoot->find("tracks");
	if (tracks == mRoot->end() || !tracks->is_object())
	{
		(*mRoot)["tracks"] = nlohmann::json::object();
	}
}

VX_Playlist_Preferences::~VX_Playlist_Preferences() = default;

std::string VX_Playlist_Preferences::keyForTrack(const VX_TRACK &track)
{
	static const std::string prefix = "music/albums/";
	if (track.filename.compare(0, prefix.size(), prefix) == 0)
	{
		return track.filename.substr(prefix.size());
	}
	return track.filename;
}

void VX_Playlist_Preferences::storeValueForTrack(const VX_TRACK &track, const std::string &name,
                                                 const nlohmann::json &value)
{
	nlohmann::json &tracks = (*mRoot)["tracks"];
	if (!tracks.is_object())
	{
		tracks = nlohmann::json::object();
	}
	nlohmann::json &entry = tracks[keyForTrack(track)];
	if (!entry.is_object())
	{
		entry = nlohmann::json::object();
	}
	entry[name] = value;
}

std::optional<nlohmann::json> VX_Playlist_Preferences::getJSONValueForTrack(const VX_TRACK &track,
                                                                            const std::string &name) const
{
	const auto tracks = mRoot->find("tracks");
	if (tracks == mRoot->end() || !tracks->is_object())
	{
		return std::nullopt;
	}
	const auto entry = tracks->find(keyForTrack(track));
	if (entry == tracks->end() || !entry->is_object())
	{
		return std::nullopt;
	}
	const auto value = entry->find(name);
	if (value == entry->end())
	{
		return std::nullopt;
	}
	return *value;
}

std::optional<VX_TRACK_SETTINGS> VX_Playlist_Preferences::getValueForTrack(const VX_TRACK &track,
                                                                          const std::string &name) const
{
	const auto value = getJSONValueForTrack(track, name);
	if (!value)
	{
		return std::nullopt;
	}
	try
	{
		return settingsFromJson(*value);
	}
	catch (const std::exception &e)
	{
		debug(LOG_WARNING, "Failed to convert json_variant to %s because of error: %s", "VX_TRACK_SETTINGS",
		      e.what());
	}
	return std::nullopt;
}

bool VX_Playlist_Preferences::savePreferences()
{
	const std::string text = mRoot->dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
	if (text.size() > std::numeric_limits<uint32_t>::max())
	{
		ASSERT(false, "jsonString.size (%zu) exceeds UDWORD::max", text.size());
		return false;
	}
	saveFile(mFileName.c_str(), text.c_str(), static_cast<uint32_t>(text.size()));
	return true;
}

void PlayList_Init()
{
	PlayList_Clear();
	preferences = std::make_unique<VX_Playlist_Preferences>("music.json");
}

bool PlayList_Read(const char *path)
{
	const std::string root = std::string(path ? path : "") + "/albums";
	VX_PHYSFS_enumerateFolders(root.c_str(),
	                           [&root](const char *folder)
	                           {
		                           const std::string albumFolder = root + "/" + folder;
		                           const std::string albumFile = albumFolder + "/album.json";
		                           if (!PHYSFS_exists(albumFile.c_str()))
		                           {
			                           return true;
		                           }
		                           bool unreadable = false;
		                           std::string text;
		                           const auto json = parseJsonFile(albumFile, "album JSON file %s is invalid: %s",
		                                                           "Unexpected exception parsing album JSON from %s",
		                                                           unreadable, text);
		                           if (unreadable)
		                           {
			                           debug(LOG_ERROR, "album JSON file \"%s\" could not be opened!",
			                                 albumFile.c_str());
			                           return true;
		                           }
		                           if (!json)
		                           {
			                           return true;
		                           }
		                           ASSERT(!json->is_null(), "JSON album from %s is null", albumFile.c_str());
		                           ASSERT(json->is_object(), "JSON album from %s is not an object. Read: \n%s",
		                                  albumFile.c_str(), text.c_str());
		                           if (auto album = PlayList_LoadAlbum(*json, albumFolder, albumFile))
		                           {
			                           albumList.push_back(std::move(album));
		                           }
		                           else
		                           {
			                           debug(LOG_ERROR, "Failed to load album JSON: %s", albumFile.c_str());
		                           }
		                           return true;
	                           });
	std::stable_sort(albumList.begin(), albumList.end(),
	                 [](const std::shared_ptr<VX_ALBUM> &a, const std::shared_ptr<VX_ALBUM> &b)
	                 { return a->title == "Vexmoor OST" && b->title != "Vexmoor OST"; });
	fullTrackList.clear();
	for (const auto &album : albumList)
	{
		fullTrackList.insert(fullTrackList.end(), album->tracks.begin(), album->tracks.end());
	}
	currentTrackIndex.reset();
	return !albumList.empty();
}

void PlayList_Shutdown()
{
	if (preferences)
	{
		preferences->savePreferences();
	}
	PlayList_Clear();
}

void PlayList_Clear()
{
	albumList.clear();
	fullTrackList.clear();
	trackSettings.clear();
	trackFilter = nullptr;
	currentTrackIndex.reset();
	preferences.reset();
}

size_t PlayList_FilterByMusicMode(MusicGameMode mode)
{
	size_t count = 0;
	if (mode == MusicGameMode::MENUS)
	{
		trackFilter = nullptr;
	}
	else
	{
		const size_t index = static_cast<size_t>(mode);
		count = PlayList_SetTrackFilter([index](const TrackPtr &track)
		                                { return PlayList_IsTrackEnabledForMode(track, index); });
	}
	if (mode != currentMusicMode)
	{
		currentTrackIndex.reset();
	}
	currentMusicMode = mode;
	return count;
}

MusicGameMode PlayList_MusicMode()
{
	return currentMusicMode;
}

size_t PlayList_SetTrackFilter(const std::function<bool(const TrackPtr &)> &filter)
{
	size_t count = 0;
	for (const auto &album : albumList)
	{
		count += size_t(std::count_if(album->tracks.begin(), album->tracks.end(),
		                              [&filter](const TrackPtr &track) { return filter && filter(track); }));
	}
	trackFilter = filter;
	return count;
}

std::shared_ptr<const VX_TRACK> PlayList_CurrentTrack()
{
	if (fullTrackList.empty())
	{
		return nullptr;
	}
	if (currentTrackIndex && *currentTrackIndex < fullTrackList.size())
	{
		return fullTrackList[*currentTrackIndex];
	}
	if (!trackFilter)
	{
		currentTrackIndex.reset();
		return nullptr;
	}
	currentTrackIndex = searchFromTop();
	return currentTrackIndex ? fullTrackList[*currentTrackIndex] : nullptr;
}

std::shared_ptr<const VX_TRACK> PlayList_NextTrack()
{
	std::optional<size_t> found;
	if (trackFilter && !fullTrackList.empty())
	{
		const size_t start = currentTrackIndex.value_or(fullTrackList.size() - 1);
		found = searchAfter(start);
	}
	currentTrackIndex = found;
	return PlayList_CurrentTrack();
}

std::shared_ptr<const VX_TRACK> PlayList_RandomTrack()
{
	if (fullTrackList.empty())
	{
		return nullptr;
	}
	const size_t steps = size_t(rand()) % fullTrackList.size();
	for (size_t step = 0; step < steps; ++step)
	{
		if (!trackFilter)
		{
			currentTrackIndex.reset();
			break;
		}
		const std::optional<size_t> found = currentTrackIndex ? searchAfter(*currentTrackIndex) : searchFromTop();
		currentTrackIndex = found;
		if (!found)
		{
			break;
		}
	}
	return PlayList_CurrentTrack();
}

bool PlayList_SetCurrentTrack(const std::shared_ptr<const VX_TRACK> &track)
{
	if (!track)
	{
		return false;
	}
	const auto it = std::find(fullTrackList.begin(), fullTrackList.end(), track);
	if (it == fullTrackList.end())
	{
		currentTrackIndex.reset();
		return false;
	}
	currentTrackIndex = size_t(it - fullTrackList.begin());
	return true;
}

const std::vector<std::shared_ptr<const VX_TRACK>> &PlayList_AllTracks()
{
	return fullTrackList;
}

bool PlayList_IsTrackEnabledForMode(const std::shared_ptr<const VX_TRACK> &track, size_t modeIndex)
{
	const auto it = trackSettings.find(track);
	if (it == trackSettings.end() || modeIndex >= NUM_MUSICGAMEMODES)
	{
		return false;
	}
	return it->second.current.music_modes[modeIndex];
}

void PlayList_SetTrackEnabledForMode(const std::shared_ptr<const VX_TRACK> &track, size_t modeIndex, bool enabled)
{
	const auto it = trackSettings.find(track);
	if (it == trackSettings.end() || modeIndex >= NUM_MUSICGAMEMODES ||
	    it->second.current.music_modes[modeIndex] == enabled)
	{
		return;
	}
	it->second.current.music_modes[modeIndex] = enabled;
	if (preferences)
	{
		preferences->storeValueForTrack(*track, "settings", settingsToJson(it->second.current));
	}
}
