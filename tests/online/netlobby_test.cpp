// The lobby client: its records and their JSON, errors, attestations, and the game list and join
// details requests against a lobby server of the tests' own on 127.0.0.1.
#include "onlinesuite.h"
#include "testlobby.h"
#include "tests/framework/log_capture.h"

#include "lib/framework/crypto.h"
#include "lib/netplay/netlobby/attestation.h"
#include "lib/netplay/netlobby/lobbychallenge.h"
#include "lib/netplay/netlobby/lobbyclient.h"
#include "lib/netplay/netsettings.h"
#include "lib/sdl/vxthreads.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <tuple>
#include <utility>
#include <variant>

using namespace netlobby;

namespace
{
// Builds a listing with the fields GameDetails requires plus "conn", and leaves out "specs" and
// "mods" so that reading relies on their defaults. It carries no "id", so a test that writes the
// reply body itself has to add one. With 1 of 4 players taken, 3 slots are free.
json listingJson(const std::string &name, uint32_t major = 0x4000, uint32_t minor = 104)
{
	return json{{"v", "1.2.0"},
	            {"netv", {major, minor}},
	            {"name", name},
	            {"host", {{"name", "Host"}, {"pk", "cGs="}}},
	            {"map", {"Ridge", ""}},
	            {"players", {{"cur", 1}, {"max", 4}}},
	            {"conn", {"tcp", "gns:ip6"}}};
}
} // namespace

TEST(LobbyRecords, GameDetailsWriteOnlyWhatTheyNeedAndReadWithDefaults)
{
	GameDetails details;
	details.version = "1.2.0";
	details.netcodeVersion = {0x4000, 104};
	details.name = "Game";
	details.host = {"Host", "cGs="};
	details.map = {"Ridge", std::string(64, 'a')};
	details.players = {1, 4};
	// An ordered_json keeps the order in which the fields are written, so the dump can be compared
	// as one text. Empty "specs", "ally" and "lim" are written even at zero, while "mods", "blind"
	// and "private" are left out at their defaults. 0x4000 shows up as 16384.
	ordered_json plain = details;
	EXPECT_EQ(plain.dump(), R"({"v":"1.2.0","netv":[16384,104],"name":"Game","host":{"name":"Host","pk":"cGs="},)"
	                        R"("map":["Ridge",")" +
	                            std::string(64, 'a') +
	                            R"("],"players":{"cur":1,"max":4},"specs":{"cur":0,"max":0},"ally":0,"lim":0})");
	details.mods.push_back({"mod", "h"});
	details.blindMode = 2;
	details.isPrivate = true;
	ordered_json full = details;
	EXPECT_TRUE(full.contains("mods") && full["blind"] == 2 && full["private"] == true);

	// The base that the broken and lenient cases below change one copy at a time. "cur" and
	// "specs" are missing and "unknown" is extra, and none of this may make the reading fail.
	json minimal = json::parse(R"({"v":"1","netv":[1,2],"name":"n","host":{"name":"h","pk":"k"},"map":["m","x"],
	                               "players":{"max":8},"unknown":5})");
	GameDetails read = minimal.get<GameDetails>();
	EXPECT_EQ(read.players.cur, 0u);
	EXPECT_EQ(read.players.max, 8u);
	EXPECT_EQ(read.spectators.max, 0u);
	EXPECT_FALSE(read.isPrivate);
	EXPECT_TRUE(read.mods.empty());
	// The counts are unsigned, so 8 - 9 has to be held at 0 instead of wrapping to a huge number
	// of free slots.
	EXPECT_EQ((PlayerCounts{9, 8}.availableSlots()), 0u);

	// Each case replaces one field of the minimal listing, and a null value removes the field. The
	// numbers lie just outside a range: 256 needs a ninth bit, and 4294967296 is one more than 32
	// bits hold. A "players" object with "cur" but no "max" is refused too, because only "cur" has
	// a default.
	struct
	{
		const char *change;
		json value;
	} broken[] = {{"players", nullptr}, {"netv", json::array({1})},    {"netv", json{{"a", 1}}},
	              {"name", 5},          {"players", json{{"cur", 1}}}, {"map", json::array({"m"})},
	              // numbers the fields cannot hold are refused, not cut down
	              {"ally", 256},        {"ally", -1},                  {"blind", 1e300},
	              {"ally", "2"},        {"netv", json::array({-1, 2})}, {"netv", json::array({1, 1e20})},
	              {"players", json{{"max", 4294967296}}}, {"players", json{{"max", 8}, {"cur", -3}}}};
	for (const auto &b : broken)
	{
		// A fresh copy for each case, so that a refusal can only come from the one field changed
		// here.
		json j = minimal;
		if (b.value.is_null())
			j.erase(b.change);
		else
			j[b.change] = b.value;
		// json::exception is the common base of the library's errors, needed because a missing key
		// and a wrong type throw different classes.
		EXPECT_THROW(j.get<GameDetails>(), json::exception) << b.change << " = " << b.value.dump();
	}
	// Numbers the fields can hold are read as the JSON library reads them: a float truncated, a boolean as 0 or 1.
	json lenient = minimal;
	lenient["lim"] = 2.9;
	lenient["ally"] = true;
	lenient["players"] = json{{"max", 8.5}, {"cur", false}};
	// Traced by value: 2.9 gives 2, true gives 1, 8.5 gives 8 and false gives 0. The range check
	// that refuses 256 must therefore not refuse fractions or booleans.
	const GameDetails lenientRead = lenient.get<GameDetails>();
	EXPECT_EQ(lenientRead.limits, 2);
	EXPECT_EQ(lenientRead.alliance, 1);
	EXPECT_EQ(lenientRead.players.max, 8u);
	EXPECT_EQ(lenientRead.players.cur, 0u);
	json text = minimal;
	text["lim"] = "2";
	// Caught by hand because the wording matters as well as the type: a text must fail with the
	// library's own message for a value that is not a number. ADD_FAILURE runs only if nothing was
	// thrown.
	try
	{
		text.get<GameDetails>();
		ADD_FAILURE() << "a text is no number";
	}
	catch (const json::type_error &e)
	{
		EXPECT_NE(std::string(e.what()).find("must be number"), std::string::npos) << e.what();
	}
}

TEST(LobbyRecords, ConnectionTypesJoinOptionsAndAddresses)
{
	// The part before the colon has to match a method exactly, so "tcpx:ip4" is refused. The part
	// after it is read leniently: "ip5", "ip44" or nothing at all leaves the IP version unset and
	// keeps the method.
	struct
	{
		const char *text;
		bool ok;
		ConnectionMethod method;
		std::optional<IPVersion> ip;
	} types[] = {{"tcp", true, ConnectionMethod::TCP, {}},
	             {"gns", true, ConnectionMethod::GNS, {}},
	             {"tcp:ip4", true, ConnectionMethod::TCP, IPVersion::ip4},
	             {"gns:ip6", true, ConnectionMethod::GNS, IPVersion::ip6},
	             {"tcp:ip5", true, ConnectionMethod::TCP, {}},
	             {"tcp:", true, ConnectionMethod::TCP, {}},
	             {"tcp:ip44", true, ConnectionMethod::TCP, {}},
	             {"udp", false, {}, {}},
	             {"tcpx:ip4", false, {}, {}}};
	for (const auto &t : types)
	{
		if (!t.ok)
		{
			try
			{
				json(t.text).get<ConnectionType>();
				ADD_FAILURE() << t.text;
			}
			catch (const json::type_error &e)
			{
				// 302 is the JSON library's number for a value of the wrong type, so an unknown
				// method looks to callers like any other type error.
				EXPECT_EQ(e.id, 302);
				EXPECT_NE(std::string(e.what()).find("invalid value for ConnectionMethod: string"), std::string::npos);
			}
			continue;
		}
		ConnectionType type = json(t.text).get<ConnectionType>();
		EXPECT_EQ(type.method, t.method) << t.text;
		EXPECT_EQ(type.ipVersion, t.ip) << t.text;
	}
	EXPECT_THROW(json(5).get<ConnectionType>(), json::type_error);
	// Writing is the reverse of reading: the method, a colon, then the IP version.
	EXPECT_EQ(ordered_json(ConnectionType{ConnectionMethod::GNS, IPVersion::ip6}).get<std::string>(), "gns:ip6");

	json created = json::parse(R"({"gameId":"g","hostToken":"h","lobbyToken":"l",
	                               "hostJoinOpts":["botProt",7,"other","hostingIps"]})");
	// Entries that are not known options, here the number 7 and "other", are skipped one by one,
	// and the known ones around them are kept.
	auto response = created.get<WrappedCreateGameResponse>();
	EXPECT_EQ(response.hostJoinOpts,
	          (std::set<HostJoinOptionType>{HostJoinOptionType::BotProtection, HostJoinOptionType::HostingIPs}));
	// The same word outside an array counts as no options at all. It does not throw, so the rest
	// of the response is still read.
	created["hostJoinOpts"] = "botProt";
	EXPECT_TRUE(created.get<WrappedCreateGameResponse>().hostJoinOpts.empty());
	EXPECT_EQ(ordered_json(HostJoinOptions{}).dump(),
	          R"({"botProt":"block","proxyIps":"blockSus","hostingIps":"block"})");

	// User, password, port, path and query must all stay out of the host.
	ParsedURL parsed = parse_url("https://user:pw@lobby.example.invalid:8443/path?q=1");
	EXPECT_EQ(parsed.protocol.value_or("-"), "https");
	EXPECT_EQ(parsed.host, "lobby.example.invalid");
	parsed = parse_url("lobby.example.invalid:8443");
	// Without "://" there is no protocol, and the text before the port is taken as the host.
	EXPECT_FALSE(parsed.protocol);
	EXPECT_EQ(parsed.host, "lobby.example.invalid");
	parsed = parse_url("");
	EXPECT_FALSE(parsed.protocol);
	EXPECT_EQ(parsed.host, "");
	// An empty protocol and a missing one are different results. The fallback "-" would show up
	// here if the protocol were missing, so "" proves that it is present and empty.
	EXPECT_EQ(url_string_get_protocol("://x").value_or("-"), "");
	EXPECT_FALSE(url_string_get_protocol("x"));
	// Asks the code for the default host so that the checks hold whatever its name is. An address
	// without a protocol counts as the default and a path does not matter, but plain http does not
	// count.
	const std::string host = defaultLobbyServerHost();
	EXPECT_FALSE(isDefaultLobbyServerAddress("http://" + host));
	EXPECT_TRUE(isDefaultLobbyServerAddress("https://" + host + "/lobby"));
	EXPECT_TRUE(isDefaultLobbyServerAddress(host));
	EXPECT_FALSE(isDefaultLobbyServerAddress("127.0.0.1:1"));
}

TEST(LobbyErrors, ReadingResolvabilityAndLocalizedTexts)
{
	// Only "code" is required. A missing message reads as an empty text and missing data as a null
	// pointer.
	LobbyError onlyCode = json::parse(R"({"code":"X"})").get<LobbyError>();
	EXPECT_EQ(onlyCode.message, "");
	EXPECT_FALSE(onlyCode.data);
	// A "data" that is present but null differs from a missing one: the pointer is set and points
	// to a JSON null. Code that uses the data has to check both.
	LobbyError nullData = json::parse(R"({"code":"CAPTCHA_REQUIRED","message":"m","data":null})").get<LobbyError>();
	ASSERT_TRUE(nullData.data);
	EXPECT_TRUE(nullData.data->is_null());
	EXPECT_TRUE(nullData.isResolvableLobbyError());
	// Codes are compared exactly, so another case or a trailing space makes the error one that
	// cannot be resolved.
	EXPECT_FALSE((LobbyError{"captcha_required", "", nullptr}.isResolvableLobbyError()));
	EXPECT_FALSE((LobbyError{"CAPTCHA_REQUIRED ", "", nullptr}.isResolvableLobbyError()));
	EXPECT_THROW(json::parse(R"({"message":"m"})").get<LobbyError>(), json::exception);
	EXPECT_THROW(json::parse(R"({"code":1})").get<LobbyError>(), json::exception);
	auto text = GetLocalizedLobbyErrorMessage({"GAME_NOT_FOUND", "", nullptr});
	ASSERT_TRUE(text);
	EXPECT_NE(text->find("\n"), std::string::npos);
	// A code without a text of its own gives no value rather than an empty text, so a caller can
	// tell that it needs another message.
	EXPECT_FALSE(GetLocalizedLobbyErrorMessage({"RATE_LIMITED", "", nullptr}));
	// Data is read from a lobby's reply but never written back: the 1 given here is absent from
	// the dump.
	json written = LobbyError{"C", "M", std::make_shared<json>(1)};
	EXPECT_EQ(written.dump(), R"({"code":"C","message":"M"})");
}

TEST(LobbyErrors, ChallengesThatCannotBeReadGiveNoChallengeAndOneLogLine)
{
	const std::string png = R"({"data":"iVBORw0KGgo=","type":"png"})";
	// The second case holds a complete captcha under another code, which shows that the code
	// decides before the payload is looked at. The others go wrong one step later each: no type,
	// an unknown type, then fields that are missing or hold unsupported values.
	struct
	{
		const char *code;
		const char *payload; // nullptr: no "data"
		const char *logged;  // nullptr: nothing
	} cases[] = {
	    {"CAPTCHA_REQUIRED", nullptr, nullptr},
	    {"RATE_LIMITED", R"({"type":"captcha","token":"t","data":{"image":{"data":"","type":"png"}}})", nullptr},
	    {"CAPTCHA_REQUIRED", "null", "Missing type field"},
	    {"CAPTCHA_REQUIRED", R"({"type":7})", "Missing type field"},
	    {"CAPTCHA_REQUIRED", R"({"type":"Captcha","token":"t"})", "Unknown type field value: Captcha"},
	    {"CAPTCHA_REQUIRED", R"({"type":"captcha","data":{"image":{"data":"","type":"png"}}})", "Failed parsing json"},
	    {"CAPTCHA_REQUIRED", R"({"type":"captcha","token":"t","data":{"image":{"data":"","type":"gif"}}})",
	     "unsupported value for ImageType field: gif"},
	    {"CAPTCHA_REQUIRED",
	     R"({"type":"slide","token":"t","data":{"image":{"data":"","type":"png"},"tile":{"data":"","type":"jpg"},)"
	     R"("tile_width":1,"tile_height":1,"tile_x":0}})",
	     "Failed parsing json"},
	};
	for (const auto &c : cases)
	{
		// A new capture for each case, so that a line logged by an earlier one cannot satisfy the
		// check.
		LogCapture log;
		debug_enable_switch("lobby");
		// No payload leaves the data pointer null, while the payload "null" gives a pointer to a
		// JSON null. Only the latter gets as far as the missing type field.
		LobbyError error{c.code, "", c.payload ? std::make_shared<json>(json::parse(c.payload)) : nullptr};
		const char *shown = c.payload ? c.payload : "(no payload)";
		EXPECT_FALSE(readLobbyChallenge(error)) << shown;
		if (c.logged)
		{
			EXPECT_TRUE(log.contains(c.logged)) << shown;
		}
	}

	// A picture that is not a PNG gives no image and one error line; "jpeg" reads as JPEG.
	LogCapture log;
	// Reading the record succeeds, since its fields are well formed. The failure comes only when
	// GetImage tries to load the picture.
	EXPECT_FALSE(json::parse(png).get<B64ImageData>().GetImage());
	EXPECT_TRUE(log.contains("Failed to load image from memory buffer"));
	EXPECT_EQ(json::parse(R"({"data":"","type":"jpeg"})").get<B64ImageData>().type, ImageType::JPEG);

	// The answers as the lobby receives them under "captcha".
	EXPECT_EQ(json(CaptchaVerifyResponse{"T", VxString::fromUtf8("ab")}).dump(),
	          R"({"response":{"result":"ab"},"token":"T"})");
	// The plain json type sorts its keys, so "response" stands before "token" in the text whatever
	// order the code sets them in.
	EXPECT_EQ(json(SlideVerifyResponse{"T", 17, 4}).dump(), R"({"response":{"x":17,"y":4},"token":"T"})");
}

TEST(LobbyErrors, ChallengesAreReadWithTheirTokensPicturesAndTile)
{
	// Wraps a payload in the error code that readLobbyChallenge accepts, so these cases depend on
	// the payload alone.
	const auto challengeOf = [](const char *payload)
	{ return readLobbyChallenge(LobbyError{"CAPTCHA_REQUIRED", "", std::make_shared<json>(json::parse(payload))}); };
	const auto captcha =
	    challengeOf(R"({"type":"captcha","token":"C1","data":{"image":{"data":"QUJD","type":"jpg"}}})");
	// Stops the test before the std::get below, which would read an empty optional or throw on the
	// other kind of prompt.
	ASSERT_TRUE(captcha && std::holds_alternative<CaptchaVerifyPrompt>(*captcha));
	const auto &typed = std::get<CaptchaVerifyPrompt>(*captcha);
	EXPECT_EQ(typed.token, "C1");
	ASSERT_TRUE(typed.image);
	// The picture is still base64 text at this point, exactly as the lobby sent it.
	EXPECT_EQ(typed.image->data, "QUJD");
	EXPECT_EQ(typed.image->type, ImageType::JPEG);

	// "slide" moves the tile with a slider, "dragdrop" by dragging it; both carry the same fields.
	for (const auto &[type, drag] : {std::pair{"slide", false}, std::pair{"dragdrop", true}})
	{
		// Both rounds send the same payload except for the type name, so a difference in dragTile
		// can only come from that name.
		const std::string payload = std::string(R"({"type":")") + type +
		                            R"(","token":"S2","data":{"image":{"data":"AA==","type":"png"},)"
		                            R"("tile":{"data":"AQ==","type":"jpeg"},"tile_width":40,"tile_height":30,)"
		                            R"("tile_x":5,"tile_y":70}})";
		const auto read = challengeOf(payload.c_str());
		ASSERT_TRUE(read && std::holds_alternative<SlideVerifyPrompt>(*read)) << type;
		const auto &slide = std::get<SlideVerifyPrompt>(*read);
		EXPECT_EQ(slide.token, "S2");
		EXPECT_EQ(slide.dragTile, drag) << type;
		ASSERT_TRUE(slide.image && slide.tile);
		EXPECT_EQ(slide.image->data, "AA==");
		EXPECT_EQ(slide.tile->data, "AQ==");
		EXPECT_EQ(slide.tile->type, ImageType::JPEG);
		// Four different numbers, so that two swapped fields cannot go unnoticed.
		EXPECT_EQ(std::tuple(slide.tileWidth, slide.tileHeight, slide.tileX, slide.tileY),
		          std::tuple(40u, 30u, 5u, 70u));
	}
}

TEST(LobbyAttestations, AreSignedOverTheirTextsAndFreshEachTime)
{
	EcKey key = EcKey::generate();
	// The name has a letter outside ASCII on purpose: its last character becomes the two UTF-8
	// bytes 0xC3 0x9C, which the check of the decoded name expects.
	RequestAttestation plain("Spieler Ü", key, "lobby.example.invalid");
	ordered_json j = plain;
	EXPECT_FALSE(j.contains("gid"));
	EXPECT_EQ(j.begin().key(), "pk");
	// Base64 writes four characters for every three bytes begun, so 32 bytes take 44 characters
	// and 64 bytes take 88.
	EXPECT_EQ(plain.n.size(), 44u);
	EXPECT_EQ(plain.sig.size(), 88u);
	// The signature covers the fields joined without separators in exactly this order, with the
	// name in its base64 form. Changing the order or signing the decoded name would make the
	// verification fail.
	std::string signedText = plain.n + plain.at + plain.name + plain.l;
	EXPECT_TRUE(key.verify(base64Decode(plain.sig), signedText.data(), signedText.size()));
	EXPECT_EQ(base64Decode(plain.name), (std::vector<uint8_t>{'S', 'p', 'i', 'e', 'l', 'e', 'r', ' ', 0xC3, 0x9C}));

	RequestAttestation withGame("P", key, "lobby.example.invalid", std::string("g1"));
	ordered_json k = withGame;
	std::vector<std::string> keys;
	for (auto it = k.begin(); it != k.end(); ++it)
		keys.push_back(it.key());
	// The order of the keys is part of the check: "gid" comes between "l" and "at", and only when
	// a game id was given.
	EXPECT_EQ(keys, (std::vector<std::string>{"pk", "name", "n", "l", "gid", "at", "sig"}));
	// The same name, key and lobby must still give a different value each time.
	EXPECT_NE(RequestAttestation("P", key, "l").n, RequestAttestation("P", key, "l").n);

	// The challenge contains characters special to base64 and URLs, to show that it is signed as
	// received, without decoding or escaping.
	LobbyConnectCheckResponse answer("g1", "P", key, LobbyConnectCheckRequest{"tok", "chal+/="});
	// This signature starts with a tag of its own, followed by the challenge, the time and name
	// fields and the game id, again without separators.
	std::string checkText = std::string(kLobbyConnectCheckTag) + "chal+/=" + answer.at + answer.name + "g1";
	EXPECT_TRUE(key.verify(base64Decode(answer.sig), checkText.data(), checkText.size()));
	// A key object without a key gives an empty signature instead of an exception.
	EXPECT_EQ(RequestAttestation("P", EcKey(), "l").sig, "");
}

namespace
{
class LobbyClient : public OnlineSuite
{
protected:
	// Starts a list request and runs main thread tasks until its callback has delivered. There are
	// two layers to check: an empty optional means that no answer came in time, while the
	// ListResult inside holds either a list or an error. EXPECT is used because ASSERT cannot
	// return from a function with a result.
	std::optional<ListResult> list(TestLobbyServer &lobby, std::optional<size_t> max = std::nullopt,
	                               std::optional<NetcodeVer> version = std::nullopt)
	{
		std::optional<ListResult> result;
		EXPECT_TRUE(EnumerateGames(
		    lobby.address(), [&](ListResult r) { result = std::move(r); }, max, version));
		EXPECT_TRUE(pumpMainThreadTasksUntil([&]() { return result.has_value(); }));
		return result;
	}
};
} // namespace

TEST_F(LobbyClient, TheGameListReadsTheMessageAndTheGoodListingsAndSendsTheLobbyHeaders)
{
	TestLobbyServer lobby(*authority);
	ASSERT_TRUE(lobby.ok());
	lobby.addGame("g1", {listingJson("First"), {}, "", false});
	// Lacks required fields such as "v" and "netv", so it cannot be read as game details.
	lobby.addGame("g2", {json{{"name", "no details"}}, {}, "", false});
	lobby.addGame("g3", {listingJson("Other version", 0x4000, 99), {}, "", false});
	lobby.addGame("g4", {listingJson("Fourth"), {}, "", false});

	auto result = list(lobby);
	ASSERT_TRUE(result && result->has_value());
	const ListResponse &games = result->value();
	EXPECT_EQ(games.motd, "Welcome to the test lobby");
	ASSERT_EQ(games.games.size(), 3u); // the listing without details is skipped
	EXPECT_EQ(games.games[0].id, "g1");
	EXPECT_EQ(games.games[0].details.players.availableSlots(), 3u);
	EXPECT_EQ(games.games[0].connectionTypes[1], (ConnectionType{ConnectionMethod::GNS, IPVersion::ip6}));

	// Only "g3" has minor version 99. Getting it with a maximum of 1 shows that the version filter
	// comes before the cap, since otherwise "g1" would have used up the one place.
	auto filtered = list(lobby, 1, NetcodeVer{0x4000, 99});
	ASSERT_TRUE(filtered && filtered->has_value());
	ASSERT_EQ(filtered->value().games.size(), 1u);
	EXPECT_EQ(filtered->value().games[0].id, "g3");

	// The first request is the unfiltered list call made above.
	const TestHttpRequest sent = lobby.received().front();
	EXPECT_EQ(sent.headers.at("accept"), "application/jsonl");
	EXPECT_EQ(sent.headers.at("origin"), "vexmoor-game");
	EXPECT_NE(sent.headers.at("referer").find("?vx_internal=list"), std::string::npos);
	// rfind with position 0 matches only at the start, so this checks the prefix and leaves the
	// version after it open.
	EXPECT_EQ(sent.headers.at("user-agent").rfind("Vexmoor/", 0), 0u);
}

TEST_F(LobbyClient, BadGameListRepliesGiveTheirErrors)
{
	TestLobbyServer lobby(*authority);
	json goodListing = listingJson("Good");
	goodListing["id"] = "good";
	const std::string good = goodListing.dump();
	// A 200 reply is read line by line, and what was read before a stop is kept. An object that is
	// no usable listing is skipped and reading goes on, whereas an empty line, a value that is no
	// object or nesting 40 levels deep ends it. That is why the "deep" case gives no game although
	// a good listing follows. Status 429 gives its code without a readable body, and 204 counts as
	// an error although it is a success in HTTP.
	struct
	{
		int status;
		std::string body;
		std::string code; // empty: a list is expected
		size_t games = 0; // with a list
		std::string motd;
	} cases[] = {
	    {200, "", "", 0, ""},
	    {200, good + "\n\n" + good + "\n", "", 1, ""}, // an empty line stops the reading
	    {200, good + "\n[1,2]\n" + good, "", 1, ""},   // so does an item that is no object
	    {200,
	     R"({"type":"header"})"
	     "\n"
	     R"({"type":"header","motd":"second"})"
	     "\n" +
	         good,
	     "", 1, "second"},
	    {200,
	     R"({"type":"other","id":"x"})"
	     "\n" +
	         good,
	     "", 1, ""}, // other types are listings
	    {200,
	     R"({"id":"x","v":1})"
	     "\n"
	     R"({"id":[],"conn":{}})"
	     "\n" +
	         good,
	     "", 1, ""},
	    {429, "not json", "RATE_LIMITED", 0, ""},
	    {503, R"({"code":"MAINTENANCE","message":"Back soon"})", "MAINTENANCE", 0, ""},
	    {204, "", "GENERIC_ERROR", 0, ""},
	    {500, R"({"code":5})", "GENERIC_ERROR", 0, ""},
	    // Two megabytes of nested brackets, under the size limit: refused before they are parsed, where the
	    // parsed reply was copied by recursion on the request thread until its stack ran out.
	    {503, std::string(1 << 20, '[') + std::string(1 << 20, ']'), "GENERIC_ERROR", 0, ""},
	    {200, good + "\n" + std::string(1 << 20, '{'), "", 1, ""},
	    {200, R"({"id":"deep","v":)" + std::string(40, '[') + std::string(40, ']') + "}\n" + good, "", 0, ""},
	};
	for (const auto &c : cases)
	{
		// Replaces the lobby's list reply until the next assignment, so the games known to the
		// lobby play no part here.
		lobby.listOverride = std::make_pair(c.status, c.body);
		auto result = list(lobby);
		ASSERT_TRUE(result) << c.body;
		if (c.code.empty())
		{
			ASSERT_TRUE(result->has_value()) << c.body;
			EXPECT_EQ(result->value().games.size(), c.games) << c.body;
			EXPECT_EQ(result->value().motd, c.motd) << c.body;
		}
		else
		{
			ASSERT_FALSE(result->has_value()) << c.body;
			EXPECT_EQ(result->error().code, c.code) << c.body;
			if (c.code == "GENERIC_ERROR")
			{
				// Without a usable error from the lobby the message carries the HTTP status, for
				// example "Status Code: 204".
				EXPECT_EQ(result->error().message, "Status Code: " + std::to_string(c.status));
			}
		}
	}

	// A lobby error read from the reply keeps what the lobby sent with it.
	lobby.listOverride = std::make_pair(503, std::string(R"({"code":"MAINTENANCE","message":"Back soon","data":{"until":9}})"));
	auto withData = list(lobby);
	ASSERT_TRUE(withData && !withData->has_value());
	ASSERT_NE(withData->error().data, nullptr);
	EXPECT_EQ(withData->error().data->at("until"), 9);

	// 300 listings with a maximum of 200: the first 200 arrive.
	std::string many;
	for (int i = 0; i < 300; ++i)
	{
		// The ids run from "0" to "299" in reply order, so a last id of "199" proves that the cut
		// drops the end and not the beginning.
		json listing = listingJson("G");
		listing["id"] = std::to_string(i);
		many += listing.dump() + "\n";
	}
	lobby.listOverride = std::make_pair(200, many);
	auto capped = list(lobby, 200);
	ASSERT_TRUE(capped && capped->has_value());
	ASSERT_EQ(capped->value().games.size(), 200u);
	EXPECT_EQ(capped->value().games.back().id, "199");

	// A reply over the 20 MiB limit, and a lobby that is not there.
	lobby.listOverride = std::make_pair(200, std::string(21 * 1024 * 1024, ' '));
	// The reply has status 200, yet going over the size limit breaks off the transfer, so it is
	// reported like a failed connection and not as an empty list.
	auto huge = list(lobby);
	ASSERT_TRUE(huge && !huge->has_value());
	EXPECT_EQ(huge->error().code, "SERVER_CONNECTION_FAILURE");
	std::string goneAddress;
	{
		// The server lives only inside this block. Its address is copied out first and then points
		// to a port that it no longer serves.
		TestLobbyServer gone(*authority);
		goneAddress = gone.address();
	}
	// Calls EnumerateGames directly because the helper needs a running lobby server.
	std::optional<ListResult> refused;
	ASSERT_TRUE(EnumerateGames(goneAddress, [&](ListResult r) { refused = std::move(r); }));
	ASSERT_TRUE(pumpMainThreadTasksUntil([&]() { return refused.has_value(); }));
	ASSERT_FALSE(refused->has_value());
	EXPECT_EQ(refused->error().code, "SERVER_CONNECTION_FAILURE");
	// Status 0 stands for no HTTP reply at all.
	EXPECT_EQ(refused->error().message, "Status Code: 0");
}

TEST_F(LobbyClient, JoinDetailsGatherEveryIpVersionAndAnswerAChallenge)
{
	TestLobbyServer lobby(*authority);
	// The final true makes the lobby demand a challenge before it gives out the two connections
	// and the token.
	TestLobbyServer::Game game{listingJson("Join me"),
	                           json::array({{{"type", "tcp:ip4"}, {"host", "127.0.0.1"}, {"port", 2100}},
	                                        {{"type", "gns"}, {"host", "127.0.0.1"}, {"port", 2101}}}),
	                           "join-token-1", true};
	// The space in the id has to be percent-encoded in the request path, which is checked further
	// down as "g%201".
	lobby.addGame("g 1", game);
	EcKey identity = EcKey::generate();

	// Sends one join request and waits for its result. Without a version both IPv4 and IPv6 are
	// tried, and the result collects connections and failures from both, with the failures keyed
	// by version. If no answer comes in time it returns empty results, so the checks after it
	// fail.
	auto request = [&](std::optional<IPVersion> version, std::shared_ptr<LobbyErrorResolutionData> answer,
	                   const std::string &id = "g 1")
	{
		std::optional<JoinDetailsResult> result;
		EXPECT_TRUE(RequestJoinDetails(
		    lobby.address(), id, "Player", identity, false, [&](JoinDetailsResult r) { result = std::move(r); },
		    version, answer));
		EXPECT_TRUE(pumpMainThreadTasksUntil([&]() { return result.has_value(); }));
		return result ? result->value() : RequestJoinDetailsResults{};
	};

	// First the lobby demands a challenge (over IPv4; IPv6 cannot reach a 127.0.0.1 lobby).
	RequestJoinDetailsResults first = request(std::nullopt, nullptr);
	EXPECT_TRUE(first.connections.empty());
	ASSERT_EQ(first.failures.size(), 2u);
	// The two failures are of different kinds: over IPv4 the lobby answered with an error of its
	// own, while over IPv6 no answer came, which is a connectivity failure of kind 0. std::get
	// throws if the variant holds the other kind.
	const auto &challenge = std::get<LobbyError>(first.failures.at(IPVersion::ip4));
	EXPECT_EQ(challenge.code, "CAPTCHA_REQUIRED");
	ASSERT_TRUE(challenge.data);
	EXPECT_EQ((*challenge.data)["token"], "T1");
	EXPECT_EQ(std::get<RequestJoinDetailsResults::ConnectivityFailure>(first.failures.at(IPVersion::ip6)).kind, 0);

	// The answer goes back under "captcha" and the details arrive.
	auto answer =
	    std::make_shared<LobbyErrorResolutionJsonData>(json{{"token", "T1"}, {"response", {{"result", "ab"}}}});
	// Asks over IPv4 only, so no IPv6 failure is expected this time.
	RequestJoinDetailsResults joined = request(IPVersion::ip4, answer);
	EXPECT_TRUE(joined.failures.empty());
	ASSERT_EQ(joined.connections.size(), 2u);
	EXPECT_EQ(joined.connections[1].port, 2101);
	// The reply's single token is repeated for each connection, so that joinTokens and connections
	// can be read by the same index.
	EXPECT_EQ(joined.joinTokens, (std::vector<std::string>{"join-token-1", "join-token-1"}));
	// The latest request is the one that carried the answer.
	const TestHttpRequest sent = lobby.received().back();
	EXPECT_EQ(sent.path, "/api/v1/game/g%201/request-join");
	json body = json::parse(sent.body);
	EXPECT_EQ(body["captcha"]["response"]["result"], "ab");
	EXPECT_FALSE(body.contains("attest")); // only towards the default lobby server
	// Parsing into plain json sorts the keys, so this checks that "asSpec" is there and that no
	// key sorts before it.
	EXPECT_EQ(body.begin().key(), "asSpec");
	EXPECT_NE(sent.headers.at("referer").find("?vx_internal=request.join"), std::string::npos);

	// Unknown games and unreadable replies.
	RequestJoinDetailsResults missing = request(IPVersion::ip4, nullptr, "nope");
	EXPECT_EQ(std::get<LobbyError>(missing.failures.at(IPVersion::ip4)).code, "GAME_NOT_FOUND");
	// With status 200 a single unreadable part spoils the whole reply: one connection of unknown
	// type, or a missing token even when there are no connections. With another status and no
	// readable lobby error the generic code is given instead.
	struct
	{
		int status;
		std::string body;
		std::string code;
	} bad[] = {{200, "", "RESPONSE_PARSE_ERROR"},
	           {200, R"({"connections":"x","joinToken":"t"})", "RESPONSE_PARSE_ERROR"},
	           {200, R"({"connections":[{"type":"udp","host":"h","port":1}],"joinToken":"t"})", "RESPONSE_PARSE_ERROR"},
	           {200, R"({"connections":[]})", "RESPONSE_PARSE_ERROR"},
	           {502, "<html>", "GENERIC_ERROR"}};
	for (const auto &b : bad)
	{
		lobby.joinOverride = std::make_pair(b.status, b.body);
		RequestJoinDetailsResults result = request(IPVersion::ip4, nullptr);
		// Has to hold before the lookup below, since at() throws when there is no IPv4 failure.
		ASSERT_EQ(result.failures.count(IPVersion::ip4), 1u) << b.body;
		EXPECT_EQ(std::get<LobbyError>(result.failures.at(IPVersion::ip4)).code, b.code) << b.body;
	}
	// A reply over the 2 MiB limit fails as a transfer.
	lobby.joinOverride = std::make_pair(200, std::string(3 * 1024 * 1024, ' '));
	RequestJoinDetailsResults huge = request(IPVersion::ip4, nullptr);
	// Kind 2 differs from the kind 0 of the unreachable address above: here the lobby was reached
	// but its reply could not be taken in full.
	EXPECT_EQ(std::get<RequestJoinDetailsResults::ConnectivityFailure>(huge.failures.at(IPVersion::ip4)).kind, 2);
}
