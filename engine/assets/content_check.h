#pragma once
// The second look at authored data: once a scene or template tree is built and its fields are
// read, and before any of its hooks runs, each behaviour states what its data must satisfy
// beyond each field on its own (Behaviour::CheckBuilt): the objects around it, the sizes of its
// tables, and what other scenes must hold. What it refuses becomes a content error with its file
// and JSON pointer, and the tree is removed again like a tree with a bad field.
//
//     void CheckBuilt(engine::ContentCheck& check) const override {
//         if (!Object().FindBehaviour<engine::Button>())
//             check.Refuse("", "expected a Button on the same object");
//         check.Require("worlds/0/levels/3", sceneID, "level pattern", 3);
//     }

#include <map>
#include <memory>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace engine {

class ContentCheck {
public:
    virtual ~ContentCheck() = default;

    /// The authored value at `member` cannot be used: `message` says what was expected (and
    /// found). `member` is a JSON pointer below the behaviour's "fields" without its leading
    /// slash ("worlds/0/levels"); empty: the behaviour's entry itself. A member the file does not
    /// set is reported where the behaviour is written, saying the value is not set there.
    virtual void Refuse(std::string_view member, std::string_view message) = 0;

    /// Number of scenes in the build list; 0 when the tree is built outside a content folder.
    [[nodiscard]] virtual int BuildCount() const = 0;

    // --- across scenes ---
    /// The scene this behaviour is built in holds `count` items of `what` ("level pattern").
    virtual void Offer(std::string_view what, int count) = 0;
    /// The scene of build index `buildIndex` must hold item `index` of `what` (more than `index`
    /// of them). Checked when that scene is built, or at once when it has been; a build index
    /// outside the build list is refused at once. Refused at `member`, as Refuse does.
    virtual void Require(std::string_view member, int buildIndex, std::string_view what,
                         int index) = 0;

    // --- shared by the behaviours of one check ---
    /// The `T` kept under `owner` for every behaviour checked with this tree, made empty by the
    /// first asker: for a look at the whole tree that each of many behaviours would otherwise
    /// take again (a level's joints each walked its thousands of objects).
    template <typename T> [[nodiscard]] T& SharedWithTree(const void* owner) {
        std::shared_ptr<void>& slot = SharedSlot(typeid(T), owner);
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

protected:
    /// The slot behind SharedWithTree, one per type and owner. This one lives as long as this
    /// check; a builder that makes one check per behaviour keeps them for the whole tree.
    [[nodiscard]] virtual std::shared_ptr<void>& SharedSlot(std::type_index type,
                                                            const void* owner) {
        return ownSlots[{type, owner}];
    }

private:
    std::map<std::pair<std::type_index, const void*>, std::shared_ptr<void>> ownSlots;
};

} // namespace engine
