// Path parts and the byte splitter behind them.
#include "lib/framework/pathinfo.h"

// Cuts a stored path at '/' by plain text search, without asking the file system or resolving "."
// and "..".
VxPathInfo VxPathInfo::fromPlatformIndependentPath(const std::string &path)
{
	return VxPathInfo(path);
}

std::string VxPathInfo::fileName() const
{
	const auto slash = _path.rfind('/');
	return slash == std::string::npos ? _path : _path.substr(slash + 1);
}

std::string VxPathInfo::baseName() const
{
	const std::string name = fileName();
	// Cut at the first dot: "map.tar.gz" gives "map", and ".cfg" gives an empty name.
	return name.substr(0, name.find('.'));
}

std::string VxPathInfo::path() const
{
	const auto slash = _path.rfind('/');
	if (slash == std::string::npos)
	{
		return ".";
	}
	return slash == 0 ? "/" : _path.substr(0, slash);
}

std::vector<std::string> VxPathInfo::pathComponents() const
{
	return splitOnAnyDelimiter(_path, "/");
}

std::vector<std::string> splitOnAnyDelimiter(const std::string &text, const std::string &delimiters)
{
	std::vector<std::string> pieces;
	size_t start = 0;
	// Empty pieces are kept except at the end: "/a//b/" cut at '/' gives "", "a", "", "b". Empty
	// text gives no pieces.
	while (start < text.size())
	{
		const size_t cut = text.find_first_of(delimiters, start);
		if (cut == std::string::npos)
		{
			pieces.push_back(text.substr(start));
			break;
		}
		pieces.push_back(text.substr(start, cut - start));
		start = cut + 1;
	}
	return pieces;
}
