// Calls into subsystems that are not built yet.
#pragma once

// F12: a screen shot of the menu's frame.
void saveMenuShot();
