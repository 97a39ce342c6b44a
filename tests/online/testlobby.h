// A lobby server of the tests' own on top of the test HTTPS server: it lists the games it is given or
// that hosts create (a created game is listed once published), keeps hosts' listings current, answers
// join-details requests (optionally demanding a picture challenge first) and hosts' join checks, and
// records what it received.
#pragma once

#include "httpsserver.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <set>

class TestLobbyServer
{
public:
	struct Game
	{
		nlohmann::json listing; // one line of the game list
		nlohmann::json connections = nlohmann::json::array();
		std::string joinToken;
		bool demandChallenge = false; // answer "CAPTCHA_REQUIRED" until a "captcha" arrives
	};

	// How a host's published connections are judged: "validated" publishes the game, "error" reports
	// each connection unreachable, "submitted" keeps the lobby checking.
	std::string connectionVerdict = "validated";
	std::vector<std::string> hostJoinOpts = {"botProt", "proxyIps"};

	// A raw reply for the next host request of a kind ("create", "connection", "update", "check");
	// replies queue in order.
	void queueHostReply(const std::string &kind, int status, std::string body)
	{
		std::lock_guard<std::mutex> lock(mutex);
		hostReplies[kind].emplace_back(status, std::move(body));
	}
	bool hasGame(const std::string &id)
	{
		std::lock_guard<std::mutex> lock(mutex);
		for (const auto &[gameId, game] : games)
			if (gameId == id)
				return true;
		return false;
	}
	nlohmann::json listingOf(const std::string &id)
	{
		std::lock_guard<std::mutex> lock(mutex);
		for (const auto &[gameId, game] : games)
			if (gameId == id)
				return game.listing;
		return nullptr;
	}

	explicit TestLobbyServer(const TestCertificateAuthority &authority)
	    : server(authority, [this](const TestHttpRequest &request) { return handle(request); })
	{
	}
	bool ok() const { return server.ok(); }
	// The lobby address as the settings hold it (no scheme: the client puts https in front).
	std::string address() const { return "127.0.0.1:" + std::to_string(server.port()); }

	std::string motd = "Welcome to the test lobby";
	// A raw reply for the game list instead of the games (status, body).
	std::optional<std::pair<int, std::string>> listOverride;
	std::optional<std::pair<int, std::string>> joinOverride;
	// Above 0: every join-details answer trickles out at this many bytes a second.
	int joinBytesPerSecond = 0;
	// The challenge a game that demands one sends in the error's "data".
	nlohmann::json challenge = {{"type", "captcha"}, {"token", "T1"}, {"data", {{"image", "..."}}}};

	void addGame(const std::string &id, Game game)
	{
		std::lock_guard<std::mutex> lock(mutex);
		game.listing["id"] = id;
		games.emplace_back(id, std::move(game));
	}
	std::vector<TestHttpRequest> received()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return requests;
	}

private:
	static std::string percentDecoded(const std::string &text)
	{
		std::string out;
		for (size_t i = 0; i < text.size(); ++i)
		{
			if (text[i] == '%' && i + 2 < text.size())
			{
				out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
				i += 2;
			}
			else
			{
				out += text[i];
			}
		}
		return out;
	}

	TestHttpResponse reply(int status, std::string body, const char *type = "application/json")
	{
		TestHttpResponse response;
		response.status = status;
		response.body = std::move(body);
		response.headers.push_back({"Content-Type", type});
		return response;
	}

	TestHttpResponse trickled(TestHttpResponse response) const
	{
		response.bytesPerSecond = joinBytesPerSecond;
		return response;
	}

	TestHttpResponse handle(const TestHttpRequest &request)
	{
		std::lock_guard<std::mutex> lock(mutex);
		requests.push_back(request);
		const std::string prefix = "/api/v1/game/";
		if (request.method == "GET" && request.path == "/api/v1/games")
		{
			if (listOverride)
				return reply(listOverride->first, listOverride->second, "application/jsonl");
			std::string body = nlohmann::json{{"type", "header"}, {"motd", motd}}.dump() + "\n";
			for (const auto &[id, game] : games)
				if (!unpublished.count(id))
					body += game.listing.dump() + "\n";
			return reply(200, body, "application/jsonl");
		}
		if (request.method == "POST" && request.path.rfind(prefix, 0) == 0 &&
		    request.path.size() > prefix.size() + 13 &&
		    request.path.compare(request.path.size() - 13, 13, "/request-join") == 0)
		{
			if (joinOverride)
				return trickled(reply(joinOverride->first, joinOverride->second));
			const std::string id =
			    percentDecoded(request.path.substr(prefix.size(), request.path.size() - prefix.size() - 13));
			for (auto &[gameId, game] : games)
			{
				if (gameId != id)
					continue;
				auto body = nlohmann::json::parse(request.body, nullptr, false);
				if (game.demandChallenge && !(body.is_object() && body.contains("captcha")))
				{
					return reply(403, nlohmann::json{{"code", "CAPTCHA_REQUIRED"},
					                                 {"message", "Prove you are a player"},
					                                 {"data", challenge}}
					                      .dump());
				}
				return trickled(reply(
				    200, nlohmann::json{{"connections", game.connections}, {"joinToken", game.joinToken}}.dump()));
			}
			return trickled(reply(404, R"({"code":"GAME_NOT_FOUND","message":"No such game"})"));
		}
		if (auto hosted = handleHost(request))
			return *hosted;
		return reply(404, R"({"code":"NOT_FOUND","message":"No such endpoint"})");
	}

	std::optional<TestHttpResponse> cannedReply(const std::string &kind)
	{
		auto &queue = hostReplies[kind];
		if (queue.empty())
			return std::nullopt;
		auto canned = queue.front();
		queue.erase(queue.begin());
		return reply(canned.first, canned.second);
	}

	nlohmann::json statusOf(const std::string &id, Game &game)
	{
		nlohmann::json connections = nlohmann::json::array();
		for (const auto &connection : game.connections)
			connections.push_back({{"type", connection["type"]}, {"status", connectionVerdict}});
		if (!game.connections.empty() && connectionVerdict == "validated")
			unpublished.erase(id);
		return {{"gameId", id}, {"published", !unpublished.count(id)}, {"connections", connections}};
	}

	// The host's requests: create, publish a connection, update, delete, and check a join.
	std::optional<TestHttpResponse> handleHost(const TestHttpRequest &request)
	{
		const std::string prefix = "/api/v1/game";
		if (request.method == "POST" && request.path == prefix)
		{
			if (auto canned = cannedReply("create"))
				return canned;
			auto body = nlohmann::json::parse(request.body, nullptr, false);
			if (!body.is_object() || !body.contains("name"))
				return reply(400, R"({"code":"BAD_REQUEST","message":"Not a game"})");
			const std::string n = std::to_string(++created);
			Game game;
			game.listing = body;
			game.listing.erase("joinopts");
			game.listing.erase("attest");
			game.listing["id"] = "game/" + n; // a slash, so the id must travel percent-encoded
			game.listing["conn"] = nlohmann::json::array();
			game.joinToken = "jt" + n;
			hostTokens["game/" + n] = "ht" + n;
			unpublished.insert("game/" + n);
			games.emplace_back("game/" + n, std::move(game));
			return reply(201, nlohmann::json{{"gameId", "game/" + n},
			                                 {"hostToken", "ht" + n},
			                                 {"lobbyToken", "lt" + n},
			                                 {"motd", motd},
			                                 {"hostJoinOpts", hostJoinOpts}}
			                      .dump());
		}
		if (request.path.rfind(prefix + "/", 0) != 0)
			return std::nullopt;
		std::string rest = request.path.substr(prefix.size() + 1);
		std::string query;
		if (const size_t q = rest.find('?'); q != std::string::npos)
		{
			query = rest.substr(q + 1);
			rest = rest.substr(0, q);
		}
		std::string action;
		if (const size_t slash = rest.find('/'); slash != std::string::npos)
		{
			action = rest.substr(slash + 1);
			rest = rest.substr(0, slash);
		}
		const std::string id = percentDecoded(rest);
		auto entry = std::find_if(games.begin(), games.end(), [&](const auto &g) { return g.first == id; });
		if (entry == games.end() || !hostTokens.count(id))
			return reply(404, R"({"code":"GAME_NOT_FOUND","message":"No such game"})");
		Game &game = entry->second;
		auto authorization = request.headers.find("authorization");
		if (authorization == request.headers.end() || authorization->second != "HostToken " + hostTokens[id])
			return reply(401, R"({"code":"UNAUTHORIZED","message":"Not the host"})");
		auto body = nlohmann::json::parse(request.body, nullptr, false);
		if (request.method == "POST" && action == "connection")
		{
			if (auto canned = cannedReply("connection"))
				return canned;
			if (!body.is_object() || !body.contains("type"))
				return reply(400, R"({"code":"BAD_REQUEST","message":"Not a connection"})");
			game.connections.push_back(body);
			game.listing["conn"].push_back(body["type"]);
			return reply(200, statusOf(id, game).dump());
		}
		if (request.method == "PATCH" && action.empty())
		{
			if (auto canned = cannedReply("update"))
				return canned;
			if (!body.is_object())
				return reply(400, R"({"code":"BAD_REQUEST","message":"Not an update"})");
			for (const auto &[key, value] : body.items())
				if (key != "joinopts" && key != "attest")
					game.listing[key] = value;
			return reply(200, statusOf(id, game).dump());
		}
		if (request.method == "DELETE" && action.empty())
		{
			games.erase(entry);
			return reply(200, "{}");
		}
		if (request.method == "POST" && action == "check-join-request")
		{
			if (auto canned = cannedReply("check"))
				return canned;
			const bool pass = body.is_object() && body.value("joinToken", "") == game.joinToken;
			nlohmann::json answer = {{"pass", pass}};
			if (!pass)
				answer["error"] = "Unknown join token";
			return reply(200, answer.dump());
		}
		return std::nullopt;
	}

	std::mutex mutex;
	std::vector<std::pair<std::string, Game>> games;
	std::vector<TestHttpRequest> requests;
	int created = 0;
	std::map<std::string, std::vector<std::pair<int, std::string>>> hostReplies;
	std::map<std::string, std::string> hostTokens; // of the games hosts created
	std::set<std::string> unpublished;
	TestHttpsServer server; // last: stops before the members its handler uses go
};
