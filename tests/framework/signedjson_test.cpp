// Signed JSON documents: the exact-bytes form, what breaks it, and misuse.
#include "lib/framework/crypto.h"
#include "lib/framework/signedjson.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>
#include <stdexcept>

namespace
{
const bool sodiumStarted = sodium_init() >= 0;

// Signs T as a publisher would and writes the signed form.
std::string makeSigned(const EcKey &key, const std::string &t, const std::string &afterQuote = ",")
{
	const EcKey::Sig sig = key.sign(t.data(), t.size());
	return "{\"SIGNATURE\":\"" + EmbeddedJSONSignature::b64Encode(sig) + "\"" + afterQuote + t.substr(1);
}

bool verify(const std::string &doc, const EcKey &key, std::string &out)
{
	return EmbeddedJSONSignature::verifySignedJson(doc.data(), doc.size(), key.toBytes(EcKey::Public), out);
}

std::string thrown(const std::function<void()> &f)
{
	try
	{
		f();
	}
	catch (const std::runtime_error &e)
	{
		return e.what();
	}
	return "no exception";
}
} // namespace

TEST(SignedJson, VerifiesAndStripsTheSignature)
{
	ASSERT_TRUE(sodiumStarted);
	const EcKey key = EcKey::generate();
	const std::string t = "{ \"version\": \"4.7.0\", \"notes\": [1, 2] }";
	const std::string doc = makeSigned(key, t);
	std::string out;
	EXPECT_TRUE(verify(doc, key, out));
	EXPECT_EQ(out, t);
	EXPECT_TRUE(
	    EmbeddedJSONSignature::verifySignedJson(doc.data(), doc.size(), base64Encode(key.toBytes(EcKey::Public)), out));

	// White space after the comma belongs to the signed bytes.
	const std::string spaced = "{\n  \"a\": 1}";
	EXPECT_TRUE(verify(makeSigned(key, spaced), key, out));

	// A changed byte after the comma fails, and nothing of the unchecked document reaches the output.
	std::string changed = doc;
	changed[changed.size() - 3] = '3';
	out = "stale";
	EXPECT_FALSE(verify(changed, key, out));
	EXPECT_TRUE(out.empty());

	out = "stale";
	EXPECT_FALSE(verify(doc, EcKey::generate(), out));
	EXPECT_TRUE(out.empty());
}

TEST(SignedJson, MalformedDocumentsAreRejected)
{
	const EcKey key = EcKey::generate();
	const std::string t = "{\"a\":1}";
	const std::string good = makeSigned(key, t);
	const std::string sig = EmbeddedJSONSignature::b64Encode(key.sign(t.data(), t.size()));
	const std::string cases[] = {
	    "{\"SIGNATURE\": \"" + sig + "\"," + t.substr(1),                      // space after the colon
	    makeSigned(key, t, " ,"),                                              // space before the comma
	    "{\"a\":1,\"SIGNATURE\":\"" + sig + "\"}",                             // not the first member
	    "{\"SIGNATURE\":\"" + sig + "\"}",                                     // the only member
	    "{\"SIGNATURE\":\"" + sig,                                             // no closing quote
	    "{\"SIGNATURE\":\"",                                                   // 15 bytes
	    "{\"SIGNATURE\":\"" + sig.substr(4) + "\"," + t.substr(1),             // too short a signature
	    "{\"SIGNATURE\":\"" + sig + "AAAA\"," + t.substr(1),                   // too long
	    "{\"SIGNATURE\":\"" + sig.substr(0, 80) + "!!!!!!!=\"," + t.substr(1), // not Base64
	};
	std::string out;
	for (const std::string &doc : cases)
	{
		EXPECT_FALSE(verify(doc, key, out)) << doc;
	}
	EXPECT_TRUE(verify(good, key, out));
	// The length given bounds every search.
	EXPECT_FALSE(EmbeddedJSONSignature::verifySignedJson(good.data(), 15, key.toBytes(EcKey::Public), out));
}

TEST(SignedJson, MisuseThrows)
{
	const std::vector<uint8_t> key(32, 1);
	std::string out;
	EXPECT_EQ(thrown([&] { EmbeddedJSONSignature::verifySignedJson(nullptr, 5, key, out); }), "Input json is null");
	EXPECT_EQ(thrown([&] { EmbeddedJSONSignature::verifySignedJson("{}", 0, key, out); }), "Input json is empty");
	EXPECT_EQ(thrown([&] { EmbeddedJSONSignature::verifySignedJson(" {}", 3, key, out); }),
	          "Input json is not an object - must start with '{'");
	EXPECT_EQ(thrown([&] { EmbeddedJSONSignature::verifySignedJson("{}", 2, std::vector<uint8_t>(33), out); }),
	          "Invalid length of publicKeyBytes - expecting 32, received 33");
	EXPECT_EQ(thrown([&] { EmbeddedJSONSignature::verifySignedJson("{}", 2, std::string("not base64!"), out); }),
	          "Invalid length of publicKeyBytes - expecting 32, received 0");
}

TEST(SignedJson, StrictBase64)
{
	const std::vector<uint8_t> foo = {'f', 'o', 'o'};
	EXPECT_EQ(EmbeddedJSONSignature::b64Encode(foo), "Zm9v");
	EXPECT_EQ(EmbeddedJSONSignature::b64Decode("Zm9v"), foo);
	EXPECT_TRUE(EmbeddedJSONSignature::b64Decode("Zm9v!").empty());
	EXPECT_TRUE(EmbeddedJSONSignature::b64Decode("Zm8").empty());
	EXPECT_TRUE(EmbeddedJSONSignature::b64Encode({}).empty());
}
