// A lobby server of the tests' own on top of the test HTTPS server: it lists the games it is given,
// answers join-details requests (optionally demanding a picture challenge first) and records what
// it received.
#pragma once

#include "httpsserver.h"

#include <nlohmann/json.hpp>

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
				body += game.listing.dump() + "\n";
			return reply(200, body, "application/jsonl");
		}
		if (request.method == "POST" && request.path.rfind(prefix, 0) == 0 &&
		    request.path.size() > prefix.size() + 13 &&
		    request.path.compare(request.path.size() - 13, 13, "/request-join") == 0)
		{
			if (joinOverride)
				return reply(joinOverride->first, joinOverride->second);
			const std::string id =
			    percentDecoded(request.path.substr(prefix.size(), request.path.size() - prefix.size() - 13));
			for (auto &[gameId, game] : games)
			{
				if (gameId != id)
					continue;
				auto body = nlohmann::json::parse(request.body, nullptr, false);
				if (game.demandChallenge && !(body.is_object() && body.contains("captcha")))
				{
					nlohmann::json challenge = {{"type", "captcha"}, {"token", "T1"}, {"data", {{"image", "..."}}}};
					return reply(403, nlohmann::json{{"code", "CAPTCHA_REQUIRED"},
					                                 {"message", "Prove you are a player"},
					                                 {"data", challenge}}
					                      .dump());
				}
				return reply(200,
				             nlohmann::json{{"connections", game.connections}, {"joinToken", game.joinToken}}.dump());
			}
			return reply(404, R"({"code":"GAME_NOT_FOUND","message":"No such game"})");
		}
		return reply(404, R"({"code":"NOT_FOUND","message":"No such endpoint"})");
	}

	std::mutex mutex;
	std::vector<std::pair<std::string, Game>> games;
	std::vector<TestHttpRequest> requests;
	TestHttpsServer server; // last: stops before the members its handler uses go
};
