// Fetching the signed update and compatibility documents: a fresh signed copy in the cache is used
// first, otherwise each address is tried in turn; a document is trusted only when its embedded
// Ed25519 signature verifies, and only a verified, unexpired, processed download is cached.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Non-zero: the document was processed.
using ProcessDataFunc = std::function<int(const nlohmann::json &document, bool signatureValid, bool notExpired)>;

struct CachePaths
{
	const char *cacheFilePath = nullptr;     // in the write directory; null: no cache
	const char *cacheInfoFilePath = nullptr; // null: the version is not checked
};

constexpr int64_t kUpdateDocumentSizeLimit = 33554432; // 32 MiB

// The key built into the program (a build setting), as 44 Base64 characters.
const std::string &updateDocumentPublicKey();

// Uses the cached document or downloads; runs `onDone` when a document was processed or every
// address failed. `publicKey` empty: the built-in key.
void initProcessData(const std::vector<std::string> &urls, ProcessDataFunc processDataFunc, CachePaths paths,
                     std::function<void()> onDone, const std::string &publicKey = std::string());

// True when the document is an object whose "validThru" has not passed.
bool isValidExpiry(const nlohmann::json &document);
// "%FT%TZ" or "%FT%T%Ez"; throws std::runtime_error("Failed to parse time string").
std::chrono::system_clock::time_point parseTimeString(const std::string &text);
// Throws std::runtime_error unless the text is a JSON object.
void parseJSONObject(nlohmann::json &output, const std::string &text);
