// Zip archives through libzip: entry lookup, whole-file and stream reads, listings, the backslash workaround.
#include "lib/vxmap/zipio.h"

#include <algorithm>
#include <cstring>

// Owner of one open libzip archive, shared by a VxMapZipIO and the streams it hands out. The
// archive is closed when the last of them goes, so a stream may outlive the VxMapZipIO that opened
// it.
struct WrappedZipArchive
{
	zip_t *archive = nullptr;
	// Releases what the archive reads from, such as its zip source and the bytes behind it.
	std::function<void()> cleanup;
	bool readOnly = false;

	~WrappedZipArchive()
	{
		// The archive must go before cleanup() runs, as libzip may still use the source while
		// closing. zip_discard() drops the archive without writing; zip_close() is the step that
		// writes added entries out.
		if (archive != nullptr)
		{
			if (readOnly)
			{
				zip_discard(archive);
			}
			else
			{
				zip_close(archive);
			}
		}
		if (cleanup)
		{
			cleanup();
		}
	}
};

namespace
{

// 100 * 1024 * 1024 bytes, so 100 MiB. loadFullFile() uses it when the caller sets no limit of its
// own, openBinaryStream() for each entry whose size is known.
constexpr uint64_t MAX_ENTRY_SIZE = 104857600;

// Names that the listings leave out. ".." counts anywhere, so "a..b" is rejected as well as
// "../b"; the last test catches drive prefixes such as "C:". Lookups by name through locate()
// don't use this filter.
bool isUnsafeName(const std::string &name)
{
	if (name.empty() || name.find("..") != std::string::npos || name[0] == '/' || name[0] == '\\')
	{
		return true;
	}
	const char first = name[0];
	return name.size() >= 2 && name[1] == ':' && ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'));
}

// An entry whose method libzip doesn't report is let through; a known method must be store or
// deflate.
bool isSupportedCompression(const zip_stat_t &st)
{
	return !(st.valid & ZIP_STAT_COMP_METHOD) || st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE;
}

// The entry's name with the backslash workaround applied; empty when the entry has none.
std::optional<std::string> entryName(zip_t *za, zip_int64_t index, bool workaround)
{
	const char *rawName = zip_get_name(za, static_cast<zip_uint64_t>(index), 0);
	if (rawName == nullptr)
	{
		return std::nullopt;
	}
	std::string name = rawName;
	zip_uint8_t opsys = 0;
	zip_uint32_t attributes = 0;
	// Backslashes are replaced only in entries marked as made on DOS, since elsewhere a backslash
	// can be an ordinary character of a file name.
	if (workaround &&
	    zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(index), 0, &opsys, &attributes) == 0 &&
	    opsys == ZIP_OPSYS_DOS)
	{
		std::replace(name.begin(), name.end(), '\\', '/');
	}
	return name;
}

// A stream over one entry, with its mode fixed by the constructor used. Reading goes through
// m_file. Writing gathers bytes in m_buffer, and close() hands them to the archive as one entry.
// The shared pointer keeps the archive open for as long as the stream exists.
class VxMapBinaryZipIOStream : public VxMap::BinaryIOStream
{
public:
	// Reading an entry; a failed open leaves a stream whose reads all fail.
	VxMapBinaryZipIOStream(std::shared_ptr<WrappedZipArchive> archive, zip_uint64_t index)
	    : m_archive(std::move(archive)), m_mode(OpenMode::READ)
	{
		m_file = zip_fopen_index(m_archive->archive, index, 0);
	}
	// Writing into memory, committed to the archive on close.
	VxMapBinaryZipIOStream(std::shared_ptr<WrappedZipArchive> archive, std::string path)
	    : m_archive(std::move(archive)), m_mode(OpenMode::WRITE), m_path(std::move(path))
	{
	}
	~VxMapBinaryZipIOStream() override
	{
		// Commits a written entry that the caller didn't close. A second close() does no harm: the
		// first one has reset the buffer, so the free() below gets null and can't release bytes
		// that a zip source owns.
		close();
		free(m_buffer);
	}

	std::optional<size_t> readBytes(void *buffer, size_t len) override
	{
		if (m_file == nullptr)
		{
			return std::nullopt;
		}
		if (len == 0)
		{
			return 0;
		}
		auto *out = static_cast<uint8_t *>(buffer);
		size_t delivered = 0;
		// endOfStream() may have taken one byte ahead, which must come out first. If it took "A",
		// a read of 4 stores "A" and asks the archive for 3 more. An archive error then still
		// returns 1, as that byte was delivered.
		if (m_pending.has_value())
		{
			out[0] = *m_pending;
			m_pending.reset();
			delivered = 1;
			if (len == 1)
			{
				return 1;
			}
			const zip_int64_t got = zip_fread(m_file, out + 1, len - 1);
			return got < 0 ? 1 : 1 + static_cast<size_t>(got);
		}
		const zip_int64_t got = zip_fread(m_file, out, len);
		if (got < 0)
		{
			return std::nullopt;
		}
		return delivered + static_cast<size_t>(got);
	}

	std::optional<size_t> writeBytes(const void *buffer, size_t len) override
	{
		if (m_mode != OpenMode::WRITE)
		{
			return std::nullopt;
		}
		// m_used never exceeds m_capacity, so the subtraction can't wrap. The buffer grows by the
		// largest of `len`, half its capacity and 1024: a first write of 10 bytes allocates 1024,
		// and 100 more bytes on a full 4096 give 6144.
		if (m_capacity - m_used < len)
		{
			const size_t grow = std::max<size_t>({len, m_capacity / 2, 1024});
			// realloc() is used because libzip later releases the buffer with free(). If it fails,
			// the old buffer and its bytes stay as they were.
			void *bigger = realloc(m_buffer, m_capacity + grow);
			if (bigger == nullptr)
			{
				return std::nullopt;
			}
			m_buffer = static_cast<uint8_t *>(bigger);
			m_capacity += grow;
		}
		memcpy(m_buffer + m_used, buffer, len);
		m_used += len;
		return len;
	}

	// Finds the end by trying to read a byte and keeping it in m_pending for the next readBytes().
	// While a byte is pending, the answer is false without another read. A stream that failed to
	// open also answers false, so a reader must stop on failed reads too.
	bool endOfStream() override
	{
		if (m_mode == OpenMode::WRITE || m_file == nullptr || m_pending.has_value())
		{
			return false;
		}
		uint8_t byte = 0;
		if (readULE8(&byte))
		{
			m_pending = byte;
			return false;
		}
		return true;
	}

	bool close() override
	{
		if (m_mode == OpenMode::READ)
		{
			if (m_file != nullptr)
			{
				zip_fclose(m_file);
				m_file = nullptr;
			}
			m_path.clear();
			return true;
		}
		// With no bytes written, no entry is added and the call succeeds. A repeated close() also
		// ends here, because the first one reset m_used.
		if (m_used == 0)
		{
			return true;
		}
		// The last argument, 1, makes the source free the buffer when it is done with it. If no
		// source was created, the buffer still belongs to this stream and is freed here.
		zip_source_t *source = zip_source_buffer(m_archive->archive, m_buffer, m_used, 1);
		if (source == nullptr)
		{
			free(m_buffer);
			resetBuffer();
			m_path.clear();
			return false;
		}
		resetBuffer(); // the source owns the bytes now
		// openBinaryStream() refuses empty names, so an empty path here means that bytes were
		// written after an earlier close(), which cleared it.
		if (m_path.empty())
		{
			zip_source_free(source);
			return false;
		}
		// An existing entry of the same name is replaced. On success the archive owns the source;
		// on failure the caller still does and must free it. The bytes reach the archive's storage
		// only when the archive itself is closed.
		const bool added =
		    zip_file_add(m_archive->archive, m_path.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
		if (!added)
		{
			zip_source_free(source);
		}
		m_path.clear();
		return added;
	}

private:
	// Forgets the buffer without freeing it; the caller must have passed it on or freed it first.
	void resetBuffer()
	{
		m_buffer = nullptr;
		m_used = 0;
		m_capacity = 0;
	}

	std::shared_ptr<WrappedZipArchive> m_archive;
	OpenMode m_mode;
	zip_file_t *m_file = nullptr;
	std::optional<uint8_t> m_pending;
	std::string m_path;
	uint8_t *m_buffer = nullptr;
	size_t m_used = 0;
	size_t m_capacity = 0;
};

std::shared_ptr<VxMapZipIO> wrap(zip_t *archive, std::function<void()> cleanup)
{
	auto wrapped = std::make_shared<WrappedZipArchive>();
	wrapped->archive = archive;
	wrapped->cleanup = std::move(cleanup);
	// Decides between zip_discard() and zip_close() in the destructor.
	wrapped->readOnly = zip_get_archive_flag(archive, ZIP_AFL_RDONLY, 0) == 1;
	return std::make_shared<VxMapZipIO>(std::move(wrapped));
}

} // namespace

VxMapZipIO::VxMapZipIO(std::shared_ptr<WrappedZipArchive> archive) : m_archive(std::move(archive)) {}

std::shared_ptr<VxMapZipIO> VxMapZipIO::openZipArchiveMemory(std::unique_ptr<std::vector<uint8_t>> data,
                                                             bool extraConsistencyChecks)
{
	if (!data)
	{
		return nullptr;
	}
	zip_error_t error;
	zip_error_init(&error);
	// The 0 leaves the bytes in this function's ownership, so they must stay alive and in place
	// until the archive is closed. Moving the pointer to the vector below doesn't move its
	// elements.
	zip_source_t *source = zip_source_buffer_create(data->data(), data->size(), 0, &error);
	if (source == nullptr)
	{
		zip_error_fini(&error);
		return nullptr;
	}
	zip_t *archive = zip_open_from_source(source, ZIP_RDONLY | (extraConsistencyChecks ? ZIP_CHECKCONS : 0), &error);
	// When the open fails, libzip hasn't taken over the source, so it is freed here.
	if (archive == nullptr)
	{
		zip_source_free(source);
		zip_error_fini(&error);
		return nullptr;
	}
	zip_error_fini(&error);
	// The open archive owns one reference to the source and drops it on closing. This takes a
	// second one, which the cleanup function gives back afterwards.
	zip_source_keep(source);
	// A shared pointer, because std::function needs a copyable callable and a unique_ptr capture
	// would not be.
	std::shared_ptr<std::vector<uint8_t>> bytes(std::move(data));
	return wrap(archive,
	            [source, bytes]() mutable
	            {
		            zip_source_free(source);
		            bytes.reset();
	            });
}

std::shared_ptr<VxMapZipIO> VxMapZipIO::openZipArchiveReadIOProvider(std::shared_ptr<VxZipIOSourceReadProvider> source,
                                                                     VxMap::LoggingProtocol *logger,
                                                                     bool extraConsistencyChecks)
{
	if (!source)
	{
		return nullptr;
	}
	zip_error_t error;
	zip_error_init(&error);
	// libzip gets the bare pointer only. The capture of `source` in the cleanup function below
	// keeps the provider alive until the archive is closed.
	zip_source_t *zipSource = zip_source_function_create(vxZipIOSourceCallback, source.get(), &error);
	if (zipSource == nullptr)
	{
		zip_error_fini(&error);
		return nullptr;
	}
	zip_t *archive = zip_open_from_source(zipSource, ZIP_RDONLY | (extraConsistencyChecks ? ZIP_CHECKCONS : 0), &error);
	if (archive == nullptr)
	{
		if (logger != nullptr)
		{
			// The text belongs to `error`, so it must be used before zip_error_fini().
			const char *text = zip_error_strerror(&error);
			logger->printLog(VxMap::LoggingProtocol::LogLevel::Error, "openZipArchiveReadIOProvider", __LINE__,
			                 text ? text : "<n/a>");
		}
		zip_source_free(zipSource);
		zip_error_fini(&error);
		return nullptr;
	}
	zip_error_fini(&error);
	zip_source_keep(zipSource);
	source->addLibzipReference();
	return wrap(archive,
	            [zipSource, source]() mutable
	            {
		            zip_source_free(zipSource);
		            source.reset();
	            });
}

// Tells whether the archive stores its paths with backslashes, and remembers the answer. The first
// entry that settles the matter decides: one not made on DOS or one with "/" means no, a DOS entry
// with "\" means yes. With "readme.txt" and then "maps\a.txt", both from DOS, the first settles
// nothing and the second gives true.
bool VxMapZipIO::useWindowsSeparatorWorkaround()
{
	if (m_malformedSeparators.has_value())
	{
		return *m_malformedSeparators;
	}
	zip_t *za = m_archive->archive;
	const zip_int64_t count = zip_get_num_entries(za, 0);
	if (count < 0)
	{
		// Not remembered, so the next call tries again.
		return false;
	}
	bool decision = false;
	for (zip_int64_t i = 0; i < count; ++i)
	{
		const char *name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
		zip_uint8_t opsys = 0;
		zip_uint32_t attributes = 0;
		if (name == nullptr ||
		    zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) != 0)
		{
			continue;
		}
		if (opsys != ZIP_OPSYS_DOS)
		{
			break;
		}
		if (strchr(name, '\\') != nullptr)
		{
			decision = true;
			break;
		}
		if (strchr(name, '/') != nullptr)
		{
			break;
		}
	}
	m_malformedSeparators = decision;
	return decision;
}

// Tries the name as given and turns to backslashes only after a miss, so the scan for the
// workaround is not needed for names found at once. "maps/a.txt" is then looked up as
// "maps\a.txt".
std::optional<uint64_t> VxMapZipIO::locate(const std::string &path)
{
	zip_int64_t index = zip_name_locate(m_archive->archive, path.c_str(), 0);
	if (index < 0 && useWindowsSeparatorWorkaround())
	{
		std::string windowsPath = path;
		std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
		index = zip_name_locate(m_archive->archive, windowsPath.c_str(), 0);
	}
	if (index < 0)
	{
		return std::nullopt;
	}
	return static_cast<uint64_t>(index);
}

bool VxMapZipIO::fileExists(const std::string &filename)
{
	return locate(filename).has_value();
}

VxMap::LoadFullFileResult VxMapZipIO::loadFullFile(const std::string &filename, std::vector<char> &fileData,
                                                   uint32_t maxFileSize, bool appendNullCharacter)
{
	using VxMap::LoadFullFileResult;
	auto index = locate(filename);
	if (!index.has_value())
	{
		return LoadFullFileResult::FAILURE_OPEN;
	}
	zip_stat_t st;
	zip_stat_init(&st);
	// The size must be known here, as it sets the buffer size and is compared with the limit
	// before anything is allocated.
	if (zip_stat_index(m_archive->archive, *index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
	{
		return LoadFullFileResult::FAILURE_OPEN;
	}
	const uint64_t limit = maxFileSize != 0 ? maxFileSize : MAX_ENTRY_SIZE;
	if (st.size > limit)
	{
		return LoadFullFileResult::FAILURE_EXCEEDS_MAXFILESIZE;
	}
	if (!isSupportedCompression(st))
	{
		return LoadFullFileResult::FAILURE_OPEN;
	}
	VxMapBinaryZipIOStream stream(m_archive, *index);
	fileData.resize(static_cast<size_t>(st.size) + (appendNullCharacter ? 1 : 0));
	auto count = stream.readBytes(fileData.data(), static_cast<size_t>(st.size));
	if (!count.has_value())
	{
		return LoadFullFileResult::FAILURE_READ;
	}
	// A short read counts as a failure, so success means that the entire entry is in the buffer.
	if (*count != st.size)
	{
		fileData.clear();
		return LoadFullFileResult::FAILURE_READ;
	}
	// The buffer has one extra element for this: an entry of 5 bytes gives 6. It is set explicitly
	// because a vector reused by the caller can hold old data there.
	if (appendNullCharacter)
	{
		fileData.back() = 0;
	}
	stream.close();
	return LoadFullFileResult::SUCCESS;
}

// Null means no such entry, an entry over the limit or an unsupported method. Unlike
// loadFullFile(), this accepts an entry of unknown size.
std::unique_ptr<VxMap::BinaryIOStream> VxMapZipIO::openBinaryStream(const std::string &filename,
                                                                    VxMap::BinaryIOStream::OpenMode mode)
{
	if (mode == VxMap::BinaryIOStream::OpenMode::READ)
	{
		auto index = locate(filename);
		if (!index.has_value())
		{
			return nullptr;
		}
		zip_stat_t st;
		zip_stat_init(&st);
		if (zip_stat_index(m_archive->archive, *index, 0, &st) != 0)
		{
			return nullptr;
		}
		if (((st.valid & ZIP_STAT_SIZE) && st.size > MAX_ENTRY_SIZE) || !isSupportedCompression(st))
		{
			return nullptr;
		}
		return std::make_unique<VxMapBinaryZipIOStream>(m_archive, *index);
	}
	if (mode == VxMap::BinaryIOStream::OpenMode::WRITE)
	{
		if (filename.empty())
		{
			return nullptr;
		}
		return std::make_unique<VxMapBinaryZipIOStream>(m_archive, filename);
	}
	return nullptr;
}

bool VxMapZipIO::writeFullFile(const std::string &filename, const char *ptr, uint32_t size)
{
	auto stream = openBinaryStream(filename, VxMap::BinaryIOStream::OpenMode::WRITE);
	if (!stream)
	{
		return false;
	}
	auto written = stream->writeBytes(ptr, size);
	// Closed before the result is judged, since only close() tells whether the entry was added.
	const bool committed = stream->close();
	const bool ok = written.has_value() && *written == size && committed;
	if (ok)
	{
		// An empty tree makes the next folder listing rebuild it with the new entry.
		m_folderTree.clear();
	}
	return ok;
}

// Passes names relative to `basePath`, valid only during the callback. A callback that returns
// false ends the listing early, which still counts as success.
bool VxMapZipIO::enumerateFilesImpl(const std::string &basePath, const EnumerateCallback &enumFunc, bool recursive)
{
	if (!enumFunc)
	{
		return false;
	}
	zip_t *za = m_archive->archive;
	const zip_int64_t count = zip_get_num_entries(za, 0);
	if (count < 0)
	{
		return false;
	}
	const bool atRoot = basePath.empty() || basePath == "/";
	// The added slash keeps "maps" from matching "mapsold/x.txt". For the root the prefix is
	// empty, so names are passed in full.
	const std::string prefix = (atRoot || basePath.back() == '/') ? (atRoot ? "" : basePath) : basePath + "/";
	const bool workaround = useWindowsSeparatorWorkaround();
	for (zip_int64_t i = 0; i < count; ++i)
	{
		const char *rawName = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
		if (rawName == nullptr || rawName[0] == 0)
		{
			continue;
		}
		// Dereferenced without a test, as the raw name was just found to be non-null.
		std::string name = *entryName(za, i, workaround);
		if (!atRoot && name.compare(0, prefix.size(), prefix) != 0)
		{
			continue;
		}
		if (isUnsafeName(name) || name.back() == '/')
		{
			continue;
		}
		// Another slash after the prefix means a deeper folder: below "a/", "a/b.txt" is passed as
		// "b.txt" and "a/b/c.txt" is skipped.
		if (!recursive && name.find('/', prefix.size()) != std::string::npos)
		{
			continue;
		}
		if (!enumFunc(name.c_str() + prefix.size()))
		{
			break;
		}
	}
	return true;
}

// Every folder of every entry, each stored once as a path of name parts. An entry adds each of its prefixes
// that ends a run of "/" (a/b/c.txt adds a/ and a/b/; a//b/ adds a// and a//b/); the parts between single
// slashes are nodes that are not listed themselves.
void VxMapZipIO::buildFolderTree()
{
	// Node 0 is the root, so a built tree is never empty, and enumerateFoldersImpl() can take an
	// empty one as not yet built.
	m_folderTree.assign(1, FolderNode{});
	zip_t *za = m_archive->archive;
	const zip_int64_t count = zip_get_num_entries(za, 0);
	const bool workaround = useWindowsSeparatorWorkaround();
	for (zip_int64_t i = 0; i < count; ++i)
	{
		auto named = entryName(za, i, workaround);
		if (!named.has_value() || isUnsafeName(*named))
		{
			continue;
		}
		const std::string &name = *named;
		size_t node = 0;
		size_t partStart = 0;
		for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
		{
			// m_folderTree.size() is the index of the node that emplace_back() would add next. For
			// a known part nothing is inserted and the stored index is followed. Children are held
			// by index because the vector can move its nodes as it grows.
			auto [it, added] = m_folderTree[node].children.try_emplace(name.substr(partStart, at + 1 - partStart),
			                                                           m_folderTree.size());
			if (added)
			{
				m_folderTree.emplace_back();
			}
			node = it->second;
			partStart = at + 1;
			// The first test covers names that end in "/", such as a directory entry "maps/",
			// which lists its own folder.
			if (partStart == name.size() || name[partStart] != '/')
			{
				m_folderTree[node].listed = true;
			}
		}
	}
}

bool VxMapZipIO::enumerateFoldersImpl(const std::string &basePath, const EnumerateCallback &enumFunc, bool recursive)
{
	if (!enumFunc)
	{
		return false;
	}
	if (m_folderTree.empty())
	{
		// Tested before building, as a failed count would leave a tree with just the root, which
		// later calls would take as complete.
		if (zip_get_num_entries(m_archive->archive, 0) < 0)
		{
			return false;
		}
		buildFolderTree();
	}
	const bool atRoot = basePath.empty() || basePath == "/";
	const std::string prefix = (atRoot || basePath.back() == '/') ? (atRoot ? "" : basePath) : basePath + "/";
	size_t start = 0;
	// Walks down one part at a time: "a/b/" is looked up as "a/" and then "b/". An empty prefix
	// skips the loop and starts at the root.
	for (size_t partStart = 0, at = prefix.find('/'); at != std::string::npos;
	     partStart = at + 1, at = prefix.find('/', at + 1))
	{
		const auto &children = m_folderTree[start].children;
		auto it = children.find(prefix.substr(partStart, at + 1 - partStart));
		if (it == children.end())
		{
			return true; // no folder below this prefix
		}
		start = it->second;
	}

	// Depth first with the parts in byte order lists the folders in ascending byte order of their paths,
	// as no part is a prefix of a sibling (each ends with its only "/").
	struct Frame
	{
		std::map<std::string, size_t>::const_iterator next, end;
		size_t pathLength;
	};
	// The frames hold iterators into m_folderTree, so the callback must not cause it to change,
	// for example through writeFullFile(), which clears it.
	std::vector<Frame> stack{{m_folderTree[start].children.begin(), m_folderTree[start].children.end(), 0}};
	std::string path;
	while (!stack.empty())
	{
		Frame &top = stack.back();
		if (top.next == top.end)
		{
			stack.pop_back();
			continue;
		}
		// Advanced before going deeper, so that this frame resumes at the next sibling.
		const auto child = top.next++;
		// Cuts the path back to the parent: after "b/c/", a frame with length 2 leaves "b/", and
		// the child "d/" makes it "b/d/".
		path.resize(top.pathLength);
		path += child->first;
		const FolderNode &node = m_folderTree[child->second];
		if (node.listed && !enumFunc(path.c_str()))
		{
			break;
		}
		// Unlisted nodes are entered too, since listed folders can lie below them. The push can
		// move the frames, so `top` must not be used after it.
		if (recursive && !node.children.empty())
		{
			stack.push_back({node.children.begin(), node.children.end(), path.size()});
		}
	}
	return true;
}

// The public listings differ only in the flag they pass: false stays directly below `basePath`,
// true goes through all levels.
bool VxMapZipIO::enumerateFiles(const std::string &basePath, const EnumerateCallback &enumFunc)
{
	return enumerateFilesImpl(basePath, enumFunc, false);
}

bool VxMapZipIO::enumerateFilesRecursive(const std::string &basePath, const EnumerateCallback &enumFunc)
{
	return enumerateFilesImpl(basePath, enumFunc, true);
}

bool VxMapZipIO::enumerateFolders(const std::string &basePath, const EnumerateCallback &enumFunc)
{
	return enumerateFoldersImpl(basePath, enumFunc, false);
}

bool VxMapZipIO::enumerateFoldersRecursive(const std::string &basePath, const EnumerateCallback &enumFunc)
{
	return enumerateFoldersImpl(basePath, enumFunc, true);
}
