/*
 * Turns the JSON payload of a lobby error into a typed picture challenge and writes the player's
 * answers as JSON. readLobbyChallenge turns away errors that carry no challenge,
 * readLobbyChallengePayload picks the record by the payload's "type" text, and the from_json
 * overloads fill it, throwing on missing or mistyped members. Those exceptions end in
 * readLobbyChallengePayload, which answers with an empty result. Pictures stay Base64 text until
 * GetImage decodes them.
 */
#include "lib/netplay/netlobby/lobbychallenge.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/ivis_opengl/png_util.h"

#include <exception>
#include <nlohmann/json.hpp>

namespace netlobby
{
void from_json(const json &j, ImageType &v)
{
	const std::string text = j.get<std::string>();
	if (text == "png")
		v = ImageType::PNG;
	else if (text == "jpg" || text == "jpeg")
		v = ImageType::JPEG;
	else
		throw json::type_error::create(302, "unsupported value for ImageType field: " + text, &j);
}

void from_json(const json &j, B64ImageData &v)
{
	j.at("data").get_to(v.data);
	j.at("type").get_to(v.type);
}

std::optional<iV_Image> B64ImageData::GetImage() const
{
	const std::vector<uint8_t> bytes = base64Decode(data);
	iV_Image image;
	// The declared type alone picks the decoder. Either one reports through its returned text,
	// which is empty on success.
	const std::string error =
	    type == ImageType::PNG ? iV_decodePNGFromMemory(bytes, image) : iV_decodeJPEGFromMemory(bytes, image);
	if (!error.empty())
	{
		debug(LOG_ERROR, "Failed to load image from memory buffer: %s", error.c_str());
		return std::nullopt;
	}
	return image;
}

static std::shared_ptr<const B64ImageData> readImage(const json &j)
{
	// Filled while still writable, then returned as a pointer to const, so copies of a prompt
	// share one picture text.
	auto image = std::make_shared<B64ImageData>();
	j.get_to(*image);
	return image;
}

void from_json(const json &j, CaptchaVerifyPrompt &v)
{
	j.at("token").get_to(v.token);
	v.image = readImage(j.at("data").at("image"));
}

void from_json(const json &j, SlideVerifyPrompt &v)
{
	j.at("token").get_to(v.token);
	const json &data = j.at("data");
	v.image = readImage(data.at("image"));
	v.tile = readImage(data.at("tile"));
	data.at("tile_width").get_to(v.tileWidth);
	data.at("tile_height").get_to(v.tileHeight);
	data.at("tile_x").get_to(v.tileX);
	data.at("tile_y").get_to(v.tileY);
}

void to_json(json &j, const CaptchaVerifyResponse &v)
{
	j = json{{"token", v.token}, {"response", json{{"result", v.result.toUtf8()}}}};
}

void to_json(json &j, const SlideVerifyResponse &v)
{
	j = json{{"token", v.token}, {"response", json{{"x", v.x}, {"y", v.y}}}};
}

std::optional<LobbyChallenge> readLobbyChallengePayload(const json &payload)
{
	try
	{
		const auto type = payload.is_object() ? payload.find("type") : payload.end();
		// The is_object() test comes first, so type is dereferenced only when it points at a
		// member.
		if (!payload.is_object() || type == payload.end() || !type->is_string())
		{
			debug(LOG_LOBBY, "Missing type field");
			return std::nullopt;
		}
		const std::string typeText = type->get<std::string>();
		if (typeText == "slide" || typeText == "dragdrop")
		{
			SlideVerifyPrompt challenge = payload.get<SlideVerifyPrompt>();
			// Both kinds have the same members, so only this flag tells them apart: false for
			// "slide", true for "dragdrop".
			challenge.dragTile = typeText == "dragdrop";
			return challenge;
		}
		if (typeText == "captcha")
			return payload.get<CaptchaVerifyPrompt>();
		debug(LOG_LOBBY, "Unknown type field value: %s", typeText.c_str());
		return std::nullopt;
	}
	catch (const std::exception &e)
	{
		debug(LOG_LOBBY, "Failed parsing json: %s", e.what());
		return std::nullopt;
	}
}

std::optional<LobbyChallenge> readLobbyChallenge(const LobbyError &error)
{
	if (!error.isResolvableLobbyError() || !error.data)
		return std::nullopt;
	return readLobbyChallengePayload(*error.data);
}
} // namespace netlobby
