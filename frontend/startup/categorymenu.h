// The category menu (state 22), opened by "Category" of the custom-list
// choice: "All Games" and the categories of catver.ini with the games of
// the current view in each. Choosing one shows that category's games as
// the main list (`category`); its close goes back to the custom lists.
#pragma once

#include <string>
#include <vector>

struct CategoryMenuRow {
    std::string name; // "" for all games
    int games;
};
// The rows as the menu shows them: all games, then each category with at
// least one game in the current custom list and display mode.
std::vector<CategoryMenuRow> categoryMenuRows();

void registerCategoryMenu();
