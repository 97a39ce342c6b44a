// Ogg Vorbis and Ogg Opus decoders: a file of the virtual file system turned into interleaved signed 16-bit
// little-endian PCM, chunk by chunk, on request. libvorbisfile and libopusfile decode; this reads for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class VXDecoder
{
public:
	// Bytes written, 0 at the end of the data, nothing on a decoding error.
	virtual std::optional<size_t> decode(uint8_t *buffer, size_t bufferSize) = 0;
	// Whole seconds (0 when unknown).
	virtual size_t totalTime() const = 0;
	virtual int channels() const = 0;
	virtual size_t frequency() const = 0;
	virtual ~VXDecoder() = default;
};

class VXVorbisDecoder : public VXDecoder
{
public:
	static std::unique_ptr<VXVorbisDecoder> fromFilename(const char *fileName);
	~VXVorbisDecoder() override;
	std::optional<size_t> decode(uint8_t *buffer, size_t bufferSize) override;
	size_t totalTime() const override { return totalSeconds; }
	int channels() const override { return channelCount; }
	size_t frequency() const override { return rate; }

private:
	struct State;
	VXVorbisDecoder(size_t totalSeconds, int channels, size_t rate, std::unique_ptr<State> state);
	size_t totalSeconds;
	int channelCount;
	size_t rate;
	std::unique_ptr<State> state;
};

// Who owns an Opus decoder's data: an open file or the whole file in memory.
class VXAudioDataResourceInterface
{
public:
	virtual ~VXAudioDataResourceInterface() = default;
};

class VXOpusDecoder : public VXDecoder
{
public:
	static std::unique_ptr<VXOpusDecoder> fromFilename(const char *fileName, bool readIntoMemory);
	~VXOpusDecoder() override;
	std::optional<size_t> decode(uint8_t *buffer, size_t bufferSize) override;
	size_t totalTime() const override { return 0; }
	// Always stereo at 48 kHz: libopusfile's stereo read.
	int channels() const override { return 2; }
	size_t frequency() const override { return 48000; }

private:
	struct Callbacks;
	static std::unique_ptr<VXOpusDecoder> openOpusInternal(std::unique_ptr<VXAudioDataResourceInterface> source,
	                                                       const Callbacks &callbacks);
	VXOpusDecoder(void *file, std::unique_ptr<VXAudioDataResourceInterface> source);
	void *file; // OggOpusFile
	std::unique_ptr<VXAudioDataResourceInterface> source;
};
