// The built-in rich-presence kit: no client runs on this platform, so it only says so once.
#include "lib/online/presencekit.h"

#include "lib/framework/debug.h"

namespace presencekit
{
namespace
{
class NoClientKit : public Kit
{
public:
	void initialise(const std::string &, const Handlers &, int, const char *) override
	{
		if (!told)
			debug(LOG_INFO, "Rich presence: no presence client is running on this platform");
		told = true;
	}
	void updatePresence(const Presence &) override {}
	void clearPresence() override {}
	void runCallbacks() override {}
	void respond(const std::string &, int) override {}
	void shutdown() override {}

private:
	bool told = false;
};

std::unique_ptr<Kit> &current()
{
	static std::unique_ptr<Kit> installed = std::make_unique<NoClientKit>();
	return installed;
}
} // namespace

Kit &kit()
{
	return *current();
}

void setKit(std::unique_ptr<Kit> replacement)
{
	current() = replacement ? std::move(replacement) : std::make_unique<NoClientKit>();
}
} // namespace presencekit
