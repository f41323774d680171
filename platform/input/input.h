// The front-end's keyboard on Linux: the host window's keys (and the
// scripted virtual keyboard) reach the front-end's handler as set-1 bytes,
// one at a time, the way INT 9 delivers them; the BIOS keyboard buffer is a
// queue of keystrokes that a directly run command reads as its input.
#pragma once

#include "platform/video/host.h"

#include <cstdint>
#include <string>

namespace inp {

// ---- set-1 bytes of the host's keys ----

// The set-1 bytes of an SDL scan code (E0h prefix included); 0 when the key
// has none.
int set1FromScancode(int scancode, bool down, uint8_t out[2]);

// ---- the keyboard hook ----

// The front-end's keyboard interrupt: one set-1 byte a call.
using KeyHandler = void (*)(uint8_t byte);

// While a handler is installed, it is the only consumer of keys.
void installKeyHandler(KeyHandler handler);
void removeKeyHandler();
bool keyHandlerInstalled();

// A key of the host window: queued as its set-1 bytes. Host repeats and keys
// without a set-1 byte are dropped.
void hostKey(const vid::HostKeyEvent& event);
// A key of the virtual keyboard (set-1 make or break code, no prefix).
void virtualKey(uint8_t byte);

// Services the host, takes its key events and hands the queued keys to the
// handler in order. A release whose press was handed on since the previous
// call waits for the next call (and everything behind it with it), so a
// press is seen by the poll that follows, however short it was. Without a
// handler the keys are dropped.
void deliverKeys();
// Drops every key not yet handed on, the host's included.
void dropKeys();
// Keys queued and not yet handed on.
int pendingKeys();

// ---- the BIOS keyboard buffer ----

// INT 16h AH=05h: false when the buffer (15 keystrokes) is full.
bool stuffKeystroke(uint8_t scanCode, uint8_t ascii);
// Head and tail pointers set equal: the buffer is empty.
void flushKeyboardBuffer();
int keyboardBufferCount();

// ---- running a command ----

// Runs a DOS command line through the command interpreter and waits, keeping
// the host window serviced, until its last program (a batch file's too) has
// ended. The standard input of all its programs is one pipe holding the
// keystrokes of the BIOS buffer (Enter as a line end), then end of file;
// /dev/null when the buffer is empty. The buffer is emptied by the run, and
// the keys that arrived meanwhile are dropped. Returns the command's result.
int runCommandServiced(const char* commandLine);

// ---- scripted input ----

// Reads the script named by TALVOREN_INPUT and keeps the part numbered by
// TALVOREN_INPUT_RUN (1 when not set). keyNames names scan codes 0 to
// count-1. Returns 0 (also without a script), or -1 with a message naming
// the file and line.
int loadScriptFromEnvironment(const char* const* keyNames, int count, std::string& error);
// The same for a given file and part.
int loadScript(const char* path, int run, const char* const* keyNames, int count,
               std::string& error);
// Plays the script for one pass of the loop: its keys go to the virtual
// keyboard, its waits let the process clock run on, its shots write the frame.
void playScript();
// True while the part has steps left.
bool scriptRunning();
// Forgets the script.
void stopScript();

} // namespace inp
