#pragma once
// Authored fields. A behaviour or a plain record lists its fields once, in declaration order:
//
//     void Fields(engine::FieldVisitor& v) override {
//         v.Field("speed", speed);          // bool, int, float, double, string, Vec2/3/4, Quat,
//         Colour v.Field("kind", kind);            // an enum with EnumNames(kind) found next to it
//         v.Field("waves", waves);          // std::vector of any field kind
//         v.Field("evacuation", zone);      // a struct with its own Fields(FieldVisitor&)
//         v.Field("target", target);        // Ref<SceneObject> or Ref<SomeBehaviour>
//         v.Field("weaponPrefab", weapon);  // TemplateRef
//         v.Field("heightCurve", curve);    // AssetRef<AnimationCurve> (any asset type)
//     }
//
// The content loader, template copies, the JSON record writer and reader and the developer
// panel's inspector are all visitors walking that same list.

#include "engine/assets/colour.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

class SceneObject;

// ---------------------------------------------------------------- reference kinds

/// Names a template file of the content folder ("Enemy" for templates/.../Enemy.template.json);
/// Content::CreateCopy builds a fresh tree from it. Empty: no template.
struct TemplateRef {
    std::string name;
    [[nodiscard]] bool IsEmpty() const noexcept { return name.empty(); }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

/// Base of the asset store's boxes: every asset of type T lives in a StoredAsset<T>.
class StoredAssetBase {
public:
    StoredAssetBase(std::string name, std::type_index type) : name(std::move(name)), type(type) {}
    virtual ~StoredAssetBase() = default;
    StoredAssetBase(const StoredAssetBase&) = delete; // references point at it
    StoredAssetBase& operator=(const StoredAssetBase&) = delete;
    [[nodiscard]] const std::string& Name() const noexcept { return name; }
    [[nodiscard]] std::type_index Type() const noexcept { return type; }

private:
    std::string name;
    std::type_index type;
};

template <typename T> class StoredAsset final : public StoredAssetBase {
public:
    explicit StoredAsset(std::string name) : StoredAssetBase(std::move(name), typeid(T)) {}
    T value; ///< shared by every reference and changed in memory
};

/// A shared asset of type T by name (a record, a curve, a sprite, ...). The asset store of the
/// engine owns the asset; every reference to the same name sees the same value.
template <typename T> class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(StoredAsset<T>& stored) : name(stored.Name()), asset(&stored.value) {}

    [[nodiscard]] const std::string& Name() const noexcept { return name; }
    [[nodiscard]] bool IsSet() const noexcept { return asset != nullptr; }
    explicit operator bool() const noexcept { return IsSet(); }
    [[nodiscard]] T* Get() const noexcept { return asset; }
    T& operator*() const { return Checked(); }
    T* operator->() const { return &Checked(); }

    void Set(std::string assetName, T* target) {
        name = std::move(assetName);
        asset = target;
    }
    void Reset() noexcept { *this = AssetRef(); }

private:
    T& Checked() const {
        ENGINE_ASSERT(asset != nullptr,
                      "an empty asset reference{} was used; name an asset in the content",
                      name.empty() ? std::string() : " to '" + name + "'");
        return *asset;
    }
    std::string name;
    T* asset = nullptr; // owned by the asset store, which outlives every scene object
};

// ---------------------------------------------------------------- enumerations

/// One authored name of an enumeration value. An enum type E makes its names known with a
/// function found next to it: `constexpr auto EnumNames(E) { return std::array{...}; }`
/// returning a range of EnumName<E>.
template <typename E> struct EnumName {
    E value;
    std::string_view name;
};

/// One entry of an enumeration as the visitor sees it.
struct EnumEntry {
    std::int64_t value = 0;
    std::string_view name;
};

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { EnumNames(e).begin()->name } -> std::convertible_to<std::string_view>;
};

template <typename T>
concept FieldRecord = requires(T& record, FieldVisitor& visitor) {
    record.Fields(visitor);
};

// ---------------------------------------------------------------- type-erased slots

class EnumSlot {
public:
    virtual ~EnumSlot() = default;
    [[nodiscard]] virtual std::int64_t Get() const = 0;
    virtual void Set(std::int64_t value) = 0;
    [[nodiscard]] virtual std::size_t Count() const = 0;
    [[nodiscard]] virtual EnumEntry Entry(std::size_t index) const = 0;
    /// The name of the current value, or empty when it has none.
    [[nodiscard]] std::string_view CurrentName() const;
    /// True (and `value` set) when `name` is one of the entries.
    [[nodiscard]] bool FindValue(std::string_view name, std::int64_t& value) const;
    [[nodiscard]] bool HasValue(std::int64_t value) const;
    /// "Hostage, Enemy or Player", for messages.
    [[nodiscard]] std::string ListNames() const;
};

class ArraySlot {
public:
    virtual ~ArraySlot() = default;
    [[nodiscard]] virtual std::size_t Size() const = 0;
    virtual void Resize(std::size_t size) = 0;
    /// Visits element `index` as a field named by its decimal index ("0", "1", ...).
    virtual void VisitElement(FieldVisitor& visitor, std::size_t index) = 0;
};

class RecordSlot {
public:
    virtual ~RecordSlot() = default;
    /// Visits the record's own fields.
    virtual void VisitFields(FieldVisitor& visitor) = 0;
    /// The record's C++ type name, for messages.
    [[nodiscard]] virtual std::string TypeName() const = 0;
};

class BehaviourRefSlot {
public:
    virtual ~BehaviourRefSlot() = default;
    /// The referenced behaviour type's name, for messages.
    [[nodiscard]] virtual std::string TypeName() const = 0;
    /// True when `candidate` is of the referenced type.
    [[nodiscard]] virtual bool Accepts(const Behaviour& candidate) const = 0;
    [[nodiscard]] virtual Behaviour* Get() const = 0;
    /// Sets the Ref to `target` (which Accepts), or empties it for nullptr.
    virtual void Set(Behaviour* target) = 0;
    [[nodiscard]] virtual bool IsEmpty() const = 0;
};

class AssetRefSlot {
public:
    virtual ~AssetRefSlot() = default;
    [[nodiscard]] virtual std::type_index Type() const = 0;
    [[nodiscard]] virtual const std::string& Name() const = 0;
    /// Points the reference at `stored` (of Type()), or empties it for nullptr.
    virtual void Set(StoredAssetBase* stored) = 0;
};

/// The C++ name of T without its namespaces ("WeaponData"), for messages.
[[nodiscard]] std::string ShortTypeName(const std::type_info& type);
[[nodiscard]] std::string ShortTypeName(std::type_index type);

// ---------------------------------------------------------------- the visitor

/// Walks fields. Implementations override one Visit per kind; Fields() functions call the
/// Field() template, which picks the kind from the field's type.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    /// The entry point for Fields() functions.
    template <typename T> void Field(std::string_view name, T& value);

    // --- one overload per kind ---
    virtual void Visit(std::string_view name, bool& value) = 0;
    virtual void Visit(std::string_view name, int& value) = 0;
    virtual void Visit(std::string_view name, float& value) = 0;
    virtual void Visit(std::string_view name, double& value) = 0;
    virtual void Visit(std::string_view name, std::string& value) = 0;
    virtual void Visit(std::string_view name, Vec2& value) = 0;
    virtual void Visit(std::string_view name, Vec3& value) = 0;
    virtual void Visit(std::string_view name, Vec4& value) = 0;
    /// Rotations; content authors them as Euler degrees [x, y, z].
    virtual void Visit(std::string_view name, Quat& value) = 0;
    virtual void Visit(std::string_view name, Colour& value) = 0;
    virtual void Visit(std::string_view name, TemplateRef& value) = 0;
    virtual void Visit(std::string_view name, Ref<SceneObject>& value) = 0;
    virtual void VisitEnum(std::string_view name, EnumSlot& slot) = 0;
    virtual void VisitArray(std::string_view name, ArraySlot& slot) = 0;
    virtual void VisitRecord(std::string_view name, RecordSlot& slot) = 0;
    virtual void VisitBehaviourRef(std::string_view name, BehaviourRefSlot& slot) = 0;
    virtual void VisitAssetRef(std::string_view name, AssetRefSlot& slot) = 0;

    // --- authored values a behaviour cannot take ---
    /// A Fields() function that finds, after reading it, a value of `name` it cannot work with
    /// says so here, with what it expected ("a positive number of seconds"). Readers of content
    /// files turn it into a content error at that member; every other visitor ignores it.
    virtual void Refuse(std::string_view /*name*/, std::string_view /*expected*/) {}
};

// ---------------------------------------------------------------- slot implementations

namespace internal {

template <typename T> struct IsVector : std::false_type {};
template <typename T, typename A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T> struct IsRef : std::false_type {};
template <typename T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };

template <typename T> struct IsAssetRef : std::false_type {};
template <typename T> struct IsAssetRef<AssetRef<T>> : std::true_type { using Target = T; };

template <typename T>
concept PlainKind = std::same_as<T, bool> || std::same_as<T, int> || std::same_as<T, float> ||
    std::same_as<T, double> || std::same_as<T, std::string> || std::same_as<T, Vec2> ||
    std::same_as<T, Vec3> || std::same_as<T, Vec4> || std::same_as<T, Quat> ||
    std::same_as<T, Colour> || std::same_as<T, TemplateRef> || std::same_as<T, Ref<SceneObject>>;

template <typename> inline constexpr bool AlwaysFalse = false;

template <NamedEnum E> class EnumSlotFor final : public EnumSlot {
public:
    explicit EnumSlotFor(E& value) : value(value) {}
    [[nodiscard]] std::int64_t Get() const override { return static_cast<std::int64_t>(value); }
    void Set(std::int64_t v) override { value = static_cast<E>(v); }
    [[nodiscard]] std::size_t Count() const override {
        const auto names = EnumNames(value); // one range: begin and end must come from the same one
        return static_cast<std::size_t>(std::distance(names.begin(), names.end()));
    }
    [[nodiscard]] EnumEntry Entry(std::size_t index) const override {
        const auto names = EnumNames(value);
        auto it = names.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(index));
        return {static_cast<std::int64_t>(it->value), it->name};
    }

private:
    E& value;
};

template <typename T> class ArraySlotFor final : public ArraySlot {
public:
    explicit ArraySlotFor(std::vector<T>& values) : values(values) {}
    [[nodiscard]] std::size_t Size() const override { return values.size(); }
    void Resize(std::size_t size) override { values.resize(size); }
    void VisitElement(FieldVisitor& visitor, std::size_t index) override {
        visitor.Field(std::to_string(index), values[index]);
    }

private:
    std::vector<T>& values;
};

template <FieldRecord T> class RecordSlotFor final : public RecordSlot {
public:
    explicit RecordSlotFor(T& record) : record(record) {}
    void VisitFields(FieldVisitor& visitor) override { record.Fields(visitor); }
    [[nodiscard]] std::string TypeName() const override { return ShortTypeName(typeid(T)); }

private:
    T& record;
};

template <typename T> class BehaviourRefSlotFor final : public BehaviourRefSlot {
public:
    explicit BehaviourRefSlotFor(Ref<T>& ref) : ref(ref) {}
    [[nodiscard]] std::string TypeName() const override { return ShortTypeName(typeid(T)); }
    [[nodiscard]] bool Accepts(const Behaviour& candidate) const override {
        if constexpr (std::is_same_v<T, Behaviour>) {
            return true; // every behaviour is one (and the cast would be a warned-about no-op)
        } else {
            return dynamic_cast<const T*>(&candidate) != nullptr;
        }
    }
    [[nodiscard]] Behaviour* Get() const override { return ref.Get(); }
    void Set(Behaviour* target) override { ref = Ref<T>(dynamic_cast<T*>(target)); }
    [[nodiscard]] bool IsEmpty() const override { return ref.IsEmpty(); }

private:
    Ref<T>& ref;
};

template <typename T> class AssetRefSlotFor final : public AssetRefSlot {
public:
    explicit AssetRefSlotFor(AssetRef<T>& ref) : ref(ref) {}
    [[nodiscard]] std::type_index Type() const override { return typeid(T); }
    [[nodiscard]] const std::string& Name() const override { return ref.Name(); }
    void Set(StoredAssetBase* stored) override {
        if (!stored) {
            ref.Reset();
            return;
        }
        ENGINE_ASSERT(stored->Type() == std::type_index(typeid(T)), "asset '{}' is not a {}",
                      stored->Name(), ShortTypeName(typeid(T)));
        auto& typed = static_cast<StoredAsset<T>&>(*stored);
        ref.Set(typed.Name(), &typed.value);
    }

private:
    AssetRef<T>& ref;
};

} // namespace internal

template <typename T> void FieldVisitor::Field(std::string_view name, T& value) {
    if constexpr (internal::PlainKind<T>) {
        Visit(name, value);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(NamedEnum<T>,
                      "an enum field needs `constexpr auto EnumNames(E)` next to the enum, "
                      "returning a range of engine::EnumName<E>");
        internal::EnumSlotFor<T> slot(value);
        VisitEnum(name, slot);
    } else if constexpr (internal::IsVector<T>::value) {
        static_assert(!std::is_same_v<T, std::vector<bool>>,
                      "std::vector<bool> has no bool& elements; use std::vector<char> or a record");
        internal::ArraySlotFor<typename T::value_type> slot(value);
        VisitArray(name, slot);
    } else if constexpr (internal::IsRef<T>::value) {
        using Target = typename internal::IsRef<T>::Target;
        static_assert(std::is_base_of_v<Behaviour, Target>,
                      "a Ref field points at a SceneObject or at a Behaviour type");
        internal::BehaviourRefSlotFor<Target> slot(value);
        VisitBehaviourRef(name, slot);
    } else if constexpr (internal::IsAssetRef<T>::value) {
        internal::AssetRefSlotFor<typename internal::IsAssetRef<T>::Target> slot(value);
        VisitAssetRef(name, slot);
    } else if constexpr (FieldRecord<T>) {
        internal::RecordSlotFor<T> slot(value);
        VisitRecord(name, slot);
    } else {
        static_assert(
            internal::AlwaysFalse<T>,
            "this type is not a field kind: give it `void Fields(engine::FieldVisitor&)`");
    }
}

} // namespace engine
