// A full disk for a test: while one of these lives, every write of the process stops at the given file size.
#pragma once

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit
{
public:
	explicit FileSizeLimit(rlim_t bytes) : oldHandler(std::signal(SIGXFSZ, SIG_IGN))
	{
		getrlimit(RLIMIT_FSIZE, &old);
		rlimit small = old;
		small.rlim_cur = bytes;
		setrlimit(RLIMIT_FSIZE, &small);
	}
	~FileSizeLimit()
	{
		setrlimit(RLIMIT_FSIZE, &old);
		std::signal(SIGXFSZ, oldHandler);
	}
	FileSizeLimit(const FileSizeLimit &) = delete;
	FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
	rlimit old{};
	void (*oldHandler)(int);
};
