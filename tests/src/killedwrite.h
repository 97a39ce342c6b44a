// Runs a write in a child process that is killed just before one of its renames in the write folder, to see what a
// kill at that moment leaves for the next start.
#pragma once

#include "lib/framework/file.h"

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace killedwrite
{
enum class Outcome
{
	Killed,   // stopped before its rename number `rename`
	Finished, // made fewer renames than that and ended
	Failed    // ended otherwise (a crash, a hang past the alarm)
};

// `rename` counts from 0. The child shares nothing with this process afterwards but the files it wrote.
inline Outcome runKilledBeforeRename(int rename, const std::function<void()> &write)
{
	const pid_t child = fork();
	if (child == 0)
	{
		alarm(60); // a write that hangs ends the child, and the parent sees it failed
		int seen = 0;
		setWriteDirRenameObserver(
		    [&](const char *, const char *)
		    {
			    if (seen++ == rename)
			    {
				    raise(SIGKILL);
			    }
		    });
		write();
		_exit(0);
	}
	int status = 0;
	if (child < 0 || waitpid(child, &status, 0) != child)
	{
		return Outcome::Failed;
	}
	if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
	{
		return Outcome::Killed;
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Finished : Outcome::Failed;
}
} // namespace killedwrite
