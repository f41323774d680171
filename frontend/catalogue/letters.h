// The letter jump over the view: its games stand sorted by description, so
// the games of one letter stand together. Digits and symbols are one group,
// "#", which the sort puts before "A".
#pragma once

// 'A' to 'Z' by the description's first character, '#' for anything else.
char letterGroup(const char* description);
// The first game of the next (step 1) or previous (step -1) letter from the
// cursor in the view. At either end the cursor stays, unless `wrapcursor`
// takes it round to the other end.
int letterJumpTarget(int cursor, int step);
