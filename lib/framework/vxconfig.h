// A JSON document in the virtual file system: opened with the mods' "diffs" overlays applied,
// walked with a stack of groups and one array cursor, written back (sorted keys, 4-space indent)
// on destruction in read-write mode.
#pragma once

#include "lib/framework/jsonvariant.h"
#include "lib/framework/vxstring.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <list>
#include <utility>
#include <vector>

class VxConfig
{
public:
	enum warning
	{
		OpenReadWrite = 0,
		OpenReadOnly = 1,
		OpenReadOnlyRequired = 2 // a missing file aborts the process
	};

	VxConfig(const VxString &name, warning mode = OpenReadWrite);
	~VxConfig();
	VxConfig(const VxConfig &) = delete;
	VxConfig &operator=(const VxConfig &) = delete;

	bool isUsable() const { return mUsable; }
	bool isOpenForWriting() const { return mUsable && mMode == OpenReadWrite; }
	bool isAtDocumentRoot() const { return pCurrentObj == &mRoot; }
	// The virtual-file-system path the document was opened by, for messages about it.
	const VxString &fileName() const { return mPath; }
	// Key of the innermost open group or array; empty at the root.
	const VxString &group() const { return mCurrentName; }
	std::string compactStringRepresentation(bool ensureAscii) const;

	bool beginGroup(const VxString &name);
	void endGroup();
	void beginArray(const VxString &name);
	void nextArrayItem();
	size_t remainingArrayItems() const;
	void endArray();

	bool contains(const VxString &key) const;
	json_variant value(const VxString &key, const json_variant &defaultValue = json_variant()) const;
	nlohmann::json json(const VxString &key, const nlohmann::json &defaultValue = nlohmann::json()) const;
	VxString string(const VxString &key, const VxString &defaultValue = VxString()) const;
	const nlohmann::json &currentJsonValue() const;
	std::vector<VxString> childKeys() const;
	std::vector<VxString> childGroups() const;
	glm::vec3 vector3f(const VxString &key) const;
	glm::ivec3 vector3i(const VxString &key) const;
	glm::ivec2 vector2i(const VxString &key) const;

	void setValue(const VxString &key, const nlohmann::json &value);
	void setValue(const VxString &key, const nlohmann::json &&value);
	void set(const VxString &key, const nlohmann::json &value) { setValue(key, value); }
	void setVector2i(const VxString &key, const glm::ivec2 &v);
	void setVector3i(const VxString &key, const glm::ivec3 &v);

private:
	void load();
	void applyOverlays();
	nlohmann::json &pushNewObject();
	void popNewObjectIfCurrent();
	const nlohmann::json *member(const VxString &key) const;
	template <typename Vec> Vec readVector(const VxString &key, const char *function, bool pathInSizeMessage) const;

	nlohmann::json mRoot = nlohmann::json::object();
	nlohmann::json *pCurrentObj = &mRoot;
	nlohmann::json mArray = nlohmann::json::array();
	VxString mCurrentName;
	std::vector<nlohmann::json *> mObjStack;
	std::list<nlohmann::json> mNewObjects;
	std::vector<VxString> mNameStack;
	VxString mPath;
	bool mUsable = true;
	warning mMode;
	std::vector<std::pair<size_t, nlohmann::json>> mSavedArrays; // arrays open when another began
	bool mLoadFailed = false; // the file exists but could not be read: never overwrite it unseen
};
