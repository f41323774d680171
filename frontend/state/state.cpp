/*
 * Holds the shared start-up and screen state, and records the start directory.
 */
#include "frontend/state/state.h"

#include "frontend/state/browse.h"

#include "platform/dos/dos.h"

#include <cstdio>
#include <string>

char startDirectory[512] = "";
char titleText[32] = "Talvoren 2.45";
bool returnStart = false;
BrowseLoop browse;
int uiState = kStateMainList;

void rememberStartDirectory() {
    std::string dir = dos::currentDirectory();
    // An empty result becomes a lone backslash; a root gets no second one.
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    std::snprintf(startDirectory, sizeof startDirectory, "%s", dir.c_str());
}
