#include "frontend/display/video.h"

void queryVesaMode() {}
void applyMonitorTimings(int, int) {}
void setVideoMode() {}
void setTextMode() {}
void computeLayout() {}
bool allocateSurfaces() {
    return true;
}
void freeSurfaces() {}
void loadFirstPicture() {}
bool initialiseText() {
    return true;
}
void loadFont() {}
void closingTransition() {}
