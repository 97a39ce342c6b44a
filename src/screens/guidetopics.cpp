// The game guide's interface: opening, reopening and closing its screen, adding topics by id or wildcard and
// applying their show flags, shutting the guide down and its saved state.
#include "src/screens/guidetopics.h"

#include "lib/framework/debug.h"
#include "lib/widget/screen.h"
#include "src/hci/interfacescreen.h"
#include "src/screens/guideform.h"
#include "src/screens/guideregistry.h"

namespace
{
using OnTopicClosed = std::function<void(const std::string &)>;

// Suppresses only the automatic showing of topics: they are still registered, and showGameGuide()
// still opens the guide.
bool disableTopicPopups = false;

// Stays set after the guide is closed, so that the next opening reuses the screen;
// shutdownGameGuide() is what drops it.
std::shared_ptr<VxGameGuideScreen> psCurrentGameGuideScreen;

// Sets a flag on the form and rebuilds nothing itself. Without a screen there is nothing to mark.
void markSidebarForRefresh()
{
	if (psCurrentGameGuideScreen)
	{
		if (auto form = psCurrentGameGuideScreen->getGuideForm())
		{
			form->m_sidebarNeedsRefresh = true;
		}
	}
}

std::shared_ptr<VxGameGuideScreen> createGuideScreen(const std::function<void()> &onClose, bool expandSidebar)
{
	auto screen = VxGameGuideScreen::make(onClose, expandSidebar);
	ASSERT_OR_RETURN(nullptr, screen != nullptr, "Failed to create screen");
	widgRegisterOverlayScreenAbove(screen, psWScreen);
	psCurrentGameGuideScreen = screen;
	return screen;
}

std::shared_ptr<VxGameGuideScreen> createOrGetGuideScreen(const std::function<void()> &onClose, bool expandSidebar)
{
	if (psCurrentGameGuideScreen)
	{
		// A closed screen is kept but no longer registered, so it goes back above psWScreen. The
		// window may have been resized meanwhile; passing w - 1 and h - 1 as the old size makes
		// the old and new sizes differ in any case.
		if (!widgIsRegisteredOverlayScreen(psCurrentGameGuideScreen))
		{
			widgRegisterOverlayScreenAbove(psCurrentGameGuideScreen, psWScreen);
			const unsigned w = unsigned(widgScreenWidth()), h = unsigned(widgScreenHeight());
			psCurrentGameGuideScreen->screenSizeDidChange(w - 1, h - 1, w, h);
		}
		// Runs for a guide that is already open too, so the latest caller's onClose and sidebar
		// choice are passed on.
		psCurrentGameGuideScreen->reopeningScreen(onClose, expandSidebar);
		return psCurrentGameGuideScreen;
	}
	psCurrentGameGuideScreen = createGuideScreen(onClose, expandSidebar);
	ASSERT_OR_RETURN(nullptr, psCurrentGameGuideScreen != nullptr, "Failed to create game guide screen?");
	return psCurrentGameGuideScreen;
}

bool showGuideTopicImmediately(const std::string &topicId, const OnTopicClosed &onTopicClosed)
{
	auto screen = createOrGetGuideScreen([] {}, false);
	ASSERT_OR_RETURN(false, screen != nullptr, "Failed to open game guide screen?");
	auto form = screen->getGuideForm();
	ASSERT_OR_RETURN(false, form != nullptr, "No guide form?");
	// Hidden before resizeToIdeal(), so that the form is sized for the topic without the sidebar.
	form->m_sidebarVisible = false;
	form->resizeToIdeal();
	form->showGuideTopic(topicId, onTopicClosed);
	return true;
}

bool addLoadedGuideTopic(const std::shared_ptr<VxGuideTopic> &topic, int showFlags, const OnTopicClosed &onTopicClosed)
{
	// A null node means nothing new was registered. The flags then go to the node already stored
	// under that id with newlyAdded false, so SHOWTOPIC_FIRSTADD does not select it.
	const auto node = guideTopicsRegistry->addTopicImpl(topic, false);
	if (node)
	{
		markSidebarForRefresh();
	}
	if (showFlags != 0)
	{
		if (node)
		{
			handleShowTopicFlags(node, showFlags, true, onTopicClosed);
		}
		else if (const auto it = guideTopicsRegistry->topicsById.find(topic->id);
		         it != guideTopicsRegistry->topicsById.end())
		{
			handleShowTopicFlags(it->second, showFlags, false, onTopicClosed);
		}
	}
	return node != nullptr;
}

bool addGuideTopicImpl(const std::string &topicId, int showFlags, const OnTopicClosed &onTopicClosed,
                       const std::unordered_set<std::string> &excludedTopicIds)
{
	VxGuideTopicsRegistry &registry = *guideTopicsRegistry;
	// Asking again for a registered topic can still show it, but the result is false because
	// nothing was added.
	if (const auto it = registry.topicsById.find(topicId); it != registry.topicsById.end())
	{
		debug(LOG_VX, "Guide topic with identifier \"%s\" was already added", topicId.c_str());
		handleShowTopicFlags(it->second, showFlags, false, onTopicClosed);
		return false;
	}
	if (!topicId.empty() && topicId.back() == '*')
	{
		// "units::*" and "units::**" both leave the category "units::"; the second star only adds
		// the sub-folders.
		const bool recursive = topicId.size() >= 2 && topicId[topicId.size() - 2] == '*';
		const std::string categoryId = topicId.substr(0, topicId.size() - (recursive ? 2 : 1));
		std::vector<VxGuideTopicsRegistry::Node> added;
		const auto onTopic = [&](const std::shared_ptr<VxGuideTopic> &topic)
		{
			if (auto node = registry.addTopicImpl(topic, false))
			{
				markSidebarForRefresh();
				added.push_back(std::move(node));
			}
		};
		if (loadWildcardTopicIds(categoryId, recursive, excludedTopicIds, onTopic))
		{
			// The flags are applied after the whole category is registered, so the guide does not
			// open on a half-filled one.
			if (showFlags != 0 && !disableTopicPopups)
			{
				for (const auto &node : added)
				{
					if (handleShowTopicFlags(node, showFlags, true, onTopicClosed))
					{
						break; // at most one topic of a wildcard is shown
					}
				}
			}
			return true;
		}
	}
	// Reached by a plain id and also by a wildcard that was refused, which is then tried as a
	// plain id.
	ASSERT(excludedTopicIds.empty(), "excludedTopicIDs provided, but did not specify a wildcard topic ID to add");
	const auto topic = loadVXGuideTopicByTopicId(topicId);
	if (!topic)
	{
		debug(LOG_ERROR, "Failed to open / load guide topic: %s", topicId.c_str());
		return false;
	}
	return addLoadedGuideTopic(topic, showFlags, onTopicClosed);
}
} // namespace

bool addGuideTopic(const std::string &topicId, int showFlags, const std::unordered_set<std::string> &excludedTopicIds)
{
	return addGuideTopicImpl(topicId, showFlags, OnTopicClosed(), excludedTopicIds);
}

bool handleShowTopicFlags(const std::shared_ptr<VxWrappedGuideTopic> &node, int showFlags, bool newlyAdded,
                          const OnTopicClosed &onTopicClosed)
{
	// Zero flags ask for nothing: the result is true, no topic is shown and node is not looked at.
	if (showFlags == 0)
	{
		return true;
	}
	// With SHOWTOPIC_FIRSTADD, a topic registered earlier is not selected. When both flags are
	// given, both conditions must hold.
	const bool selected = newlyAdded || (showFlags & SHOWTOPIC_FIRSTADD) == 0;
	if (!node)
	{
		return false;
	}
	if ((showFlags & SHOWTOPIC_NEVERVIEWED) != 0)
	{
		const auto prefs = guideTopicsRegistry->getTopicPrefs(node);
		// Viewing counts per version: a topic last read at "0" whose file now says "1" is shown
		// again, as is one without a stored version.
		if (prefs && prefs->lastReadVersion && *prefs->lastReadVersion == node->topic->version)
		{
			return false;
		}
	}
	if (!selected)
	{
		return false;
	}
	// Disabled pop-ups do not change the result, which tells whether the topic was selected and
	// not whether it was opened.
	if (!disableTopicPopups)
	{
		showGuideTopicImmediately(node->topic->id, onTopicClosed);
	}
	return true;
}

void shutdownGameGuide()
{
	guideTopicsRegistry->clear();
	// Closed through the pointer before the pointer is dropped, so the next game builds a new
	// screen.
	if (psCurrentGameGuideScreen)
	{
		psCurrentGameGuideScreen->closeScreen(true);
	}
	psCurrentGameGuideScreen.reset();
	disableTopicPopups = false;
}

bool guideHasTopics()
{
	return !guideTopicsRegistry->topLevelTopics.empty();
}

bool showGameGuide(const std::function<void()> &onClose, bool expandSidebar)
{
	auto screen = createOrGetGuideScreen(onClose, expandSidebar);
	if (!screen)
	{
		return false;
	}
	if (auto form = screen->getGuideForm())
	{
		form->showFirstGuideTopicIfNeeded();
	}
	return true;
}

void closeGameGuide()
{
	if (psCurrentGameGuideScreen)
	{
		psCurrentGameGuideScreen->closeScreen(true);
	}
}

std::shared_ptr<VxGameGuideScreen> currentGameGuideScreen()
{
	return psCurrentGameGuideScreen;
}

std::vector<std::string> saveLoadedGuideTopics()
{
	return guideTopicsRegistry->saveLoadedTopics();
}

bool restoreLoadedGuideTopics(const std::vector<std::string> &topicIds)
{
	// No result is taken from the registry, so the function returns true whatever the list holds.
	guideTopicsRegistry->restoreLoadedTopics(topicIds);
	return true;
}

bool getDisableGuideTopicPopups()
{
	return disableTopicPopups;
}

void setDisableGuideTopicPopups(bool disabled)
{
	disableTopicPopups = disabled;
}
