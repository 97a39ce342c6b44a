// One Ogg video at a time (Theora picture, optional Vorbis sound): decoded, paced by a wall clock, drawn as a
// textured rectangle and heard through an OpenAL source of its own. Main thread only.
#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Where a video's bytes come from.
class VideoProvider
{
public:
	explicit VideoProvider(std::string name) : mName(std::move(name)) {}
	virtual ~VideoProvider() = default;
	const std::string &name() const { return mName; }
	virtual bool seek_begin() = 0;
	// Appends up to 256 KiB to the sync buffer; the number appended, 0 when no more data.
	virtual int buffer_data(ogg_sync_state *sync) = 0;
	virtual bool end_of_data() const = 0;

private:
	std::string mName;
};

// A file of the virtual file system; the provider owns the handle.
class PhysFSVideoProvider final : public VideoProvider
{
public:
	// Owns the stream (from vxOpenReadStream).
	PhysFSVideoProvider(std::string name, struct PHYSFS_Io *file) : VideoProvider(std::move(name)), mFile(file) {}
	~PhysFSVideoProvider() override;
	bool seek_begin() override;
	int buffer_data(ogg_sync_state *sync) override;
	bool end_of_data() const override;

private:
	struct PHYSFS_Io *mFile;
};

// A whole file in memory (a downloaded video).
class MemoryBufferVideoProvider final : public VideoProvider
{
public:
	MemoryBufferVideoProvider(std::string name, std::shared_ptr<std::vector<char>> data)
	    : VideoProvider(std::move(name)), mData(std::move(data))
	{
	}
	bool seek_begin() override;
	int buffer_data(ogg_sync_state *sync) override;
	bool end_of_data() const override;

private:
	std::shared_ptr<std::vector<char>> mData;
	size_t mPosition = 0;
};

// True when playback started.
bool seq_Play(std::shared_ptr<VideoProvider> provider);
// Once per displayed frame: true while the video plays, false when it has ended (and shut itself down).
bool seq_Update();
void seq_Shutdown();
void seq_SetDisplayArea(int width, int height, int x, int y);
// The scanline setting: 0 off, 1 dimmed lines, 2 black lines.
using SCANLINE_MODE = int;
void seq_StoreScanlineMode(SCANLINE_MODE mode);
SCANLINE_MODE seq_CurrentScanlineMode();
// Seconds: the time of the most recently decoded frame.
double seq_CurrentVideoTime();
