// Remembers which graphics backend start-up is trying, so a crash in a driver moves the next start on.
#pragma once

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/version.h"
#include "lib/framework/videobackend.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Declares the interface through which start-up reports each graphics backend it tries, each one
// that fails, and the end of initialisation, with one implementation that keeps this state beside
// a file path. Callers hold the object through the base class, as vxResumeFailedVideoInit returns
// it, so the base needs its virtual destructor.
class VideoInitProgress
{
public:
	virtual ~VideoInitProgress() = default;
	virtual void RecordAttemptingBackend(std::optional<video_backend> backend) = 0;
	virtual void RecordFailedBackend(std::optional<video_backend> backend, const char *error) = 0;
	virtual void RecordInitFinished(bool success) = 0;
};

class VideoInitProgressImpl final : public VideoInitProgress
{
public:
	explicit VideoInitProgressImpl(std::string filePath);
	void RecordAttemptingBackend(std::optional<video_backend> backend) override;
	void RecordFailedBackend(std::optional<video_backend> backend, const char *error) override;
	void RecordInitFinished(bool success) override;

	std::optional<video_backend> attemptingBackend;
	// At most one error text is kept per backend.
	std::map<video_backend, std::string> failedBackends;

private:
	void tryLoadFromFile();
	void persistChanges();
	std::string filePath;
};

constexpr const char *kVideoInitProgressFile = "videoInitProgress.json";

// The three references are not const: the call may change the caller's backend choice, candidate
// list and descriptions.
std::unique_ptr<VideoInitProgress> vxResumeFailedVideoInit(std::optional<video_backend> &configuredBackend,
                                                           std::vector<video_backend> &candidates,
                                                           std::vector<std::string> &failureDescriptions);
