// Calls into subsystems that are not built yet.
#pragma once

// The mouse's sensitivity follows `mousesensx` and `mousesensy`.
void setMouseSensitivity();
