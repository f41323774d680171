#include "tests/support/mame.h"

#include "frontend/emulators/emulators.h"
#include "frontend/startup/state.h"

#include <cstring>

namespace tlvtest {

void useBuiltInMame() {
    bindMameSettings();
    setDefaults();
    applySettingsLine("mamepath=c:\\mame");
    std::strcpy(startDirectory, "C:\\");
    initMameDef();
    emulatorCount = 1;
    settings.curremu = 0;
}

} // namespace tlvtest
