// The video-initialisation progress file: read at start, written around each backend attempt.
#include "lib/sdl/videoinitprogress.h"

#include "lib/framework/file.h"
#include "lib/framework/jsonfile.h"
#include "lib/sdl/dialogs.h"
#include "lib/sdl/vxwindow.h"

#include <SDL3/SDL.h>
#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>

namespace
{
video_backend backendFromJson(const nlohmann::json &value)
{
	const std::string text = value.get<std::string>();
	video_backend backend;
	if (!videoBackendFromString(text, backend))
		throw nlohmann::json::type_error::create(302, "video_backend value is unknown: \"" + text + "\"", &value);
	return backend;
}

void showCrashMessage(video_backend crashed)
{
	std::string text = std::string(_("The prior attempt to initialize the following graphics backend caused a crash:")) +
	                   "\n";
	char line[256];
	snprintf(line, sizeof(line), _("Graphics Backend: %s"), to_string(crashed).c_str());
	text += std::string(line) + "\n\n" + _("Vexmoor will now attempt to launch using a different graphics backend.");
	// Shown before any window exists, so it has no parent and does not wait for a backend.
	SDL_MessageBoxButtonData button{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, _("OK")};
	SDL_MessageBoxData box{};
	box.flags = SDL_MESSAGEBOX_ERROR;
	box.title = _("Vexmoor: Prior launch failed");
	box.message = text.c_str();
	box.numbuttons = 1;
	box.buttons = &button;
	int chosen = 0;
	if (!SDL_ShowMessageBox(&box, &chosen))
		debug(LOG_FATAL, "Failed to display message box");
}
}

VideoInitProgressImpl::VideoInitProgressImpl(std::string path) : filePath(std::move(path))
{
	tryLoadFromFile();
}

void VideoInitProgressImpl::tryLoadFromFile()
{
	if (!PHYSFS_isInit())
		return;
	const std::optional<nlohmann::json> loaded = vxLoadJsonObjectFromFile(filePath, true);
	if (!loaded)
		return;
	const nlohmann::json &doc = *loaded;
	std::string version;
	if (auto it = doc.find("vx_version"); it != doc.end())
	{
		try
		{
			version = it->get<std::string>();
		}
		catch (const nlohmann::json::exception &e)
		{
			debug(LOG_INFO, "Failed to load vx_version value: %s", e.what());
		}
	}
	if (version != vexmoorVersionNumber())
	{
		debug(LOG_INFO, "Skipping resume of video init because of different version (%s)", version.c_str());
		return;
	}
	if (auto it = doc.find("attempting_backend"); it != doc.end())
	{
		try
		{
			attemptingBackend = backendFromJson(*it);
		}
		catch (const nlohmann::json::exception &e)
		{
			debug(LOG_INFO, "Invalid attempting_backend value: %s", e.what());
		}
	}
	if (auto it = doc.find("failed_backends"); it != doc.end())
	{
		std::map<video_backend, std::string> backends;
		try
		{
			if (it->is_object())
			{
				for (auto member = it->begin(); member != it->end(); ++member)
				{
					const video_backend b = backendFromJson(nlohmann::json(member.key()));
					backends[b] = member.value().get<std::string>();
				}
			}
			else if (!(it->is_null() || (it->is_array() && it->empty())))
			{
				throw nlohmann::json::type_error::create(302, "type must be object", &*it);
			}
			failedBackends = backends;
		}
		catch (const nlohmann::json::exception &e)
		{
			debug(LOG_INFO, "Failed to load failed_backends value: %s", e.what());
			failedBackends.clear();
		}
	}
}

void VideoInitProgressImpl::persistChanges()
{
	nlohmann::json doc = nlohmann::json::object();
	doc["vx_version"] = vexmoorVersionNumber();
	if (attemptingBackend)
		doc["attempting_backend"] = to_string(*attemptingBackend);
	nlohmann::json failed = nlohmann::json::object();
	for (const auto &[backend, error] : failedBackends)
		failed[to_string(backend)] = error;
	doc["failed_backends"] = failed;
	std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
	if (!PHYSFS_isInit())
		return;
	// Written under a temporary name and renamed over the record: a crash part-way leaves the last whole one.
	const std::string temporary = filePath + ".part";
	PHYSFS_File *file = PHYSFS_openWrite(temporary.c_str());
	if (!file)
		return;
	const PHYSFS_sint64 written = PHYSFS_writeBytes(file, text.data(), text.size());
	const bool closed = PHYSFS_close(file) != 0;
	if (written != static_cast<PHYSFS_sint64>(text.size()) || !closed)
	{
		debug(LOG_INFO, "Failed to write video init progress file: %s", filePath.c_str());
		PHYSFS_delete(temporary.c_str());
		return;
	}
	if (!renameInWriteDir(temporary.c_str(), filePath.c_str()))
		PHYSFS_delete(temporary.c_str());
}

void VideoInitProgressImpl::RecordAttemptingBackend(std::optional<video_backend> backend)
{
	attemptingBackend = backend;
	persistChanges();
}

void VideoInitProgressImpl::RecordFailedBackend(std::optional<video_backend> backend, const char *error)
{
	attemptingBackend.reset();
	if (backend && failedBackends.find(*backend) == failedBackends.end())
		failedBackends[*backend] = error ? error : "";
	persistChanges();
}

void VideoInitProgressImpl::RecordInitFinished(bool)
{
	attemptingBackend.reset();
	if (PHYSFS_isInit())
		PHYSFS_delete(filePath.c_str());
}

std::unique_ptr<VideoInitProgress> vxResumeFailedVideoInit(std::optional<video_backend> &configuredBackend,
                                                           std::vector<video_backend> &candidates,
                                                           std::vector<std::string> &failureDescriptions)
{
	auto record = std::make_unique<VideoInitProgressImpl>(kVideoInitProgressFile);
	std::optional<video_backend> crashed = record->attemptingBackend;
	if (crashed)
	{
		debug(LOG_INFO, "Last attempt to initialize %s backend failed, crashed the process", to_string(*crashed).c_str());
		record->RecordFailedBackend(crashed, "Crashed the process");
	}
	for (const auto &[backend, error] : record->failedBackends)
	{
		debug(LOG_INFO, "Failed backend: %s, error: %s", to_string(backend).c_str(), error.c_str());
		candidates.erase(std::remove(candidates.begin(), candidates.end(), backend), candidates.end());
		if (!error.empty())
			failureDescriptions.push_back("[" + to_display_string(backend) + "]: " + error);
	}
	if (configuredBackend && record->failedBackends.count(*configuredBackend))
	{
		if (candidates.empty())
		{
			debug(LOG_INFO, "Resuming failed video init, no remaining backends to try");
			configuredBackend.reset();
		}
		else
		{
			configuredBackend = candidates.front();
			debug(LOG_INFO, "Resuming failed video init, with backend: %s", to_string(*configuredBackend).c_str());
		}
	}
	if (crashed && configuredBackend)
		showCrashMessage(*crashed);
	return record;
}
