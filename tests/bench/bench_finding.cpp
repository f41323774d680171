// Finding a game in a full view: a letter jump step by step from the first
// letter to the last, the category menu's rows, and the view loaded with
// `arcadeonly` and the category list (beside it the view without them),
// on the benchmark cabinet with a category list of the same size made here.
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/letters.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/categorymenu.h"
#include "platform/dos/dos.h"
#include "tests/bench/cabinet.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kCategories = 40;

// The cabinet with its catalogue built, the descriptions spread over the
// letters as a full set's are, and a category list of every game.
struct Cabinet {
    std::string dir = tlvbench::freshDirectory("finding");
    int games = 0;
    Cabinet() {
        tlvbench::makeCabinet(dir, 6000);
        // a list of nothing for the build, so that it makes no lists of its own
        tlvbench::writeFile(dir + "/category.lst", listStamp());
        emulators[0].directories = 0;
        settings.mergedroms[0] = 1;
        int count = 0;
        games = buildCatalogue(count, 0, 0, true);
        // a catver.ini for every game, a fifth of them not for an arcade cabinet
        std::string catver = ";; CatVer ;;\n[Category]\n";
        CategoryListWriter w;
        for (int i = 0; i < catalogueCount; ++i) {
            std::string name = gameCatalogue[i].name;
            char line[96];
            std::snprintf(line, sizeof line, "%s=Main %02d / Sub %d%s\n", name.c_str(),
                          i % kCategories, i % 3, i % 17 == 0 ? " * Mature *" : "");
            catver += line;
            w.games.push_back({name, i % 5 == 0 ? kKindTable : 0});
        }
        tlvbench::writeFile(dir + "/catver.ini", catver);
        w.write(listStamp(), {"c:\\catver.ini"});
        loadCategoryList();
    }
    ~Cabinet() { fs::remove_all(dir); }
};

Cabinet& cabinet() {
    static Cabinet c;
    return c;
}

// Descriptions by letter: "#" then "A" to "Z", in equal runs, as sorted.
void spreadLetters() {
    for (int i = 0; i < catalogueCount; ++i) {
        int group = i * 27 / catalogueCount;
        char c = group == 0 ? '1' : static_cast<char>('A' + group - 1);
        std::snprintf(gameCatalogue[i].description, sizeof gameCatalogue[i].description,
                      "%c game %05d", c, i);
    }
}

void BM_LetterJumpsFirstToLast(benchmark::State& state) {
    Cabinet& c = cabinet();
    if (c.games <= 0) return state.SkipWithError("no catalogue");
    settings.arcadeonly = 1;
    loadView(0);
    spreadLetters();
    long jumps = 0;
    for (auto _ : state) {
        int cursor = 0;
        for (;;) {
            int next = letterJumpTarget(cursor, 1);
            if (next == cursor) break;
            cursor = next;
            ++jumps;
        }
        benchmark::DoNotOptimize(cursor);
    }
    state.SetItemsProcessed(jumps); // per item: one jump
}

// the whole list shown (its view counted) or a category (the file read)
void categoryMenu(benchmark::State& state, const char* category) {
    Cabinet& c = cabinet();
    if (c.games <= 0) return state.SkipWithError("no catalogue");
    settings.arcadeonly = 0; // on (0 is yes): the menu counts what the view shows
    settings.category[0] = 0;
    loadView(0);
    std::snprintf(settings.category, sizeof settings.category, "%s", category);
    size_t rows = 0;
    for (auto _ : state)
        rows = categoryMenuRows().size();
    // the main categories of every fifth game (i % 5 == 0) hold only hidden games
    if (rows != size_t(1 + (kCategories - kCategories / 5) * 3)) state.SkipWithError("wrong rows");
    settings.category[0] = 0;
}

void BM_CategoryMenuRows(benchmark::State& s) {
    categoryMenu(s, "");
}
void BM_CategoryMenuRowsInACategory(benchmark::State& s) {
    categoryMenu(s, "Main 01 / Sub 1");
}

void view(benchmark::State& state, bool hiding) {
    Cabinet& c = cabinet();
    if (c.games <= 0) return state.SkipWithError("no catalogue");
    settings.arcadeonly = hiding ? 0 : 1;
    settings.hidemature = hiding ? 0 : 1;
    for (auto _ : state)
        loadView(0);
    state.counters["games"] = catalogueCount;
    settings.arcadeonly = settings.hidemature = 1;
}

void BM_LoadView(benchmark::State& s) {
    view(s, false);
}
void BM_LoadViewArcadeOnlyHideMature(benchmark::State& s) {
    view(s, true);
}

// The category list of a full set read at a start: 45,000 records, its
// index kept beside it after the first read.
void BM_LoadCategoryList(benchmark::State& state) {
    Cabinet& c = cabinet();
    if (c.games <= 0) return state.SkipWithError("no catalogue");
    CategoryListWriter w;
    for (int i = 0; i < 45000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "GAME%05d", i);
        w.games.push_back({name, i % 5 == 0 ? kKindTable : 0});
    }
    std::string catver = "[Category]\n";
    for (int i = 0; i < 45000; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "game%05d=Main %02d / Sub %d\n", i, i % kCategories,
                      i % 3);
        catver += line;
    }
    tlvbench::writeFile(c.dir + "/catver45.ini", catver);
    w.write(listStamp(), {"c:\\catver45.ini"});
    for (auto _ : state)
        loadCategoryList();
    state.counters["records"] = double(categoryList.index.size());
}

BENCHMARK(BM_LetterJumpsFirstToLast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CategoryMenuRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategoryMenuRowsInACategory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadViewArcadeOnlyHideMature)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCategoryList)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
