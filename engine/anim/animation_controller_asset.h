#pragma once
// An animation controller asset: the parameters a controller has, its clips, and a small state
// machine — states that each play a clip, and transitions between them on parameter conditions.
// Content files name it with the type "AnimationController". Load-time checks (Validate) make
// every name that the machine uses refer to something that exists.

#include "engine/anim/animation_clip.h"
#include "engine/assets/content_error.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ParameterKind : std::uint8_t { Float, Bool, Trigger };

constexpr auto EnumNames(ParameterKind) {
    using K = ParameterKind;
    return std::array{EnumName<K>{K::Float, "Float"}, EnumName<K>{K::Bool, "Bool"},
                      EnumName<K>{K::Trigger, "Trigger"}};
}

/// Greater/Less compare a float with `threshold`; True/False test a bool; Trigger consumes a
/// set trigger when the transition is taken.
enum class ConditionKind : std::uint8_t { Greater, Less, True, False, Trigger };

constexpr auto EnumNames(ConditionKind) {
    using C = ConditionKind;
    return std::array{EnumName<C>{C::Greater, "Greater"}, EnumName<C>{C::Less, "Less"},
                      EnumName<C>{C::True, "True"}, EnumName<C>{C::False, "False"},
                      EnumName<C>{C::Trigger, "Trigger"}};
}

struct ParameterDefinition {
    std::string name;
    ParameterKind kind = ParameterKind::Float;
    float defaultFloat = 0.0f;
    bool defaultBool = false;

    void Fields(FieldVisitor& v) {
        v.Field("name", name);
        v.Field("kind", kind);
        v.Field("defaultFloat", defaultFloat);
        v.Field("defaultBool", defaultBool);
    }
};

struct TransitionCondition {
    std::string parameter;
    ConditionKind kind = ConditionKind::True;
    float threshold = 0.0f;

    void Fields(FieldVisitor& v) {
        v.Field("parameter", parameter);
        v.Field("kind", kind);
        v.Field("threshold", threshold);
    }
};

struct StateTransition {
    std::string from; ///< a state's name, or "*" for any state but `to` itself
    std::string to;
    std::vector<TransitionCondition> conditions; ///< all must hold; none: only `atEnd` decides
    bool atEnd = false;        ///< also wait until the current clip has played to its end once
    bool restartSelf = false;  ///< from "*": may also restart `to` while it plays
    float blendSeconds = 0.1f; ///< cross-fade from the old pose to the new state's

    void Fields(FieldVisitor& v) {
        v.Field("from", from);
        v.Field("to", to);
        v.Field("conditions", conditions);
        v.Field("atEnd", atEnd);
        v.Field("restartSelf", restartSelf);
        v.Field("blendSeconds", blendSeconds);
    }
};

struct AnimationState {
    std::string name;
    std::string clip;   ///< name of one of the asset's clips
    float speed = 1.0f; ///< playback rate

    void Fields(FieldVisitor& v) {
        v.Field("name", name);
        v.Field("clip", clip);
        v.Field("speed", speed);
    }
};

struct AnimationControllerAsset {
    std::vector<ParameterDefinition> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimationState> states;
    std::string initialState;                 ///< empty: the first state
    std::vector<StateTransition> transitions; ///< tried in order; the first that holds is taken

    void Fields(FieldVisitor& v) {
        v.Field("parameters", parameters);
        v.Field("clips", clips);
        v.Field("states", states);
        v.Field("initialState", initialState);
        v.Field("transitions", transitions);
    }

    // --- lookups (index, or -1) ---
    [[nodiscard]] int FindParameter(std::string_view name) const noexcept;
    [[nodiscard]] int FindClip(std::string_view name) const noexcept;
    [[nodiscard]] int FindState(std::string_view name) const noexcept;
    [[nodiscard]] int InitialStateIndex() const noexcept;

    /// Appends an error for every name that leads nowhere and every value out of range. `where`
    /// gives the file and the pointer of the asset's fields ("/fields").
    void Validate(const ContentError& where, ContentErrors& errors) const;
};

} // namespace engine
