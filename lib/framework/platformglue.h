// Desktop services the rest of the program reaches through plain functions: open a link or folder
// with the user's default application, reveal a file in the file manager, open the crash-report
// folder. Arguments go to the desktop's opener as one argument each, never through a shell.
// The quarantine mark, the process transform and the system-version test have no counterpart here
// and answer false.
#pragma once

#include <string>

bool cocoaOpenURL(const char *url);
bool cocoaOpenFolder(const char *path);
bool cocoaSelectFileInFinder(const char *path);
bool cocoaOpenUserCrashReportFolder(); // the configuration directory's "logs"
bool cocoaSetFileQuarantineAttribute(const char *path);
bool cocoaTransformProcessType(int transformType);
bool cocoaTransformToBackgroundApplication();
bool cocoaIsOperatingSystemAtLeastVersion(int major, int minor);

// Makes this program the desktop's handler of links of the given scheme ("name:..."): a desktop entry in the
// user's applications folder (written under a temporary name and renamed) and the default-handler choice made
// through xdg-mime, run without a shell. False when the scheme is not a plain name or either step fails.
bool platformRegisterUrlScheme(const std::string &scheme, const std::string &displayName);
