// The data directory follows the user's choice, then the XDG rules.
#include "engine/storage/data_directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

// Passes ResolveDataDirectory an override, an XDG data home and a home directory, and checks which
// one it picks. An override comes back unchanged even when relative, while the other two are
// extended with a tapstrike folder. With all three empty, the result must carry an error and no
// directory.
TEST(DataDirectory, ChoiceOrder) {
    struct Case {
        const char* name;
        DataDirectorySources sources;
        const char* expected;
    };
    const Case cases[] = {
        {"override wins", {"/tmp/run", "/xdg", "/home/u"}, "/tmp/run"},
        {"relative override kept", {"saves", "/xdg", "/home/u"}, "saves"},
        {"XDG data home", {"", "/xdg", "/home/u"}, "/xdg/tapstrike"},
        {"relative XDG ignored", {"", "xdg", "/home/u"}, "/home/u/.local/share/tapstrike"},
        {"home fallback", {"", "", "/home/u"}, "/home/u/.local/share/tapstrike"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataDirectoryResult result = ResolveDataDirectory(c.sources);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.directory, std::filesystem::path(c.expected));
    }
}

TEST(DataDirectory, NothingToGoOnIsAnError) {
    const DataDirectoryResult result = ResolveDataDirectory({"", "", ""});
    EXPECT_TRUE(result.directory.empty());
    // Matching a fragment leaves the rest of the message free to change without breaking this
    // test.
    EXPECT_THAT(result.error, ::testing::HasSubstr("neither XDG_DATA_HOME nor HOME is set"));
}

} // namespace
} // namespace engine
