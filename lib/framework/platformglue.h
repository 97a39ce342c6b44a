// Desktop services the rest of the program reaches through plain functions: open a link or folder
// with the user's default application, reveal a file in the file manager, open the crash-report
// folder. Arguments go to the desktop's opener as one argument each, never through a shell.
// The quarantine mark, the process transform and the system-version test have no counterpart here
// and answer false.
#pragma once

bool cocoaOpenURL(const char *url);
bool cocoaOpenFolder(const char *path);
bool cocoaSelectFileInFinder(const char *path);
bool cocoaOpenUserCrashReportFolder(); // the configuration directory's "logs"
bool cocoaSetFileQuarantineAttribute(const char *path);
bool cocoaTransformProcessType(int transformType);
bool cocoaTransformToBackgroundApplication();
bool cocoaIsOperatingSystemAtLeastVersion(int major, int minor);

// The names the online-services helpers use.
inline bool platformOpenURL(const char *url)
{
	return cocoaOpenURL(url);
}
inline bool platformOpenFolder(const char *path)
{
	return cocoaOpenFolder(path);
}
