// The front-end's settings at their defaults and the built-in MAME
// definition in "c:\\mame", current, with drive C's root as start directory.
#pragma once

namespace tlvtest {
void useBuiltInMame();
}
