// Name lookups and the load-time checks of controller assets.
#include "engine/anim/animation_controller_asset.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace engine {
namespace {

// Scans from the front, so the first of several items with the same name wins and an empty list
// gives -1. The returned index is a position in the vector and stays right only while the vector
// is not reordered.
template <typename T> int IndexByName(const std::vector<T>& items, std::string_view name) noexcept {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Collects errors for one asset. It holds references, so the location and the error list passed in
// must outlive it. Failing only appends, which lets one load report all the problems found instead
// of the first.
class Checker {
public:
    Checker(const ContentError& where, ContentErrors& errors) : where(where), errors(errors) {}

    // Extends a copy of the asset's pointer member by member, leaving `where` unchanged for the
    // next error. With a base of "/fields" and the path clips, 2, length, the error points at the
    // length of the third clip.
    void Fail(std::initializer_list<std::string_view> path, std::string message) {
        std::string pointer = where.pointer;
        for (std::string_view member : path)
            pointer = AppendPointer(pointer, member);
        errors.push_back({where.file, std::move(pointer), std::move(message)});
    }

private:
    const ContentError& where;
    ContentErrors& errors;
};

template <typename T>
void CheckUniqueNames(const std::vector<T>& items, std::string_view list, std::string_view what,
                      Checker& check) {
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string index = std::to_string(i);
        // An empty name is reported as missing and never enters `seen`, so two nameless items give
        // two errors here and none about duplicates.
        if (items[i].name.empty())
            check.Fail({list, index, "name"}, fmt::format("a {} needs a name", what));
        else if (!seen.insert(items[i].name).second)
            check.Fail({list, index, "name"},
                       fmt::format("{} '{}' is defined twice", what, items[i].name));
    }
}

} // namespace

int AnimationControllerAsset::FindParameter(std::string_view name) const noexcept {
    return IndexByName(parameters, name);
}
int AnimationControllerAsset::FindClip(std::string_view name) const noexcept {
    return IndexByName(clips, name);
}
int AnimationControllerAsset::FindState(std::string_view name) const noexcept {
    return IndexByName(states, name);
}

int AnimationControllerAsset::InitialStateIndex() const noexcept {
    // Without an authored name the first state is used; -1 then means there are no states. For an
    // authored name, -1 means that no state has it.
    if (initialState.empty()) return states.empty() ? -1 : 0;
    return FindState(initialState);
}

// Runs all the checks without stopping at a failure and changes nothing in the asset. Because
// earlier errors do not end the run, later checks cannot rely on earlier ones having passed and
// must test each looked-up index before using it.
void AnimationControllerAsset::Validate(const ContentError& where, ContentErrors& errors) const {
    Checker check(where, errors);
    CheckUniqueNames(parameters, "parameters", "parameter", check);
    CheckUniqueNames(clips, "clips", "clip", check);
    CheckUniqueNames(states, "states", "state", check);

    if (states.empty()) check.Fail({"states"}, "a controller needs at least one state");
    if (!initialState.empty() && FindState(initialState) < 0) {
        check.Fail({"initialState"}, fmt::format("unknown state '{}'", initialState));
    }
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const AnimationClip& clip = clips[i];
        const std::string ci = std::to_string(i);
        // Written as a negated comparison so that NaN fails too; `length <= 0` would let it
        // through.
        if (!(clip.length > 0.0f))
            check.Fail({"clips", ci, "length"}, "expected a length above 0 seconds");
        if (clip.kind == ClipKind::Locomotion) {
            const int p = FindParameter(clip.locomotion.blendParameter);
            // The -1 test has to come first: cast to size_t, -1 becomes a huge index, and the
            // short circuit keeps it away from `parameters`.
            if (p < 0 || parameters[static_cast<std::size_t>(p)].kind != ParameterKind::Float) {
                check.Fail({"clips", ci, "locomotion", "blendParameter"},
                           fmt::format("expected the name of a float parameter, got '{}'",
                                       clip.locomotion.blendParameter));
            }
            if (!(clip.locomotion.walkAt > 0.0f))
                check.Fail({"clips", ci, "locomotion", "walkAt"}, "expected a value above 0");
            // The two cycle lengths share one error, so the pointer stops at the locomotion object
            // instead of naming one member.
            if (!(clip.locomotion.idleCycleSeconds > 0.0f) ||
                !(clip.locomotion.walkCycleSeconds > 0.0f)) {
                check.Fail({"clips", ci, "locomotion"}, "cycle lengths must be above 0 seconds");
            }
        }
        for (std::size_t t = 0; t < clip.tracks.size(); ++t) {
            const auto& keys = clip.tracks[t].keys;
            const std::string ti = std::to_string(t);
            if (keys.empty())
                check.Fail({"clips", ci, "tracks", ti, "keys"}, "a track needs at least one key");
            // Starts at 1 because each key is compared with the one before it; tracks with no key
            // or one key skip the loop. Equal times pass. For times 0, 0.5, 0.3, 0.4 only key 2 is
            // reported, since 0.4 is not below its neighbour 0.3.
            for (std::size_t k = 1; k < keys.size(); ++k) {
                if (keys[k].time < keys[k - 1].time) {
                    check.Fail({"clips", ci, "tracks", ti, "keys", std::to_string(k), "time"},
                               "keys must be in time order");
                }
            }
        }
        for (std::size_t e = 0; e < clip.events.size(); ++e) {
            const ClipEvent& event = clip.events[e];
            const std::string ei = std::to_string(e);
            if (event.operation.empty())
                check.Fail({"clips", ci, "events", ei, "operation"},
                           "an event needs an operation name");
            // Both ends are allowed: in a clip of 1.2 s, events at 0 and at 1.2 pass and one at
            // 1.3 fails.
            if (event.time < 0.0f || event.time > clip.length) {
                check.Fail({"clips", ci, "events", ei, "time"},
                           fmt::format("expected a time within the clip (0 to {} s), got {}",
                                       clip.length, event.time));
            }
        }
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (FindClip(states[i].clip) < 0) {
            check.Fail({"states", std::to_string(i), "clip"},
                       fmt::format("unknown clip '{}'", states[i].clip));
        }
    }
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const StateTransition& t = transitions[i];
        const std::string ti = std::to_string(i);
        // The wildcard is accepted only as a source, so it skips the lookup here; the target below
        // has to name a state.
        if (t.from != "*" && FindState(t.from) < 0)
            check.Fail({"transitions", ti, "from"}, fmt::format("unknown state '{}'", t.from));
        if (FindState(t.to) < 0)
            check.Fail({"transitions", ti, "to"}, fmt::format("unknown state '{}'", t.to));
        // With neither conditions nor atEnd, nothing would hold the transition back, as an empty
        // condition list counts as fulfilled.
        if (t.conditions.empty() && !t.atEnd) {
            check.Fail({"transitions", ti, "conditions"},
                       "a transition needs a condition or atEnd");
        }
        for (std::size_t c = 0; c < t.conditions.size(); ++c) {
            const TransitionCondition& condition = t.conditions[c];
            const int p = FindParameter(condition.parameter);
            if (p < 0) {
                check.Fail({"transitions", ti, "conditions", std::to_string(c), "parameter"},
                           fmt::format("unknown parameter '{}'", condition.parameter));
                // There is no parameter whose kind could be compared, and going on would index
                // `parameters` with -1.
                continue;
            }
            const ParameterKind kind = parameters[static_cast<std::size_t>(p)].kind;
            // Greater and Less need a float parameter and Trigger needs a trigger. What remains,
            // True and False, falls to the last branch and needs a bool, so a kind added to
            // ConditionKind would be treated as a bool test until it gets its own case. Less on a
            // bool parameter, for example, does not fit.
            const bool fits =
                (condition.kind == ConditionKind::Greater || condition.kind == ConditionKind::Less)
                    ? kind == ParameterKind::Float
                    : (condition.kind == ConditionKind::Trigger ? kind == ParameterKind::Trigger
                                                                : kind == ParameterKind::Bool);
            if (!fits) {
                check.Fail({"transitions", ti, "conditions", std::to_string(c), "kind"},
                           fmt::format("condition does not fit parameter '{}' (a {})",
                                       condition.parameter,
                                       kind == ParameterKind::Float  ? "float"
                                       : kind == ParameterKind::Bool ? "bool"
                                                                     : "trigger"));
            }
        }
    }
}

} // namespace engine
