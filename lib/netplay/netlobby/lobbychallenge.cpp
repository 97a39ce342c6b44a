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
	const std::string error =
	    type == ImageType::PNG ? iV_decodePNGFromMemory(bytes, image) : iV_decodeJPEGFromMemory(bytes, image);
	if (!error.empty())
	{
		debug(LOG_ERROR, "Failed to load image from memory buffer: %s", error.c_str());
		return std::nullopt;
	}
	return image;
}

static std::shared_ptr<B64ImageData> readImage(const json &j)
{
	auto image = std::make_shared<B64ImageData>();
	j.get_to(*image);
	return image;
}

void from_json(const json &j, CaptchaVerifyPrompt &v)
{
	j.at("token").get_to(v.token);
	v.promptData.image = readImage(j.at("data").at("image"));
}

void from_json(const json &j, SlideVerifyPrompt &v)
{
	j.at("token").get_to(v.token);
	const json &data = j.at("data");
	v.promptData.image = readImage(data.at("image"));
	v.promptData.tile = readImage(data.at("tile"));
	data.at("tile_width").get_to(v.promptData.tileWidth);
	data.at("tile_height").get_to(v.promptData.tileHeight);
	data.at("tile_x").get_to(v.promptData.tileX);
	data.at("tile_y").get_to(v.promptData.tileY);
}

void to_json(json &j, const CaptchaVerifyResponse &v)
{
	j = json{{"token", v.token}, {"response", json{{"result", v.result.toUtf8()}}}};
}

void to_json(json &j, const SlideVerifyResponse &v)
{
	j = json{{"token", v.token}, {"response", json{{"x", v.x}, {"y", v.y}}}};
}

std::shared_ptr<WIDGET> constructChallengeResolveWidgetFromErrorJson(const json &payload,
                                                                     const LobbyErrorResultHandler &resultHandler)
{
	try
	{
		const auto type = payload.is_object() ? payload.find("type") : payload.end();
		if (!payload.is_object() || type == payload.end() || !type->is_string())
		{
			debug(LOG_LOBBY, "Missing type field");
			return nullptr;
		}
		const std::string typeText = type->get<std::string>();
		if (typeText == "slide" || typeText == "dragdrop")
		{
			SlideVerifyPrompt prompt = payload.get<SlideVerifyPrompt>();
			auto answered = [resultHandler, token = prompt.token](unsigned int x, unsigned int y) {
				resultHandler(std::make_shared<LobbyErrorResolutionJsonData>(json(SlideVerifyResponse{token, x, y})));
			};
			return VxVerifyPrompt::makeSlideWidget(std::move(prompt.promptData), typeText == "dragdrop", answered);
		}
		if (typeText == "captcha")
		{
			CaptchaVerifyPrompt prompt = payload.get<CaptchaVerifyPrompt>();
			auto answered = [resultHandler, token = prompt.token](VxString text) {
				resultHandler(std::make_shared<LobbyErrorResolutionJsonData>(
				    json(CaptchaVerifyResponse{token, std::move(text)})));
			};
			return VxVerifyPrompt::makeCaptchaWidget(std::move(prompt.promptData), answered);
		}
		debug(LOG_LOBBY, "Unknown type field value: %s", typeText.c_str());
		return nullptr;
	}
	catch (const std::exception &e)
	{
		debug(LOG_LOBBY, "Failed parsing json: %s", e.what());
		return nullptr;
	}
}

std::shared_ptr<WIDGET>
GetLobbyErrorResolveWidget(const LobbyError &error,
                           const std::function<void(std::shared_ptr<LobbyErrorResolutionData>)> &resultHandler)
{
	if (!error.isResolvableLobbyError() || !error.data)
		return nullptr;
	if (!resultHandler)
	{
		ASSERT(resultHandler != nullptr, "Null resultHandler");
		return nullptr;
	}
	return constructChallengeResolveWidgetFromErrorJson(*error.data, resultHandler);
}
} // namespace netlobby
