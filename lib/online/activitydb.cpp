/*
 * Keeps a key-value table and a table of guide topics in one SQLite file, and reads and writes
 * them through statements prepared once in the constructor. The statements are shared by all
 * callers, so a query takes the lock, binds, steps and resets before the lock is released. SQLite
 * failures after construction are caught and logged, and the caller sees an empty result or false.
 * Writes to a topic run in a transaction, so they take effect together or not at all.
 */
#include "lib/online/activitydb.h"

#include "lib/framework/debug.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace
{
// Resetting can throw again for an error of the last step. Catching it here lets the callers reset
// inside their own catch blocks without a second exception escaping.
void resetStatement(SQLite::Statement &statement)
{
	try
	{
		statement.reset();
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failed to reset prepared statement; error: %s", e.what());
	}
}
} // namespace

ActivityDatabase::ActivityDatabase(const std::string &dbPath)
    : db(std::make_unique<SQLite::Database>(dbPath, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE))
{
	// SQLite cannot switch to or from WAL inside a transaction, so this comes before one is
	// opened.
	db->exec("PRAGMA journal_mode=WAL");
	SQLite::Transaction transaction(*db);
	if (!db->tableExists("general_kv_storage"))
		db->exec("CREATE TABLE general_kv_storage (local_id INTEGER PRIMARY KEY, name TEXT UNIQUE, value TEXT)");
	// The name is UNIQUE, so on later runs the insert is ignored and the first date stays.
	db->exec("INSERT OR IGNORE INTO general_kv_storage(name, value) VALUES(\"first_launch\", date('now'))");
	if (!db->tableExists("guidetopics"))
		db->exec("CREATE TABLE guidetopics (topicid TEXT UNIQUE NOT NULL, lastread TEXT, bookmarked INTEGER)");
	transaction.commit();

	// Preparing a statement fails when its table is missing, so this waits until both tables
	// exist.
	readValue = std::make_unique<SQLite::Statement>(*db, "SELECT value FROM general_kv_storage WHERE name = ?");
	insertValue =
	    std::make_unique<SQLite::Statement>(*db, "INSERT OR IGNORE INTO general_kv_storage(name, value) VALUES(?, ?)");
	updateValue = std::make_unique<SQLite::Statement>(*db, "UPDATE general_kv_storage SET value = ? WHERE name = ?");
	readTopic =
	    std::make_unique<SQLite::Statement>(*db, "SELECT lastread, bookmarked FROM guidetopics WHERE topicid = ?");
	insertTopic = std::make_unique<SQLite::Statement>(*db, "INSERT OR IGNORE INTO guidetopics(topicid) VALUES(?)");
	updateTopic =
	    std::make_unique<SQLite::Statement>(*db, "UPDATE guidetopics SET lastread = ?, bookmarked = ? WHERE topicid = ?");
}

ActivityDatabase::~ActivityDatabase()
{
	// Statements are finalised, the last made first, before the connection closes.
	updateTopic.reset();
	insertTopic.reset();
	readTopic.reset();
	updateValue.reset();
	insertValue.reset();
	readValue.reset();
	db.reset();
}

std::optional<std::string> ActivityDatabase::getValue(const std::string &name) const
{
	if (name.empty())
		return std::nullopt;
	std::lock_guard<std::mutex> lock(mutex);
	std::optional<std::string> result;
	try
	{
		readValue->bind(1, name);
		if (readValue->executeStep())
			result = readValue->getColumn(0).getString();
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failure to query database for key; error: %s", e.what());
		result.reset();
	}
	// Runs after success and failure alike: a statement that has been stepped must be reset before
	// it can be bound again, and one left on a row keeps its read open.
	resetStatement(*readValue);
	return result;
}

std::string ActivityDatabase::getFirstLaunchDate() const
{
	// getValue takes the lock, which is not recursive, so it must not be held here.
	auto value = getValue("first_launch");
	ASSERT_OR_RETURN(std::string(), value.has_value(), "Should always be initialized");
	return *value;
}

std::optional<ActivityDBProtocol::GuideTopicPrefs> ActivityDatabase::getGuideTopicPrefs(const std::string &topicId)
{
	std::lock_guard<std::mutex> lock(mutex);
	std::optional<GuideTopicPrefs> result;
	try
	{
		readTopic->bind(1, topicId);
		if (readTopic->executeStep())
		{
			GuideTopicPrefs prefs;
			SQLite::Column lastRead = readTopic->getColumn(0);
			// NULL means that no version was recorded and leaves lastReadVersion unset, which
			// differs from an empty text.
			if (!lastRead.isNull())
				prefs.lastReadVersion = lastRead.getString();
			prefs.bookmarked = readTopic->getColumn(1).getInt64() != 0;
			result = prefs;
		}
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failure to query database for key; error: %s", e.what());
		result.reset();
	}
	resetStatement(*readTopic);
	return result;
}

bool ActivityDatabase::setGuideTopicPrefs(const std::string &topicId, const GuideTopicPrefs &prefs)
{
	std::lock_guard<std::mutex> lock(mutex);
	// Declared outside the try block so that the catch block can still reach it.
	std::optional<SQLite::Transaction> transaction;
	try
	{
		transaction.emplace(*db);
		// The insert makes sure a row exists and is ignored when the topic is already there; the
		// update then fills in both new and old rows.
		insertTopic->bind(1, topicId);
		insertTopic->exec();
		// Binding an index without a value stores NULL, which also clears a version saved earlier.
		if (prefs.lastReadVersion)
			updateTopic->bind(1, *prefs.lastReadVersion);
		else
			updateTopic->bind(1);
		updateTopic->bind(2, prefs.bookmarked ? 1 : 0);
		updateTopic->bind(3, topicId);
		// exec returns the number of changed rows. 0 is only logged, and the transaction is still
		// committed.
		if (updateTopic->exec() == 0)
			debug(LOG_WARNING, "Failed to update value for key (%s)", topicId.c_str());
		resetStatement(*insertTopic);
		resetStatement(*updateTopic);
		transaction->commit();
		return true;
	}
	catch (const std::exception &e)
	{
		transaction.reset(); // rolls back what was not committed
		debug(LOG_ERROR, "Update / insert failed; error: %s", e.what());
		resetStatement(*insertTopic);
		resetStatement(*updateTopic);
		return false;
	}
}
