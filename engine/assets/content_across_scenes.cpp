// What scenes hold for and ask of each other (ContentCheck::Offer and Require), matched as
// scenes load and, by the content check, across a whole folder.
#include "engine/assets/content.h"

#include <fmt/format.h>

namespace engine {

// Works in three steps: the new tree's own requirements against scenes already built, then
// requirements recorded earlier that name this scene, then the recording of both sides. Errors are
// appended to a list that may already hold some, so only those added here stop the recording. A
// copy (-1) gets its requirements matched and recorded, but its offers are not kept.
void Content::MatchAcrossScenes(int buildIndex, const SceneFacts& built, ContentErrors& errors) {
    const std::size_t before = errors.size();
    for (const SceneRequirement& r : built.requirements) {
        // A scene that asks something of itself is matched against its new offers, not those
        // recorded from an earlier build.
        const auto* offers = r.buildIndex == buildIndex ? &built.offers : nullptr;
        if (const auto it = sceneOffers.find(r.buildIndex); !offers && it != sceneOffers.end())
            offers = &it->second;
        if (!offers) continue; // matched when that scene is built
        if (std::optional<ContentError> unmet = Unmet(r, *offers)) errors.push_back(*unmet);
    }
    if (buildIndex >= 0) {
        // The other order of building: the tree that asked came first and was skipped above, so
        // its recorded requirement is matched now.
        for (const auto& [where, r] : requirements) {
            if (r.buildIndex != buildIndex) continue;
            if (std::optional<ContentError> unmet = Unmet(r, built.offers))
                errors.push_back(*unmet);
        }
    }
    if (errors.size() != before) return; // the tree goes: nothing of it is kept
    if (buildIndex >= 0) sceneOffers[buildIndex] = built.offers;
    for (const SceneRequirement& r : built.requirements)
        requirements.insert_or_assign({r.file, r.pointer}, r);
}

std::optional<ContentError>
Content::Unmet(const SceneRequirement& r,
               const std::map<std::string, int, std::less<>>& offers) const {
    const auto it = offers.find(r.what);
    const int count = it == offers.end() ? 0 : it->second;
    // Indexes start at 0: with 3 held, index 2 fits and index 3 is reported against "3 (0 to 2)".
    // A name without an offer counts as 0, so no index fits.
    if (r.index >= 0 && r.index < count) return std::nullopt;
    const std::string held = count <= 0   ? std::string("none")
                             : count == 1 ? std::string("only 1 (0)")
                                          : fmt::format("{} (0 to {})", count, count - 1);
    const std::string scene = r.buildIndex >= 0 && r.buildIndex < BuildCount()
                                  ? buildList[static_cast<std::size_t>(r.buildIndex)]
                                  : std::string("the scene");
    return ContentError{
        r.file, r.pointer,
        WithWhereSet(fmt::format("expected {} {} in {} (build index {}), which has {}", r.what,
                                 r.index, scene, r.buildIndex, held),
                     r.setHere)};
}

// Gives its errors in order of the asking file and pointer, the key of the map, whatever order the
// files were checked in.
ContentErrors Content::CheckAcrossScenes() const {
    ContentErrors errors;
    for (const auto& [where, r] : requirements) {
        const auto it = sceneOffers.find(r.buildIndex);
        if (it == sceneOffers.end()) continue; // not checked, or its file had errors
        if (std::optional<ContentError> unmet = Unmet(r, it->second)) errors.push_back(*unmet);
    }
    return errors;
}

} // namespace engine
