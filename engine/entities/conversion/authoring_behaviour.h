// Authoring behaviours: the scene-side marks that the entity conversion turns into entities and
// component data when a scene loads (or when a copy holding one is made at run time).
#pragma once

#include "engine/scene/behaviour.h"

namespace engine {

class ConversionContext;

/// Base of every behaviour that converts its scene object into entity data. Register the type
/// like any behaviour; the conversion (EntityConversion) finds it on the objects it walks.
///
/// When: a loaded scene converts after its objects' created-hooks ran and before its load reads
/// done; a declared template converts when the first authoring behaviour asks for it; an object
/// made at run time (a template copy) converts at its authoring behaviour's start step, after
/// the code that made it has placed it. Each object converts once.
///
/// What: with ConvertsChildren() false, only this object's authoring behaviours run. With it
/// true, the object and every active object under it form one tree: their box colliders with a
/// dynamic rigid body become dynamic entity bodies, those without one (or with a kinematic one)
/// static ones, and every authoring behaviour in the tree runs. A declared template always
/// converts as a tree.
class AuthoringBehaviour : public Behaviour {
public:
    /// Runs for every authoring behaviour of the unit before any entity is made; it may add
    /// objects under its own (a voxel model expands its cubes here).
    virtual void PrepareConversion(ConversionContext& /*context*/) {}
    /// Adds this behaviour's entity data: components on primary entities, declared templates.
    virtual void Convert(ConversionContext& /*context*/) {}
    /// Whether this object's whole tree converts (see above).
    [[nodiscard]] virtual bool ConvertsChildren() const noexcept { return false; }

    /// Whether a conversion has run this behaviour.
    [[nodiscard]] bool IsConverted() const noexcept { return converted; }

    /// Converts the object's unit now unless a scene load already did (a copy made at run time).
    /// A subclass that has its own start step calls this one too.
    void StartStep() override;

private:
    friend class EntityConversion;
    bool converted = false;
};

/// Marks a tree for conversion without adding data of its own: the root of the level floor's
/// entity copy (its static box) or of a group of dynamic boxes placed in a scene.
class EntityTreeAuthoring final : public AuthoringBehaviour {
public:
    [[nodiscard]] bool ConvertsChildren() const noexcept override { return true; }
};

} // namespace engine
