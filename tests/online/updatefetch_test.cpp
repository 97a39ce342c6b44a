// The update documents against an update server of the tests' own: signed documents are used and
// cached, tampered or unsigned ones are refused while another address remains and never cached.
#include "lib/framework/signedjson.h"
#include "lib/framework/version.h"
#include "lib/online/updatefetch.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"
#include "onlinesuite.h"
#include "tests/framework/log_capture.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <physfs.h>
#include <sodium.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
struct Signer
{
	Signer() { crypto_sign_keypair(publicKey, secretKey); }
	std::string publicKeyText() const
	{
		return EmbeddedJSONSignature::b64Encode(std::vector<uint8_t>(publicKey, publicKey + sizeof(publicKey)));
	}
	// `body` is an object's text; the signature covers the document without its signature member.
	std::string sign(const std::string &body) const
	{
		unsigned char signature[crypto_sign_BYTES];
		crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(body.data()), body.size(),
		                     secretKey);
		return "{\"SIGNATURE\":\"" +
		       EmbeddedJSONSignature::b64Encode(std::vector<uint8_t>(signature, signature + sizeof(signature))) +
		       "\"," + body.substr(1);
	}
	unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
	unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

struct Processed
{
	std::atomic<int> calls{0};
	std::atomic<bool> signatureValid{false}, notExpired{false};
	std::atomic<int> done{0};
	std::string channel;
	std::mutex mutex;
};

class UpdateFetch : public OnlineSuite
{
protected:
	void SetUp() override
	{
		OnlineSuite::SetUp();
		ASSERT_GE(sodium_init(), 0);
		char pattern[] = "/tmp/vx-updates-XXXXXX";
		dir = mkdtemp(pattern);
		ASSERT_TRUE(PHYSFS_init(nullptr));
		ASSERT_TRUE(PHYSFS_setWriteDir(dir.c_str()));
		ASSERT_TRUE(PHYSFS_mount(dir.c_str(), nullptr, 0));
		ASSERT_TRUE(PHYSFS_mkdir("cache"));
	}
	void TearDown() override
	{
		PHYSFS_deinit();
		std::filesystem::remove_all(dir);
	}

	// Runs one check to its end (`onDone`), pumping the main-thread tasks that submit its requests.
	void check(const std::vector<std::string> &urls, Processed &processed, CachePaths paths)
	{
		initProcessData(
		    urls,
		    [&](const nlohmann::json &document, bool signatureValid, bool notExpired)
		    {
			    std::lock_guard<std::mutex> lock(processed.mutex);
			    processed.signatureValid = signatureValid;
			    processed.notExpired = notExpired;
			    processed.channel = document.value("channel", "");
			    ++processed.calls;
			    return 3;
		    },
		    paths, [&]() { ++processed.done; }, signer.publicKeyText());
		EXPECT_TRUE(pumpMainThreadTasksUntil([&]() { return processed.done != 0; }));
		EXPECT_EQ(processed.done, 1);
		// The cache is written after `onDone`, on the request thread: give that write time to end.
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	}

	std::string fileText(const char *name)
	{
		std::ifstream in(dir + "/" + name, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

	Signer signer;
	std::string dir;
	const CachePaths paths{"cache/vexmoor_updates.json", "cache/cache_info.json"};
};

std::string documentBody(const char *channel, const char *validThru = "2099-01-31T12:00:00Z")
{
	return std::string("{\"validThru\":\"") + validThru + "\",\"channel\":\"" + channel + "\",\"channels\":[]}";
}

TestHttpResponse serve(std::string body, int status = 200)
{
	TestHttpResponse response;
	response.status = status;
	response.body = std::move(body);
	return response;
}
} // namespace

TEST(UpdateDocuments, ExpiryTimesAndDocumentShapes)
{
	struct
	{
		const char *validThru;
		bool valid;
	} times[] = {{"2099-01-31T12:00:00Z", true},      {"2099-01-31T13:00:00+01:00", true},
	             {"2099-01-31T13:00:00-01:30", true}, {"2001-01-31T12:00:00Z", false},
	             {"2099-01-31 12:00:00Z", false},     {"soon", false}};
	for (const auto &t : times)
		EXPECT_EQ(isValidExpiry(nlohmann::json{{"validThru", t.validThru}}), t.valid) << t.validThru;
	EXPECT_FALSE(isValidExpiry(nlohmann::json{{"validThru", 5}}));
	EXPECT_FALSE(isValidExpiry(nlohmann::json::object()));
	EXPECT_EQ(parseTimeString("2030-01-31T13:00:00+01:00"), parseTimeString("2030-01-31T12:00:00Z"));
	// Dates the clock cannot hold and words that read as numbers are refused, never wrapped around.
	for (const char *outside : {"2263-01-01T00:00:00Z", "1677-01-01T00:00:00Z", "9999-12-31T23:59:59Z",
	                            "2030-01-31TnanZ", "2030-01-31T12:00:nanZ", "2030-01-31T12:00:infZ",
	                            // Out of form or range: never handed to the date library.
	                            "4060-01-31T13:00:0-+01:00", "2030-01-31T13:00:00-+01:00", "2030-02-30T12:00:00Z",
	                            "2030-13-01T12:00:00Z", "2030-01-31T24:00:00Z", "2030-01-31T12:00:00+01:60",
	                            "2030-01-31T12:00:00.Z", "2030-01-31T12:00:00+1:00", "2030-01-31T12:00:00Z0"})
		EXPECT_THROW(parseTimeString(outside), std::runtime_error) << outside;
	EXPECT_FALSE(isValidExpiry(nlohmann::json{{"validThru", "9999-12-31T23:59:59Z"}}));

	nlohmann::json out;
	for (const char *bad : {"null", "[1]", "{", ""})
		EXPECT_THROW(parseJSONObject(out, bad), std::runtime_error) << bad;
	EXPECT_EQ(updateDocumentPublicKey().size(), 44u);
}

TEST_F(UpdateFetch, ASignedDownloadIsProcessedAndCachedAndTheCacheIsUsedNextTime)
{
	std::atomic<bool> broken{false};
	const std::string signedDocument = signer.sign(documentBody("stable"));
	TestHttpsServer server(*authority, [&](const TestHttpRequest &)
	                       { return broken ? serve("gone", 500) : serve(signedDocument); });
	Processed first;
	check({server.url("/vexmoor.json")}, first, paths);
	EXPECT_EQ(first.calls, 1);
	EXPECT_TRUE(first.signatureValid && first.notExpired);
	EXPECT_EQ(first.channel, "stable");
	EXPECT_EQ(fileText("cache/vexmoor_updates.json"), signedDocument); // as downloaded, signature included
	EXPECT_EQ(nlohmann::json::parse(fileText("cache/cache_info.json"))["vx_version"], getReleaseIdentifier());

	broken = true;
	Processed second;
	check({server.url("/vexmoor.json")}, second, paths);
	EXPECT_EQ(second.calls, 1);
	EXPECT_TRUE(second.signatureValid);
	EXPECT_EQ(server.requestCount(), 1); // the cache answered

	// Cache info larger than a version's name can need (a sparse 16 MiB file) is refused unread, by name, and kept:
	// the cache is not used.
	const auto info = std::filesystem::path(dir) / "cache/cache_info.json";
	std::filesystem::resize_file(info, uintmax_t(16) << 20);
	LogCapture log;
	Processed third;
	check({server.url("/vexmoor.json")}, third, paths);
	EXPECT_EQ(third.calls, 0);
	EXPECT_EQ(server.requestCount(), 2);
	EXPECT_TRUE(log.contains("cache/cache_info.json is too large to read"));
	EXPECT_EQ(std::filesystem::file_size(info), uintmax_t(16) << 20);
}

TEST_F(UpdateFetch, TamperedAndUnsignedDocumentsAreRefusedAndNeverReplaceTheSignedCache)
{
	std::string tampered = signer.sign(documentBody("stable"));
	tampered.replace(tampered.find("stable"), 6, "hacked");
	const std::string unsignedDocument = documentBody("unsigned");
	const std::string mirrorDocument = signer.sign(documentBody("mirror"));
	TestHttpsServer server(*authority,
	                       [&](const TestHttpRequest &request)
	                       {
		                       if (request.path == "/tampered")
			                       return serve(tampered);
		                       if (request.path == "/unsigned")
			                       return serve(unsignedDocument);
		                       if (request.path == "/missing")
			                       return serve("not here", 404);
		                       return serve(mirrorDocument);
	                       });

	// A tampered primary is skipped silently; the signed mirror is used.
	Processed mirror;
	check({server.url("/tampered"), server.url("/mirror")}, mirror, paths);
	EXPECT_EQ(mirror.calls, 1);
	EXPECT_EQ(mirror.channel, "mirror");
	const std::string cached = fileText("cache/vexmoor_updates.json");
	EXPECT_EQ(cached, mirrorDocument);

	// Another version wrote the cache info: the check downloads again. Only unverified documents come, and even
	// the last one is never handed to the document's consumer (its settings would come from a stranger); the
	// signed cache stays as it was.
	std::ofstream(dir + "/cache/cache_info.json") << R"({"vx_version":"vexmoor@older"})";
	Processed unverified;
	check({server.url("/unsigned"), server.url("/tampered")}, unverified, paths);
	EXPECT_EQ(unverified.calls, 0);
	EXPECT_EQ(fileText("cache/vexmoor_updates.json"), cached);

	// Every address fails: nothing is processed and the check still ends.
	std::string closedUrl;
	{
		TestHttpsServer closed(*authority, [](const TestHttpRequest &) { return serve(""); });
		closedUrl = closed.url("/");
	}
	Processed failed;
	check({server.url("/missing"), closedUrl}, failed, {nullptr, nullptr});
	EXPECT_EQ(failed.calls, 0);
}
