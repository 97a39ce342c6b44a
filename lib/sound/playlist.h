// The in-game music: albums under "music/albums" loaded into one ordered track list, the game music modes each
// track may play in (album defaults, changed by the user and kept in "music.json"), and which track to play next.
// One playlist per process, main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

enum class MusicGameMode : int
{
	MENUS = -1,
	CAMPAIGN = 0,
	CHALLENGE = 1,
	SKIRMISH = 2,
	MULTIPLAYER = 3,
};
constexpr size_t NUM_MUSICGAMEMODES = 4;

struct VX_ALBUM;

// One track, made once while its album loads and shared from then on; its identity is the object's.
struct VX_TRACK
{
	std::string filename; // full virtual-file-system path
	std::string title;
	std::string author;
	uint32_t base_volume = 100; // percent of the music volume
	uint32_t bpm = 80;
	std::weak_ptr<VX_ALBUM> album;
};

struct VX_ALBUM
{
	std::string title;
	std::string author;
	std::string date;
	std::string description;
	std::string album_cover_filename; // empty, or the album folder, a slash and the file name
	std::vector<std::shared_ptr<const VX_TRACK>> tracks;
};

struct VX_TRACK_SETTINGS
{
	std::array<bool, NUM_MUSICGAMEMODES> music_modes{};
};

// "music.json": the whole document, read once and written back by savePreferences.
class VX_Playlist_Preferences
{
public:
	explicit VX_Playlist_Preferences(const std::string &fileName);
	~VX_Playlist_Preferences();

	// The track's file name without a leading "music/albums/".
	static std::string keyForTrack(const VX_TRACK &track);
	void storeValueForTrack(const VX_TRACK &track, const std::string &name, const nlohmann::json &value);
	std::optional<nlohmann::json> getJSONValueForTrack(const VX_TRACK &track, const std::string &name) const;
	std::optional<VX_TRACK_SETTINGS> getValueForTrack(const VX_TRACK &track, const std::string &name) const;
	bool savePreferences();

private:
	std::unique_ptr<nlohmann::json> mRoot;
	std::string mFileName;
};

void PlayList_Init();
bool PlayList_Read(const char *path);
void PlayList_Shutdown();
void PlayList_Clear();

size_t PlayList_FilterByMusicMode(MusicGameMode mode);
MusicGameMode PlayList_MusicMode();
size_t PlayList_SetTrackFilter(const std::function<bool(const std::shared_ptr<const VX_TRACK> &)> &filter);

std::shared_ptr<const VX_TRACK> PlayList_CurrentTrack();
std::shared_ptr<const VX_TRACK> PlayList_NextTrack();
std::shared_ptr<const VX_TRACK> PlayList_RandomTrack();
bool PlayList_SetCurrentTrack(const std::shared_ptr<const VX_TRACK> &track);
const std::vector<std::shared_ptr<const VX_TRACK>> &PlayList_AllTracks();

bool PlayList_IsTrackEnabledForMode(const std::shared_ptr<const VX_TRACK> &track, size_t modeIndex);
void PlayList_SetTrackEnabledForMode(const std::shared_ptr<const VX_TRACK> &track, size_t modeIndex, bool enabled);
