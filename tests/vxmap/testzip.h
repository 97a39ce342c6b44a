// Builds a zip archive in memory for tests that make their own hostile packages.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace VxMapTest
{

// Entries in the given order, deflated; empty on any failure.
inline std::vector<uint8_t> makeZip(const std::vector<std::pair<std::string, std::string>> &entries)
{
	zip_error_t error;
	zip_error_init(&error);
	zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
	zip_error_fini(&error);
	if (buffer == nullptr)
	{
		return {};
	}
	// Closing or discarding the archive releases its reference to the buffer. This extra one keeps
	// the buffer alive so that the finished bytes can be read back below.
	zip_source_keep(buffer);
	zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
	bool ok = archive != nullptr;
	for (size_t i = 0; ok && i < entries.size(); ++i)
	{
		// Held by reference because libzip does not copy the data; it reads it when zip_close
		// writes the archive, so entries must live until then.
		const std::string &data = entries[i].second;
		zip_source_t *entry = zip_source_buffer(archive, data.data(), data.size(), 0);
		ok = entry != nullptr && zip_file_add(archive, entries[i].first.c_str(), entry, ZIP_FL_ENC_UTF_8) >= 0;
		// A successful zip_file_add takes over the source; after a failure it still belongs to the
		// caller.
		if (!ok && entry != nullptr)
		{
			zip_source_free(entry);
		}
	}
	std::vector<uint8_t> bytes;
	// The archive is closed if every entry was added and discarded otherwise; the comma expression
	// then yields false, so nothing is read back.
	if (archive != nullptr && (ok ? zip_close(archive) == 0 : (zip_discard(archive), false)) &&
	    zip_source_open(buffer) == 0)
	{
		zip_source_seek(buffer, 0, SEEK_END);
		bytes.resize(static_cast<size_t>(zip_source_tell(buffer)));
		zip_source_seek(buffer, 0, SEEK_SET);
		if (zip_source_read(buffer, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
		{
			bytes.clear();
		}
		zip_source_close(buffer);
	}
	zip_source_free(buffer);
	return bytes;
}

} // namespace VxMapTest
