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
    /// What `make()` returns for `key`, worked out the first time any behaviour of this check
    /// asks for a T with that key and kept until the check ends: a look at the whole tree made
    /// once instead of once per behaviour (the joints' loops). The tree does not change meanwhile.
    /// The results kept for Shared, by type and key.
    using SharedResults = std::map<std::pair<std::type_index, const void*>, std::shared_ptr<void>>;
    template <typename T, typename Make> const T& Shared(const void* key, Make make) {
        std::shared_ptr<void>& slot = SharedSlot(std::type_index(typeid(T)), key);
        if (!slot) slot = std::make_shared<T>(make());
        return *static_cast<const T*>(slot.get());
    }

protected:
    /// The slot Shared keeps a result in. The default lasts as long as this check object; a
    /// builder that gives each behaviour its own check object keeps them for the whole pass.
    virtual std::shared_ptr<void>& SharedSlot(std::type_index type, const void* key) {
        return ownShared[{type, key}];
    }

private:
    SharedResults ownShared;
};

} // namespace engine
