// Calendar-time conversion and formatting.
#include "lib/framework/timeutil.h"

#include "lib/framework/debug.h"

#include <iterator>
#include <sstream>

// Converts time stamps to calendar fields and formats those as text. Each conversion uses the
// reentrant form that fills a local tm, so no static buffer is shared between calls. The
// local-time formatters chain through getLocalTime into formatTime.
std::tm getUtcTime(const std::time_t &time)
{
	std::tm result{};
	if (gmtime_r(&time, &result) == nullptr)
	{
		debug(LOG_ERROR, "gmtime_r failed");
		return std::tm{};
	}
	return result;
}

// An empty result lets callers tell failure from a real date, which getLocalTime's all-zero tm
// does not.
std::optional<std::tm> getLocalTimeOpt(const std::time_t &time, bool quiet)
{
	std::tm result{};
	if (localtime_r(&time, &result) == nullptr)
	{
		if (!quiet)
		{
			debug(LOG_ERROR, "localtime_r failed");
		}
		return std::nullopt;
	}
	return result;
}

std::tm getLocalTime(const std::time_t &time, bool quiet)
{
	return getLocalTimeOpt(time, quiet).value_or(std::tm{});
}

std::string formatTime(const char *format, const std::tm &tm, const std::optional<std::locale> &locale)
{
	std::ostringstream out;
	if (locale)
	{
		out.imbue(*locale);
	}
	const std::string fmt(format);
	// The facet reference stays valid after the temporary locale is gone because the stream holds
	// the same locale.
	const auto &facet = std::use_facet<std::time_put<char>>(out.getloc());
	facet.put(std::ostreambuf_iterator<char>(out), out, ' ', &tm, fmt.data(), fmt.data() + fmt.size());
	return out.str();
}

std::string formatLocalDateTime(const char *format, const std::time_t &time)
{
	return formatTime(format, getLocalTime(time));
}

std::string formatLocalDateTimeNow(const char *format)
{
	return formatLocalDateTime(format, std::time(nullptr));
}

// The classic locale makes the text independent of the global locale.
std::string formatTimeClassicLocale(const std::tm &tm)
{
	return formatTime("%c", tm, std::locale::classic());
}
