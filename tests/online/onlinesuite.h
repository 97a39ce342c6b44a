// What the suites that talk to servers share: one test authority trusted by the request layer,
// which runs for the whole suite, and a pump for the main-thread tasks results arrive by.
#pragma once

#include "httpsserver.h"

#include <gtest/gtest.h>

#include <functional>

class OnlineSuite : public ::testing::Test
{
protected:
	static void SetUpTestSuite();
	static void TearDownTestSuite();
	void SetUp() override;

	static TestCertificateAuthority *authority;
};

// Runs the main-thread tasks queued so far.
void runMainThreadTasks();
// Runs queued main-thread tasks until `done` answers true or `seconds` pass; answers `done()`.
bool pumpMainThreadTasksUntil(const std::function<bool()> &done, int seconds = 20);
