// A file swapped for another by its name, over and over, while a reader opens it: what a reader that looks at a name
// and then opens the name again would be fooled by.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <stdio.h>
#include <thread>
#include <unistd.h>

// How far the reads got while the two names were being exchanged.
struct SwapRace
{
	bool finished; // every read ended while the swapping went on
	int reads;     // how many had ended by then
};

// Runs `read` `times` times on another thread while the names `name` and `other` are exchanged (files, folders or
// named pipes alike), for at most `limit`. A read held in a pipe's open or read is then let go by a writer that
// opens and closes at once, so that the test ends either way.
inline SwapRace raceSwaps(const std::filesystem::path &name, const std::filesystem::path &other, int times,
                          std::chrono::seconds limit, const std::function<void()> &read)
{
	std::atomic<bool> done{false};
	std::atomic<int> reads{0};
	std::thread reader(
	    [&]
	    {
		    for (int i = 0; i < times; ++i, ++reads)
		    {
			    read();
		    }
		    done = true;
	    });
	const auto until = std::chrono::steady_clock::now() + limit;
	bool swapped = true;
	while (!done && std::chrono::steady_clock::now() < until && swapped)
	{
		swapped = renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
	}
	EXPECT_TRUE(swapped) << "the names could not be exchanged";
	const SwapRace race{done, reads};
	while (!done)
	{
		for (const std::filesystem::path &p : {name, other})
		{
			const int fd = std::filesystem::is_fifo(p) ? open(p.c_str(), O_WRONLY | O_NONBLOCK) : -1;
			if (fd >= 0)
			{
				close(fd);
			}
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	reader.join();
	return race;
}
