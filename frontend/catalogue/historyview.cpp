// The two views of the play history: the records of the catalogue file of
// the games played most, or last, in that order.
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/history.h"

#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

const char* historyViewName(int order) {
    return order == kMostPlayed ? "Most Played" : "Recently Played";
}

bool historyViewShown() {
    return settings.playview == kMostPlayed || settings.playview == kRecentlyPlayed;
}

int historyViewGames(int order) {
    const PlayHistory& h = currentPlayHistory();
    int n = 0;
    // Counts with the same test as historyOrder, before the catalogue, the display mode and the
    // hidden kinds are looked at, so the view itself may hold fewer.
    for (const PlayRecord& r : h.records)
        if ((order == kMostPlayed ? r.seconds > 0 : r.starts > 0) && ++n >= kHistoryViewGames)
            break;
    return n;
}

void loadHistoryView(int displayMode) {
    // Emptied first, so a catalogue file that cannot be opened leaves an empty view.
    catalogueCount = 0;
    std::vector<std::string> names =
        historyOrder(currentPlayHistory(), settings.playview, kHistoryViewGames);
    // The file has its own order, so each name is given its place beforehand: the third name goes
    // to found[2] wherever its record turns up in the single pass.
    std::unordered_map<std::string, size_t> place;
    for (size_t i = 0; i < names.size(); ++i)
        place.emplace(names[i], i);
    std::vector<GameEntry> found(names.size());
    std::vector<bool> have(names.size(), false);
    dos::File* f = openOutsideFile(catalogueFileName().c_str(), "rb", kListFileBound);
    if (!f) return;
    logMessage(1, "Read %s from disk", historyViewName(settings.playview));
    long length = dos::fileLength(f);
    loadWholeNames(length > kHeaderSize ? uint32_t((length - kHeaderSize) / kRecordSize) : 0);
    unsigned char header[kHeaderSize], rec[kRecordSize];
    size_t left = names.size();
    if (dos::fileRead(header, 1, kHeaderSize, f) == kHeaderSize) {
        while (left > 0 && dos::fileRead(rec, 1, kRecordSize, f) == kRecordSize) {
            GameEntry g;
            decodeEntry(rec, g);
            auto it = place.find(historyName(gameName(g).c_str())); // played under its whole name
            // Only the first record of a name counts; a second would lower left again and end the
            // pass before other games were found.
            if (it == place.end() || have[it->second]) continue;
            have[it->second] = true;
            --left;
            g.dirty = 0;
            g.countedFlags = g.flags;
            found[it->second] = g;
        }
    }
    dos::fileClose(f);
    // what the cabinet hides stays hidden here too (a game played before
    // `hidemature` was set); the category chosen is not this view's
    const int hidden = hiddenKinds();
    for (size_t i = 0; i < found.size(); ++i) {
        // Places without a record in the catalogue, or of another display mode, are passed over
        // and the view closes up.
        if (!have[i] || !classFits(gameClass(found[i]), displayMode)) continue;
        if (hiddenFromView(gameName(found[i]).c_str(), hidden, "")) continue;
        if (size_t(catalogueCount) >= gameCatalogue.size())
            gameCatalogue.resize(catalogueCount + 1);
        gameCatalogue[size_t(catalogueCount++)] = found[i];
    }
}

void chooseHistoryView(int order) {
    if (order != kMostPlayed && order != kRecentlyPlayed) return;
    if (settings.playview == order) return;
    int slot = currentSlot();
    settings.lastgame[slot] = -1;
    // Must come before the view changes: loadHistoryView sets catalogueCount to 0 and overwrites
    // the entries of gameCatalogue.
    writeBack(catalogueCount);
    settings.playview = order;
    // The places of the old view mean nothing in the new one, so it opens at its top.
    settings.offset[slot] = 0;
    listCursor = 0;
    loadView(usableDisprot(slot));
}
