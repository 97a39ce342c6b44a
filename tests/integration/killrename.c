/* Put before the C library with LD_PRELOAD, it kills the program just before one of its renames: the real program
 * is stopped between the steps of its own writes, as a kill or a power cut would stop it. VX_KILL_RENAME_MATCH
 * names a part of the paths that count; VX_KILL_AT_RENAME the number, from 0, of the counted rename that is not
 * made. Without both, every rename goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

int rename(const char *from, const char *to)
{
	static int (*realRename)(const char *, const char *);
	static long counted;
	const char *match = getenv("VX_KILL_RENAME_MATCH");
	const char *at = getenv("VX_KILL_AT_RENAME");
	if (realRename == NULL)
	{
		*(void **)&realRename = dlsym(RTLD_NEXT, "rename");
	}
	if (match != NULL && at != NULL && from != NULL && to != NULL && (strstr(from, match) || strstr(to, match)))
	{
		if (counted++ == atol(at))
		{
			raise(SIGKILL);
		}
	}
	return realRename(from, to);
}
