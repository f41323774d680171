#include "frontend/display/windows.h"

int textCols = 80;
std::string errorWindowText[2];

void showErrorWindow(const char* line1, const char* line2) {
    errorWindowText[0] = line1 ? line1 : "";
    errorWindowText[1] = line2 ? line2 : "";
}

void showRunningWindow(const char*, const char*, int, int) {}
void showCommandText(const char*) {}
void prepareScreenForWindow() {}
void presentScreen() {}
void showGameScreenShot(int, int) {}
