#pragma once
// The campaign's world table as the game itself reads it from a content folder: how many worlds
// there are and how many levels each holds. For `tapstrike levels`, for a run that starts at a
// given level (--start-level) and so for the balance report, which must follow the content as
// it changes.

#include "app/options.h"

#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct LevelTable {
    std::vector<int> levelsPerWorld; ///< in play order
    std::string error;               ///< why the table could not be read; empty when it was

    [[nodiscard]] int LevelCount() const noexcept;
    [[nodiscard]] bool Holds(const LevelPlace& place) const noexcept;
    /// Levels played before `place` in a first round of the campaign (it must be held).
    [[nodiscard]] int LevelsBefore(const LevelPlace& place) const noexcept;
};

/// Builds the base scene of `contentFolder` in an engine of its own, in memory, and reads the
/// world table of its game core: the same reading a run makes, templates and checks included.
[[nodiscard]] LevelTable ReadLevelTable(const std::filesystem::path& contentFolder);

/// {"worlds":[{"world":1,"levels":5},...],"levels":16}, one line.
[[nodiscard]] std::string LevelTableJson(const LevelTable& table);

/// Why `place` cannot be started from: it is not in the table (naming what is). Empty when it is.
[[nodiscard]] std::string PlaceOutsideTable(const LevelTable& table, const LevelPlace& place);

/// The saved document of a fresh save at `place` (which must be held): the progress there, as
/// many levels counted as won as a first round plays before it, the rest as a first launch has
/// it (no money, the authored weapon and unlocks, the switches on).
[[nodiscard]] std::string FreshSaveAt(const LevelTable& table, const LevelPlace& place);

} // namespace app
