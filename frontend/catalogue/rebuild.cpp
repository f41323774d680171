/*
 * Joins the updater's program and up to two arguments into one command line, each word quoted by
 * dos::quoteWord, and gives up on the whole command when one word cannot be quoted.
 */
#include "frontend/catalogue/rebuild.h"

#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

bool updateNamesCommand(const EmulatorDef& e, std::string& program, std::string& command) {
    program.clear();
    command.clear();
    if (!e.update[0]) return false;
    program = std::string(startDirectory) + e.update;
    for (const char* text : {program.c_str(), static_cast<const char*>(e.path),
                             static_cast<const char*>(e.rompathid)}) {
        if (!text[0]) continue;
        std::string word = dos::quoteWord(text);
        if (word.empty()) {
            logMessage(1, "Not running %s: a double quote in its words", e.update);
            // Words joined earlier are dropped, so a caller never sees half a command; program
            // stays set.
            command.clear();
            return false;
        }
        command += (command.empty() ? "" : " ") + word;
    }
    return true;
}
