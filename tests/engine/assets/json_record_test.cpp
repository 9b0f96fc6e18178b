// JSON records: every field kind survives a write and a read, the written text is byte-exact,
// and reading tolerates missing and unknown members.
#include "engine/assets/json_record.h"

#include <gtest/gtest.h>

#include <array>

namespace engine::testing {
namespace {

// Lives in the unnamed namespace, so it stays separate from the Side in fixture_types.h, which
// belongs to engine::testing itself.
enum class Side : std::int32_t { Hostage = 0, Enemy = 1, Player = 2 };
// The order of this array is also the order in which the error messages list the accepted names.
constexpr auto EnumNames(Side) {
    return std::array{EnumName<Side>{Side::Hostage, "Hostage"},
                      EnumName<Side>{Side::Enemy, "Enemy"}, EnumName<Side>{Side::Player, "Player"}};
}

struct Slot {
    std::string weaponName;
    // The spelling is part of the text format: the expected output and an error path below both
    // contain it, so a rename here breaks them.
    bool isAvalable = false;
    void Fields(FieldVisitor& v) {
        v.Field("weaponName", weaponName);
        v.Field("isAvalable", isAvalable);
    }
    // Memberwise equality lets the tests compare single slots and whole vectors of them with
    // EXPECT_EQ.
    friend bool operator==(const Slot&, const Slot&) = default;
};

// Holds one member for each kind of field under test. A new kind needs a member, a line in Fields,
// a written value and a comparison, or the round trip does not cover it.
struct Everything {
    bool flag = false;
    int count = 0;
    float ratio = 0.0f;
    double precise = 0.0;
    std::string text;
    Vec2 size{0.0f};
    Vec3 place{0.0f};
    Vec4 corners{0.0f};
    Quat turn = IdentityRotation;
    Colour tint;
    Side side = Side::Hostage;
    std::vector<int> numbers;
    std::vector<Slot> slots;
    Slot favourite;
    TemplateRef prefab;

    void Fields(FieldVisitor& v) {
        v.Field("flag", flag);
        v.Field("count", count);
        v.Field("ratio", ratio);
        v.Field("precise", precise);
        v.Field("text", text);
        v.Field("size", size);
        v.Field("place", place);
        v.Field("corners", corners);
        v.Field("turn", turn);
        v.Field("tint", tint);
        v.Field("side", side);
        v.Field("numbers", numbers);
        v.Field("slots", slots);
        v.Field("favourite", favourite);
        v.Field("prefab", prefab);
    }
};

TEST(JsonRecord, EveryFieldKindSurvivesAWriteAndARead) {
    Everything written;
    written.flag = true;
    written.count = -42;
    // Neither this value nor 1/3 has a short exact decimal form, and both are compared exactly
    // below. The written text therefore has to carry enough digits to restore the same bits.
    written.ratio = 0.1f;
    written.precise = 1.0 / 3.0;
    // The quote, the backslash and the line break need escapes in JSON, and é lies outside ASCII.
    written.text = "quote \" slash \\ line\n é";
    written.size = {1.5f, -2.0f};
    written.place = {1.0f, 2.0f, 3.0f};
    written.corners = {4.0f, 3.0f, 2.0f, 1.0f};
    written.turn = EulerDegrees({10.0f, 90.0f, 0.0f});
    written.tint = {0.25f, 0.5f, 0.75f, 1.0f};
    written.side = Side::Player;
    // Deliberately out of order, so a reader that sorted the elements would fail.
    written.numbers = {3, 1, 2};
    written.slots = {{"Knife", true}, {"Axe", false}};
    written.favourite = {"Shuriken", true};
    written.prefab = {"Knife"};

    // Starts from the defaults, so a member lost on the way shows up as a difference.
    Everything read;
    const ContentErrors errors = ReadJsonRecord(WriteJsonRecord(written), read);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    EXPECT_EQ(read.flag, written.flag);
    EXPECT_EQ(read.count, written.count);
    EXPECT_EQ(read.ratio, written.ratio);
    EXPECT_EQ(read.precise, written.precise);
    EXPECT_EQ(read.text, written.text);
    EXPECT_EQ(read.size, written.size);
    EXPECT_EQ(read.place, written.place);
    EXPECT_EQ(read.corners, written.corners);
    // The turn is compared as an angle with a small tolerance; the other members must match
    // exactly.
    EXPECT_LT(AngleBetween(read.turn, written.turn), 0.01f);
    EXPECT_EQ(read.tint, written.tint);
    EXPECT_EQ(read.side, written.side);
    EXPECT_EQ(read.numbers, written.numbers);
    EXPECT_EQ(read.slots, written.slots);
    EXPECT_EQ(read.favourite, written.favourite);
    EXPECT_EQ(read.prefab, written.prefab);
}

// Several defaults are not zero or empty, which makes a value kept from the defaults easy to tell
// from one that was cleared.
struct Progress {
    int money = 0;
    std::string currentWeaponName = "Knife";
    bool sound = true;
    Side side = Side::Enemy;
    float volume = 0.5f;
    std::vector<Slot> weaponInfo;
    void Fields(FieldVisitor& v) {
        v.Field("money", money);
        v.Field("currentWeaponName", currentWeaponName);
        v.Field("sound", sound);
        v.Field("side", side);
        v.Field("volume", volume);
        v.Field("weaponInfo", weaponInfo);
    }
};

TEST(JsonRecord, WritesCompactTextInDeclarationOrder) {
    Progress progress;
    progress.money = 1250;
    progress.currentWeaponName = "Tab\t\"Axe\"";
    progress.weaponInfo = {{"Knife", true}, {"Axe", false}};
    // `sound`, `side` and `volume` still have their defaults and are written all the same. The
    // enum goes out as its number, 1 for Enemy, and the tab as the two characters \t. The two raw
    // literals are joined into one string.
    EXPECT_EQ(
        WriteJsonRecord(progress),
        R"({"money":1250,"currentWeaponName":"Tab\t\"Axe\"","sound":true,"side":1,"volume":0.5,)"
        R"("weaponInfo":[{"weaponName":"Knife","isAvalable":true},{"weaponName":"Axe","isAvalable":false}]})");
}

TEST(JsonRecord, ReadingKeepsDefaultsForMissingMembersAndIgnoresUnknownOnes) {
    Progress progress;
    // Unknown members are skipped at the top level and inside an array element. The Axe entry has
    // no isAvalable, so that member keeps the default of its own struct.
    const ContentErrors errors = ReadJsonRecord(
        R"({"future":{"x":1},"money":7,"weaponInfo":[{"weaponName":"Axe","extra":2}]})", progress);
    EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
    EXPECT_EQ(progress.money, 7);
    EXPECT_EQ(progress.currentWeaponName, "Knife");
    EXPECT_TRUE(progress.sound);
    ASSERT_EQ(progress.weaponInfo.size(), 1u);
    EXPECT_EQ(progress.weaponInfo[0], (Slot{"Axe", false}));
}

TEST(JsonRecord, BadTextIsReportedAndKeepsValues) {
    // `expected` is the start of the message, so wording that follows it is left open.
    struct Case {
        std::string text;
        std::string expected;
    };
    // The object is level 1 and the 257 nested arrays take the depth to 258, past the limit of
    // 256.
    const std::string deepMoney =
        R"({"money":1,"weaponInfo":)" + std::string(257, '[') + std::string(257, ']') + "}";
    // Points at the first value that is too deep. /weaponInfo is level 2 and each /0 adds one, so
    // 255 of them reach level 257.
    std::string deepPointer = "/weaponInfo";
    for (int i = 0; i < 255; ++i)
        deepPointer += "/0";
    // Some numbers behind the cases: `{"money":` is 9 characters, so the parser runs out at column
    // 10. The long text has 19 bytes before the 1048576 x's and 2 after, 1048597 in all. 1e999 is
    // beyond the range of a double, and 4294967296 is 2 to the power of 32.
    const Case cases[] = {
        {R"({"money":)", "save: invalid JSON at line 1, column 10: "},
        // The limits refuse the whole text before any member is read (money stays 0).
        {deepMoney, "save: " + deepPointer + ": nested too deep; expected at most 256 levels"},
        {R"({"money":1,"name":")" + std::string(MaxRecordTextBytes, 'x') + "\"}",
         "save: too long: 1048597 bytes; expected at most 1048576 bytes"},
        {R"({"money":1e999})", "save: invalid JSON: a number is too large"},
        {R"([1,2])", "save: expected an object with the fields of Progress, found an array"},
        {R"({"money":"lots"})", "save: /money: expected an integer, found a string"},
        {R"({"money":1.5})", "save: /money: expected an integer, found a number with a fraction"},
        {R"({"money":4294967296})",
         "save: /money: expected an integer that fits 32 bits, found 4294967296"},
        {R"({"side":"Robot"})",
         "save: /side: expected one of Hostage, Enemy or Player, found \"Robot\""},
        {R"({"side":7})", "save: /side: expected one of Hostage, Enemy or Player, found 7"},
        {R"({"weaponInfo":[{"isAvalable":1}]})",
         "save: /weaponInfo/0/isAvalable: expected true or false, found an integer"},
    };
    for (const Case& c : cases) {
        // A fresh record per case, so a value that slipped through in one text cannot affect the
        // next.
        Progress progress;
        const ContentErrors errors = ReadJsonRecord(c.text, progress, "save");
        ASSERT_EQ(errors.size(), 1u) << c.text << "\n" << FormatErrors(errors);
        // rfind with position 0 can match at the very start alone, which makes this a starts-with
        // test.
        EXPECT_EQ(errors[0].Text().rfind(c.expected, 0), 0u) << errors[0].Text();
        // This also covers the two texts that hold "money":1 but break a limit: 1 here would mean
        // that members were read before the text was refused.
        EXPECT_EQ(progress.money, 0) << c.text;
        EXPECT_EQ(progress.side, Side::Enemy) << c.text;
    }
}

} // namespace
} // namespace engine::testing
