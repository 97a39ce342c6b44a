// VxConfig: opening with overlays, group/array navigation, typed reads and write-back.
#include "lib/framework/vxconfig.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/jsonfile.h"

#include <physfs.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using Json = nlohmann::json;

namespace
{
// Applies `overlay` to `base` member by member: objects merge, null removes, anything else replaces.
void mergeOverlay(Json &base, const Json &overlay)
{
	// With base {"a":{"x":1,"y":2},"b":3}, the overlay {"a":{"x":null,"z":4},"b":5} gives
	// {"a":{"y":2,"z":4},"b":5}.
	for (auto it = overlay.begin(); it != overlay.end(); ++it)
	{
		const Json &v = it.value();
		// Only the key's presence is tested, not that its value is an object: merging members into
		// a number throws from the nested call. An object under a new key is copied whole by the
		// next branch, nulls inside it included.
		if (v.is_object() && base.is_object() && base.contains(it.key()))
		{
			mergeOverlay(base[it.key()], v);
		}
		else if (!v.is_null())
		{
			base[it.key()] = v;
		}
		else if (base.is_object())
		{
			base.erase(it.key());
		}
		else if (!base.is_null())
		{
			// Assigning a member to a plain value throws in the library; this makes removing one
			// fail alike, so the caller rejects both. Removing from null is simply nothing to do.
			throw Json::type_error::create(307, std::string("cannot use erase() with ") + base.type_name(), &base);
		}
	}
}

// The text of a loaded buffer (loadFile guarantees a terminating zero).
size_t jsonSize(const Json &v)
{
	if (v.is_null())
	{
		return 0;
	}
	// A string or number counts as one item, whatever its length.
	return (v.is_array() || v.is_object()) ? v.size() : 1;
}
} // namespace

// The member initialisers have already set up an empty, usable root object with the cursor on it,
// so load() may return early and leave a document that can be walked.
VxConfig::VxConfig(const VxString &name, warning mode) : mPath(name), mMode(mode)
{
	load();
}

void VxConfig::load()
{
	const char *path = mPath.toUtf8().c_str();
	if (!PHYSFS_exists(path))
	{
		// In read-write mode a missing file is no error: the document starts empty and stays
		// usable.
		if (mMode == OpenReadOnly)
		{
			mUsable = false;
		}
		else if (mMode == OpenReadOnlyRequired)
		{
			debug(LOG_FATAL, "Missing required file %s", path);
			abort();
		}
		return;
	}

	std::vector<char> bytes;
	if (!loadFileToBufferVector(path, bytes, true, false, kJsonMaxFileBytes))
	{
		mUsable = false;
		// Checked by the destructor, which then leaves the file on disk untouched.
		mLoadFailed = true;
		debug(LOG_FATAL, "Could not open \"%s\"", path);
		return;
	}
	const std::string text(bytes.begin(), bytes.end());

	Json parsed;
	try
	{
		parsed = vxParseJsonDocument(text.data(), text.data() + text.size());
	}
	catch (const Json::parse_error &e)
	{
		ASSERT(false, "JSON document from %s is invalid: %s", path, e.what());
		// Carries on as an empty object, so overlays can still supply members and reads otherwise
		// fall back to their defaults.
		parsed = Json::object();
	}
	catch (...)
	{
		debug(LOG_FATAL, "Unexpected exception parsing JSON %s", path);
		parsed = Json::object();
	}
	ASSERT(!parsed.is_null(), "JSON document from %s is null", path);
	if (!parsed.is_object())
	{
		ASSERT(false, "JSON document from %s is not an object. Read: \n%s", path, text.c_str());
		mRoot = Json::object();
		mUsable = false;
		return;
	}
	mRoot = std::move(parsed);
	// Must follow the assignment to mRoot, because each overlay is merged into the document as it
	// then stands.
	applyOverlays();
	debug(LOG_SAVE, "Opening %s", path);
	pCurrentObj = &mRoot;
}

void VxConfig::applyOverlays()
{
	// The set sorts the folder names, so the merge order does not depend on enumeration order.
	// When "a" and "b" change the same key, "b" is applied last and wins.
	std::set<std::string> folders;
	if (PHYSFS_exists("diffs"))
	{
		VX_PHYSFS_enumerateFolders("diffs",
		                           [&](const char *folder)
		                           {
			                           folders.insert(folder);
			                           return true;
		                           });
	}
	const char *path = mPath.toUtf8().c_str();
	for (const std::string &folder : folders)
	{
		const std::string overlayPath = "diffs/" + folder + "/" + mPath.toUtf8();
		if (!PHYSFS_exists(overlayPath.c_str()))
		{
			continue;
		}
		std::string text;
		std::vector<char> bytes;
		if (loadFileToBufferVector(overlayPath.c_str(), bytes, true, false, kJsonMaxFileBytes))
		{
			text.assign(bytes.begin(), bytes.end());
		}
		else
		{
			debug(LOG_FATAL, "jsondiff file \"%s\" could not be opened!", overlayPath.c_str());
		}

		// Stays null if parsing throws, so the object test below skips this folder and the loop
		// goes on with the next.
		Json overlay;
		try
		{
			overlay = vxParseJsonDocument(text.data(), text.data() + text.size());
		}
		catch (const Json::parse_error &e)
		{
			ASSERT(false, "JSON diff from %s is invalid: %s", path, e.what());
		}
		catch (...)
		{
			debug(LOG_FATAL, "Unexpected exception parsing JSON diff from %s", path);
		}
		ASSERT(!overlay.is_null(), "JSON diff from %s is null", path);
		if (!overlay.is_object())
		{
			ASSERT(false, "JSON diff from %s is not an object. Read: \n%s", path, text.c_str());
			continue;
		}
		// Merging works on a copy because it can throw halfway; mRoot is replaced only after
		// success and never holds half an overlay.
		Json merged = mRoot;
		try
		{
			mergeOverlay(merged, overlay);
		}
		catch (const Json::exception &e)
		{
			// A value that is not an object cannot take members: the whole overlay is left out.
			ASSERT(false, "JSON diff %s could not be merged: %s", overlayPath.c_str(), e.what());
			continue;
		}
		mRoot = std::move(merged);
		debug(LOG_INFO, "jsondiff \"%s\" loaded and merged", overlayPath.c_str());
	}
}

VxConfig::~VxConfig()
{
	if (mMode == OpenReadWrite && !mLoadFailed)
	{
		// A group still open in this mode lives outside mRoot until endGroup() stores it, so its
		// values would be absent from the text written here.
		ASSERT(mObjStack.empty(), "Some json groups have not been closed, stack size %zu.", mObjStack.size());
		// The replace handler substitutes invalid UTF-8 instead of throwing; an exception leaving
		// a destructor would end the process.
		const std::string text = mRoot.dump(4, ' ', false, Json::error_handler_t::replace) + "\n";
		// saveFile() is given a 32-bit size, so a longer text is not written at all rather than
		// with a truncated length.
		if (debugAssert(text.size() <= std::numeric_limits<uint32_t>::max(),
		                "jsonString.size (%zu) exceeds UDWORD::max", text.size()))
		{
			saveFile(mPath.toUtf8().c_str(), text.c_str(), static_cast<uint32_t>(text.size()));
		}
	}
	debug(LOG_SAVE, "%s %s", mMode == OpenReadWrite ? "Saving" : "Closing", mPath.toUtf8().c_str());
}

std::string VxConfig::compactStringRepresentation(bool ensureAscii) const
{
	// An indent of -1 puts everything on one line. Only mRoot is printed: in read-write mode,
	// groups and arrays still open are not in it yet.
	return mRoot.dump(-1, ' ', ensureAscii, Json::error_handler_t::replace);
}

// Makes a detached object for the cursor to stand on, newest at the front. The list keeps element
// addresses stable, which pCurrentObj and mObjStack rely on while further objects are added.
Json &VxConfig::pushNewObject()
{
	mNewObjects.emplace_front(Json::object());
	return mNewObjects.front();
}

// Frees the newest detached object only if the cursor stands on it, so a cursor inside the
// document is left alone. Afterwards pCurrentObj may dangle: callers must set it again at once.
void VxConfig::popNewObjectIfCurrent()
{
	if (!mNewObjects.empty() && &mNewObjects.front() == pCurrentObj)
	{
		mNewObjects.pop_front();
	}
}

// Pushes the name and the cursor on every path, so each call needs its endGroup(), even when it
// returned false.
bool VxConfig::beginGroup(const VxString &name)
{
	mNameStack.push_back(mCurrentName);
	mObjStack.push_back(pCurrentObj);
	mCurrentName = name;
	if (mMode == OpenReadWrite)
	{
		// The group starts empty even if the key already exists, and endGroup() then replaces the
		// old value with it. Until then its members cannot be seen from the enclosing object.
		pCurrentObj = &pushNewObject();
		return true;
	}
	if (pCurrentObj == nullptr || !pCurrentObj->is_object() || !pCurrentObj->contains(name.toUtf8()))
	{
		// A missing group reads as an empty object, so lookups inside it give their defaults and
		// nested groups are missing too.
		pCurrentObj = &pushNewObject();
		return false;
	}
	Json &memberValue = (*pCurrentObj)[name.toUtf8()];
	ASSERT(memberValue.is_object(), "%s: beginGroup() on non-object key \"%s\"", mPath.toUtf8().c_str(),
	       name.toUtf8().c_str());
	pCurrentObj = &memberValue;
	return true;
}

// Reading only moves the cursor back. Writing copies the detached object into its parent first,
// under mCurrentName, which is why the enclosing name is restored last.
void VxConfig::endGroup()
{
	ASSERT_OR_RETURN(, !mObjStack.empty(), "An endGroup() too much!");
	if (mMode != OpenReadWrite)
	{
		popNewObjectIfCurrent();
		pCurrentObj = mObjStack.back();
		mObjStack.pop_back();
	}
	else
	{
		Json *group = pCurrentObj;
		pCurrentObj = mObjStack.back();
		mObjStack.pop_back();
		if (!mNewObjects.empty() && &mNewObjects.front() == group)
		{
			if (pCurrentObj != nullptr)
			{
				try
				{
					(*pCurrentObj)[mCurrentName.toUtf8()] = *group;
				}
				catch (const Json::exception &e)
				{
					ASSERT(false, "Cannot store group \"%s\": %s", mCurrentName.toUtf8().c_str(), e.what());
				}
			}
			// Only now may the detached object go, as the parent has taken its copy.
			mNewObjects.pop_front();
		}
		else
		{
			debug(LOG_INFO, "Got it");
		}
	}
	mCurrentName = mNameStack.back();
	mNameStack.pop_back();
}

void VxConfig::beginArray(const VxString &name)
{
	mNameStack.push_back(mCurrentName);
	mObjStack.push_back(pCurrentObj);
	mCurrentName = name;
	// An array begun inside another one takes over mArray. The depth saved with the outer array
	// tells endArray() when to bring it back; moving a JSON array hands over its storage, so
	// pointers to its items stay valid.
	if (!debugAssert(mArray.is_null() || mArray.empty(), "beginArray() cannot be nested"))
	{
		// The open array's items may be current further up the stack: keep them alive until this one ends.
		mSavedArrays.emplace_back(mObjStack.size(), std::move(mArray));
		mArray = Json::array();
	}
	if (mMode == OpenReadWrite)
	{
		// The first item is open at once; values set now belong to it, and nextArrayItem() is
		// needed only between items.
		pCurrentObj = &pushNewObject();
		return;
	}
	if (pCurrentObj == nullptr || !pCurrentObj->is_object() || !pCurrentObj->contains(name.toUtf8()))
	{
		// The cursor stays on the enclosing object, so check remainingArrayItems() before reading:
		// here it gives 0, while lookups would find the enclosing object's members.
		return;
	}
	const Json &memberValue = (*pCurrentObj)[name.toUtf8()];
	ASSERT(memberValue.is_array(), "%s: beginArray() on non-array key \"%s\"", mPath.toUtf8().c_str(),
	       name.toUtf8().c_str());
	// A copy, because reading consumes the items by erasing them; the document itself stays whole.
	mArray = memberValue;
	if (mArray.is_null() || mArray.empty())
	{
		return;
	}
	// The items are read from the back, so that each step drops one in constant time (from the front, a long array
	// took time that grows with the square of its length).
	if (mArray.is_array())
	{
		std::reverse(mArray.begin(), mArray.end());
	}
	Json &first = mArray.is_array() ? mArray.back() : mArray.is_object() ? *mArray.begin() : mArray;
	ASSERT(first.is_object(), "%s: beginArray() on non-object array \"%s\"", mPath.toUtf8().c_str(),
	       name.toUtf8().c_str());
	pCurrentObj = &first;
}

// When reading, drops the current item and moves to the next; when writing, stores the current
// item and opens an empty one. Groups opened inside the item must be closed first, as the cursor
// is taken to be on the item.
void VxConfig::nextArrayItem()
{
	if (mMode != OpenReadWrite)
	{
		if (mArray.is_null() || mArray.empty())
		{
			return;
		}
		if (mArray.is_array())
		{
			// The array was reversed, so its last element is the item just read.
			mArray.erase(mArray.end() - 1);
		}
		else if (mArray.is_object())
		{
			mArray.erase(mArray.begin());
		}
		else
		{
			mArray = Json::array();
		}
		if (!mArray.empty())
		{
			pCurrentObj = mArray.is_array() ? &mArray.back() : &*mArray.begin();
		}
		else
		{
			// Past the last item the cursor stands on an empty object, so reads give defaults.
			// Further calls return early above and add no more of these.
			pCurrentObj = &pushNewObject();
		}
		return;
	}
	if (!mArray.is_array())
	{
		mArray = Json::array();
	}
	// Copied before the detached object is freed. An empty item is stored here too, unlike in
	// endArray().
	mArray.push_back(pCurrentObj ? *pCurrentObj : Json::object());
	popNewObjectIfCurrent();
	pCurrentObj = &pushNewObject();
}

size_t VxConfig::remainingArrayItems() const
{
	// While reading, the current item counts: an array of three gives 3 after beginArray(), 2
	// after one nextArrayItem() and 0 after the third. While writing, it is the number of items
	// stored so far.
	return jsonSize(mArray);
}

void VxConfig::endArray()
{
	ASSERT_OR_RETURN(, !mObjStack.empty(), "An endArray() too much!");
	if (mMode != OpenReadWrite)
	{
		// Only the array's own end placeholder goes: an absent or empty array left the enclosing value current,
		// and when that is a missing group's placeholder, dropping it would leave the group reading freed memory.
		if (pCurrentObj != mObjStack.back())
		{
			popNewObjectIfCurrent();
		}
		pCurrentObj = mObjStack.back();
		mObjStack.pop_back();
	}
	else
	{
		// An empty last item is dropped, so a caller may call nextArrayItem() after every item:
		// two items and two calls store two elements, not three.
		if (pCurrentObj != nullptr && !pCurrentObj->empty())
		{
			if (!mArray.is_array())
			{
				mArray = Json::array();
			}
			mArray.push_back(*pCurrentObj);
		}
		popNewObjectIfCurrent();
		pCurrentObj = mObjStack.back();
		mObjStack.pop_back();
		// An array without items is not stored, so its key is not added and an existing value
		// under it stays.
		if (!mArray.empty())
		{
			if (debugAssert(pCurrentObj != nullptr, "pCurrentObj is null"))
			{
				try
				{
					(*pCurrentObj)[mCurrentName.toUtf8()] = mArray;
				}
				catch (const Json::exception &e)
				{
					ASSERT(false, "Cannot store array \"%s\": %s", mCurrentName.toUtf8().c_str(), e.what());
				}
			}
		}
	}
	mCurrentName = mNameStack.back();
	mNameStack.pop_back();
	mArray = Json::array();
	// The stack is already popped, hence the + 1. An inner array begun at depth 2 saved the outer
	// one with 2; closing it leaves one entry, and 1 + 1 matches.
	if (!mSavedArrays.empty() && mSavedArrays.back().first == mObjStack.size() + 1)
	{
		mArray = std::move(mSavedArrays.back().second);
		mSavedArrays.pop_back();
	}
}

// The common lookup behind the typed reads. It searches only the current object, without
// descending, and the pointer refers into the document, so it must not be kept across changes.
const Json *VxConfig::member(const VxString &key) const
{
	if (pCurrentObj == nullptr || !pCurrentObj->is_object())
	{
		return nullptr;
	}
	const auto it = pCurrentObj->find(key.toUtf8());
	return it == pCurrentObj->end() ? nullptr : &*it;
}

bool VxConfig::contains(const VxString &key) const
{
	// A key whose value is JSON null counts as present, so value() and json() return that null and
	// not the default.
	return member(key) != nullptr;
}

json_variant VxConfig::value(const VxString &key, const json_variant &defaultValue) const
{
	const Json *found = member(key);
	return found ? json_variant(*found) : defaultValue;
}

Json VxConfig::json(const VxString &key, const nlohmann::json &defaultValue) const
{
	const nlohmann::json *found = member(key);
	return found ? *found : defaultValue;
}

VxString VxConfig::string(const VxString &key, const VxString &defaultValue) const
{
	const nlohmann::json *found = member(key);
	if (found == nullptr)
	{
		return defaultValue;
	}
	bool ok = false;
	VxString text = json_variant(*found).toVxString(&ok);
	// A value that cannot be converted is reported and then treated like a missing key.
	if (!debugAssert(ok, "Failed to convert value of key \"%s\" to string", key.toUtf8().c_str()))
	{
		return defaultValue;
	}
	return text;
}

const nlohmann::json &VxConfig::currentJsonValue() const
{
	// Static, so the reference returned on failure outlives the call.
	static const nlohmann::json nullValue;
	ASSERT_OR_RETURN(nullValue, pCurrentObj != nullptr, "pCurrentObj is null");
	return *pCurrentObj;
}

// Keys come in sorted order, not file order, because the JSON library's default object type is a
// sorted map.
std::vector<VxString> VxConfig::childKeys() const
{
	std::vector<VxString> keys;
	ASSERT_OR_RETURN(keys, pCurrentObj != nullptr, "current object is nullptr");
	ASSERT_OR_RETURN(keys, pCurrentObj->is_object(), "current pointer is not an object");
	for (auto it = pCurrentObj->begin(); it != pCurrentObj->end(); ++it)
	{
		keys.push_back(VxString::fromUtf8(it.key()));
	}
	return keys;
}

std::vector<VxString> VxConfig::childGroups() const
{
	std::vector<VxString> keys;
	ASSERT_OR_RETURN(keys, pCurrentObj != nullptr, "current object is nullptr");
	ASSERT_OR_RETURN(keys, pCurrentObj->is_object(), "current pointer is not an object");
	for (auto it = pCurrentObj->begin(); it != pCurrentObj->end(); ++it)
	{
		// Arrays and plain values are left out, so every key returned can be opened with
		// beginGroup().
		if (it.value().is_object())
		{
			keys.push_back(VxString::fromUtf8(it.key()));
		}
	}
	return keys;
}

template <typename Vec>
Vec VxConfig::readVector(const VxString &key, const char *function, bool pathInSizeMessage) const
{
	// All components start at 0, and a missing key returns them so without a message.
	Vec result(0);
	const nlohmann::json *found = member(key);
	if (found == nullptr)
	{
		return result;
	}
	constexpr int N = Vec::length();
	// A modifiable copy is needed: indexing it past the end adds nulls, where a const array would
	// give undefined behaviour. For three integers, [5, 6] is reported, the null then fails to
	// convert, and the result is (5, 6, 0).
	nlohmann::json v = *found;
	const char *path = mPath.toUtf8().c_str();
	const char *name = key.toUtf8().c_str();
	if (jsonSize(v) != static_cast<size_t>(N))
	{
		if (pathInSizeMessage)
		{
			ASSERT(false, "%s: Bad list of %s", path, name);
		}
		else
		{
			ASSERT(false, "Bad list of %s", name);
		}
	}
	try
	{
		for (int i = 0; i < N; ++i)
		{
			const nlohmann::json &item = v[static_cast<size_t>(i)];
			// The bounds are exclusive because conversion drops the fraction: 2147483647.9 passes
			// and becomes 2147483647, while 2147483648.0 is refused. Floating-point vectors leave
			// this test out at compile time.
			if constexpr (std::is_integral_v<typename Vec::value_type>)
			{
				// The library's conversion of a number no 32-bit integer holds is undefined: refused like a list
				// of another type.
				if (item.is_number_float() && !(item.get<double>() > -2147483649.0 && item.get<double>() < 2147483648.0))
				{
					throw nlohmann::json::out_of_range::create(406, "number " + item.dump() + " is out of range",
					                                           nullptr);
				}
			}
			result[i] = item.template get<typename Vec::value_type>();
		}
	}
	catch (const nlohmann::json::exception &e)
	{
		// Components converted before the failure keep their values; the rest stay 0.
		ASSERT(false, "%s: Bad list of %s; exception: %s", path, name, e.what());
	}
	catch (...)
	{
		debug(LOG_FATAL, "Unexpected exception encountered in %s", function);
	}
	return result;
}

glm::vec3 VxConfig::vector3f(const VxString &key) const
{
	return readVector<glm::vec3>(key, "vector3f", true);
}

glm::ivec3 VxConfig::vector3i(const VxString &key) const
{
	return readVector<glm::ivec3>(key, "vector3i", true);
}

glm::ivec2 VxConfig::vector2i(const VxString &key) const
{
	return readVector<glm::ivec2>(key, "vector2i", false);
}

// Adds or replaces a member of the current object. In the read-only modes this changes the
// document in memory only, as the destructor does not save it.
void VxConfig::setValue(const VxString &key, const nlohmann::json &value)
{
	ASSERT_OR_RETURN(, pCurrentObj != nullptr, "pCurrentObj is null");
	try
	{
		(*pCurrentObj)[key.toUtf8()] = value;
	}
	catch (const nlohmann::json::exception &e)
	{
		ASSERT(false, "%s: cannot set \"%s\": %s", mPath.toUtf8().c_str(), key.toUtf8().c_str(), e.what());
	}
}

void VxConfig::setValue(const VxString &key, const nlohmann::json &&value)
{
	// A const rvalue cannot be moved from, so it takes the same copying path as an lvalue.
	setValue(key, static_cast<const nlohmann::json &>(value));
}

void VxConfig::setVector2i(const VxString &key, const glm::ivec2 &v)
{
	// Stored as a plain list, (3, 7) as [3, 7], the form vector2i() reads back.
	setValue(key, nlohmann::json::array({v.x, v.y}));
}

void VxConfig::setVector3i(const VxString &key, const glm::ivec3 &v)
{
	setValue(key, nlohmann::json::array({v.x, v.y, v.z}));
}
