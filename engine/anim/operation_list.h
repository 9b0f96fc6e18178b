#pragma once
// Named operations that animation events call. A behaviour that wants to be called by clip
// events also derives from OperationProvider and lists its operations next to its fields:
//
//     class Shadow : public engine::Behaviour, public engine::OperationProvider {
//         void Operations(engine::OperationList& list) override {
//             list.Add("ToShadowDone", [this] { isInShadowNow = true; });
//         }
//     };
//
// An event calls the operation of that name on every behaviour of the controller's object that
// lists it, in the order the behaviours were added.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class OperationList {
public:
    /// Lists an operation; a later entry of the same name is called as well.
    void Add(std::string_view name, std::function<void()> call) {
        entries.push_back({std::string(name), std::move(call)});
    }
    /// Calls every entry named `name`; returns how many there were.
    int Call(std::string_view name) const;
    [[nodiscard]] bool Has(std::string_view name) const noexcept;
    void Clear() noexcept { entries.clear(); }

private:
    struct Entry {
        std::string name;
        std::function<void()> call;
    };
    std::vector<Entry> entries;
};

class OperationProvider {
public:
    virtual ~OperationProvider() = default;
    /// Adds this behaviour's callable operations to `list`.
    virtual void Operations(OperationList& list) = 0;
};

} // namespace engine
