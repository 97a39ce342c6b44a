// "stats.db": facts about this installation kept across runs (the first launch date, the guide
// topics' bookmarks and last-read versions). One lock orders every query.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace SQLite
{
class Database;
class Statement;
}

class ActivityDBProtocol
{
public:
	struct GuideTopicPrefs
	{
		std::optional<std::string> lastReadVersion;
		bool bookmarked = false;
	};
	virtual ~ActivityDBProtocol() = default;
	virtual std::string getFirstLaunchDate() const = 0;
	virtual std::optional<GuideTopicPrefs> getGuideTopicPrefs(const std::string &topicId) = 0;
	virtual bool setGuideTopicPrefs(const std::string &topicId, const GuideTopicPrefs &prefs) = 0;
};

class ActivityDatabase : public ActivityDBProtocol
{
public:
	// Opens or creates the file; throws (std::exception) on any SQLite failure.
	explicit ActivityDatabase(const std::string &dbPath);
	~ActivityDatabase() override;
	std::string getFirstLaunchDate() const override;
	std::optional<GuideTopicPrefs> getGuideTopicPrefs(const std::string &topicId) override;
	bool setGuideTopicPrefs(const std::string &topicId, const GuideTopicPrefs &prefs) override;
	std::optional<std::string> getValue(const std::string &name) const;

private:
	mutable std::mutex mutex;
	std::unique_ptr<SQLite::Database> db;
	std::unique_ptr<SQLite::Statement> readValue, insertValue, updateValue, readTopic, insertTopic, updateTopic;
};
