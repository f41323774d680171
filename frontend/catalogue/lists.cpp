#include "frontend/catalogue/lists.h"
#include "common/text.h"

#include "frontend/catalogue/infolists.h"
#include "frontend/emulators/emulators.h"
#include "frontend/startup/state.h"
#include "platform/dos/dos.h"

#include <cctype>
#include <cstring>

using namespace txt;

namespace {

// A list of the start directory; one named with a drive letter or from the
// root ("\\") is opened as written.
std::string inStart(const char* name) {
    bool placed =
        name[0] == '\\' || (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':');
    return placed ? std::string(name) : std::string(startDirectory) + name;
}

// The stamp of a list file, up to and with its '|'; empty when it has none.
std::string storedStamp(const std::string& bytes) {
    size_t bar = bytes.substr(0, 25).find('|');
    return bar == std::string::npos ? std::string() : bytes.substr(0, bar + 1);
}

// A names or information list that holds nothing but its stamp was left by
// a failed run; the clone and NeoGeo lists of a listing without clones or
// NeoGeo sets are rightly empty.
bool listPresent(const char* name) {
    std::string bytes;
    if (!dos::readWholeFile(inStart(name).c_str(), bytes)) return false;
    std::string stamp = storedStamp(bytes);
    bool mayBeEmpty = equalNoCase(name, "clone.lst") || equalNoCase(name, "neogeo.lst");
    return !stamp.empty() && (mayBeEmpty || bytes.size() > stamp.size());
}

} // namespace

void TextList::clear() {
    text.clear();
    index.clear();
}

void TextList::appendRecord(const std::string& record) {
    text += record;
}

void TextList::buildIndex() {
    index.clear();
    for (size_t at = text.find('^'); at != std::string::npos; at = text.find('^', at + 1)) {
        size_t end = text.find_first_of("{^", at + 1);
        if (end == std::string::npos || text[end] != '{') continue;
        index[text.substr(at + 1, end - at - 1)].push_back(static_cast<uint32_t>(at));
    }
}

const char* TextList::find(const std::string& name) const {
    auto it = index.find(name);
    return it == index.end() ? nullptr : text.c_str() + it->second.front();
}

const std::vector<uint32_t>* TextList::findAll(const std::string& name) const {
    auto it = index.find(name);
    return it == index.end() ? nullptr : &it->second;
}

std::string TextList::field(const char* record, int k) {
    const char* p = record + 1; // past the '^'
    for (int i = 0; i < k; ++i) {
        const char* brace = std::strpbrk(p, "{^");
        if (!brace || *brace == '^') return "";
        p = brace + 1;
    }
    const char* end = std::strpbrk(p, "{^");
    return end ? std::string(p, end - p) : std::string(p);
}

int readNamesFile(TextList& list, const char* fileName) {
    dos::File* f = dos::fileOpen(fileName, "r");
    if (!f) return 0;
    std::string line;
    while (dos::fileGetLine(f, line)) {
        size_t bar = line.find('|');
        std::string name = bar == std::string::npos ? line : line.substr(bar + 1);
        std::string desc = bar == std::string::npos ? line : line.substr(0, bar);
        name = upper(trim(name)).substr(0, 127);
        desc = trim(desc).substr(0, 127);
        list.appendRecord("^" + name + "{" + desc + "{");
    }
    dos::fileClose(f);
    return 1;
}

int loadNamesList(TextList& list, const char* fileName, ListKind kind) {
    list.clear();
    const EmulatorDef& e = currentEmulator();
    if (e.singlegame[0]) return 1;
    bool mame = currentSlot() == kMameSlot;
    if (!mame) {
        int r = readNamesFile(list, inStart(fileName).c_str());
        list.buildIndex();
        return r;
    }
    if (kind == ListKind::Names && dos::fileExists(inStart("mame.nms").c_str())) {
        int r = readNamesFile(list, inStart("mame.nms").c_str());
        list.buildIndex();
        return r;
    }
    return loadInformationList(list, fileName);
}

int loadInformationList(TextList& list, const char* fileName) {
    list.clear();
    if (!listPresent(fileName) || !listPresent("mameinfo.lst")) {
        if (!generateInfoLists()) return -1;
    }
    std::string bytes;
    if (!dos::readWholeFile(inStart(fileName).c_str(), bytes)) return 0;
    std::string stamp = storedStamp(bytes);
    if (stamp.empty()) return 0;
    if (stamp != listStamp()) {
        if (!generateInfoLists()) return -1;
        if (!dos::readWholeFile(inStart(fileName).c_str(), bytes)) return 0;
    }
    list.text = bytes;
    list.buildIndex();
    return 1;
}
