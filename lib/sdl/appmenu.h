// Application-menu glue: a Help menu and the bundle's Frameworks folder where the system has bundles.
#pragma once

#include <string>

bool cocoaAddHelpMenu();
std::string cocoaGetExecutablePath();
std::string cocoaGetFrameworksPath(const char *fileName);
// Strips two path components and appends the Frameworks folder and the file name.
std::string frameworksPathForExecutable(const std::string &executable, const char *fileName);
