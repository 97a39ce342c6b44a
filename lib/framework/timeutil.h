// Calendar-time helpers that never fail loudly: a failed conversion gives an all-zero `tm`.
#pragma once

#include <ctime>
#include <locale>
#include <optional>
#include <string>

std::tm getUtcTime(const std::time_t &time);
std::optional<std::tm> getLocalTimeOpt(const std::time_t &time, bool quiet = false);
std::tm getLocalTime(const std::time_t &time, bool quiet = false);
// strftime-style formatting through the time-put facet of `locale` (the global locale when absent).
std::string formatTime(const char *format, const std::tm &tm, const std::optional<std::locale> &locale = std::nullopt);
std::string formatLocalDateTime(const char *format, const std::time_t &time);
std::string formatLocalDateTimeNow(const char *format);
std::string formatTimeClassicLocale(const std::tm &tm);
