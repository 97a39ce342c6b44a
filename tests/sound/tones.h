// Short tones encoded as Ogg Vorbis and Ogg Opus in memory, for the sound tests and the sound benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <ogg/ogg.h>
#include <opus/opus.h>
#include <vorbis/vorbisenc.h>

namespace soundtest
{
// An Ogg Vorbis file of a sine tone, or of silence at frequency 0.
inline std::vector<uint8_t> vorbisTone(int channels, long rate, double seconds, double frequency)
{
	vorbis_info info;
	vorbis_info_init(&info);
	vorbis_encode_init_vbr(&info, channels, rate, 0.1f);
	vorbis_comment comment;
	vorbis_comment_init(&comment);
	vorbis_dsp_state dsp;
	vorbis_analysis_init(&dsp, &info);
	vorbis_block block;
	vorbis_block_init(&dsp, &block);
	ogg_stream_state stream;
	ogg_stream_init(&stream, 1);
	std::vector<uint8_t> out;
	ogg_page page;
	// The page only points into the stream's own buffers, which the next call on the stream may
	// overwrite, so header and body are copied out at once.
	const auto append = [&out](const ogg_page &p)
	{
		out.insert(out.end(), p.header, p.header + p.header_len);
		out.insert(out.end(), p.body, p.body + p.body_len);
	};
	ogg_packet header, commentHeader, codeHeader;
	vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
	ogg_stream_packetin(&stream, &header);
	ogg_stream_packetin(&stream, &commentHeader);
	ogg_stream_packetin(&stream, &codeHeader);
	// A flush forces out pages that are not yet full, so the three headers are finished before
	// sound begins and the first audio packet starts a new page.
	while (ogg_stream_flush(&stream, &page))
	{
		append(page);
	}
	const long frames = long(seconds * double(rate));
	long done = 0;
	bool eos = false;
	while (!eos)
	{
		// 0.3 s at 22050 Hz is 6615 frames: six chunks of 1024, one of 471, then a chunk of 0,
		// which takes the branch that ends the input.
		const long chunk = std::min<long>(1024, frames - done);
		if (chunk > 0)
		{
			float **buffer = vorbis_analysis_buffer(&dsp, int(chunk));
			for (long i = 0; i < chunk; ++i)
			{
				// Time counts from the start of the tone, not of the chunk, so the wave runs on
				// without a jump between chunks.
				const double t = double(done + i) / double(rate);
				for (int c = 0; c < channels; ++c)
				{
					buffer[c][i] = float(0.5 * std::sin(2 * M_PI * frequency * t));
				}
			}
			vorbis_analysis_wrote(&dsp, int(chunk));
			done += chunk;
		}
		else
		{
			// Zero frames tell the encoder that the input is over. Only then does it mark a last
			// packet, whose page sets eos; without this call the outer loop would not end.
			vorbis_analysis_wrote(&dsp, 0);
		}
		// One write may complete no block or several, so all that are ready are drained before
		// more samples go in.
		while (vorbis_analysis_blockout(&dsp, &block) == 1)
		{
			vorbis_analysis(&block, nullptr);
			vorbis_bitrate_addblock(&block);
			ogg_packet packet;
			while (vorbis_bitrate_flushpacket(&dsp, &packet))
			{
				ogg_stream_packetin(&stream, &packet);
				while (ogg_stream_pageout(&stream, &page))
				{
					append(page);
					eos = ogg_page_eos(&page) != 0;
				}
			}
		}
	}
	// The encoder state refers to info, so info is cleared last.
	ogg_stream_clear(&stream);
	vorbis_block_clear(&block);
	vorbis_dsp_clear(&dsp);
	vorbis_comment_clear(&comment);
	vorbis_info_clear(&info);
	return out;
}

// An Ogg Opus file of a mono sine tone at 48 kHz, in 20 ms packets.
inline std::vector<uint8_t> opusTone(double seconds, double frequency)
{
	int error = 0;
	OpusEncoder *encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_AUDIO, &error);
	ogg_stream_state stream;
	ogg_stream_init(&stream, 2);
	std::vector<uint8_t> out;
	ogg_page page;
	const auto append = [&out](const ogg_page &p)
	{
		out.insert(out.end(), p.header, p.header + p.header_len);
		out.insert(out.end(), p.body, p.body + p.body_len);
	};
	const auto packet = [&](std::vector<uint8_t> bytes, int64_t granule, bool bos, bool eos, int64_t number)
	{
		ogg_packet p{};
		p.packet = bytes.data();
		p.bytes = long(bytes.size());
		p.b_o_s = bos;
		p.e_o_s = eos;
		p.granulepos = granule;
		p.packetno = number;
		// The stream copies the bytes here, so the by-value vector may die when the lambda
		// returns.
		ogg_stream_packetin(&stream, &p);
	};
	std::vector<uint8_t> head = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 1, 0x38, 0x01, 0x80, 0xbb, 0, 0, 0, 0, 0};
	packet(head, 0, true, false, 0);
	while (ogg_stream_flush(&stream, &page))
		append(page);
	std::vector<uint8_t> tags = {'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 4, 0, 0, 0, 't', 'e', 's', 't', 0, 0, 0, 0};
	packet(tags, 0, false, false, 1);
	while (ogg_stream_flush(&stream, &page))
		append(page);
	const int frame = 960;
	// Fifty 20 ms packets make a second; a part of a packet is dropped, so 0.03 s gives one
	// packet.
	const int packets = int(seconds * 50);
	std::vector<opus_int16> pcm(frame);
	for (int n = 0; n < packets; ++n)
	{
		for (int i = 0; i < frame; ++i)
		{
			pcm[size_t(i)] = opus_int16(12000 * std::sin(2 * M_PI * frequency * double(n * frame + i) / 48000.0));
		}
		std::vector<uint8_t> encoded(4000);
		const int bytes = opus_encode(encoder, pcm.data(), frame, encoded.data(), opus_int32(encoded.size()));
		encoded.resize(size_t(std::max(bytes, 0)));
		// The granule is the sample count at the packet's end: 960 for the first, 1920 for the
		// second. Numbers start at 2 because the two headers took 0 and 1, and the last packet
		// carries the end mark.
		packet(encoded, int64_t(n + 1) * frame, false, n + 1 == packets, n + 2);
		while (ogg_stream_pageout(&stream, &page))
			append(page);
	}
	while (ogg_stream_flush(&stream, &page))
		append(page);
	ogg_stream_clear(&stream);
	opus_encoder_destroy(encoder);
	return out;
}

} // namespace soundtest
