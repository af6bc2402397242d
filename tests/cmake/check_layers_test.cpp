// The include check that runs with every build, over trees of its own with the build's order:
// it passes includes that keep to the layers and stops on one against them, naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/temp_tree_test.h"

namespace koz::test {
namespace {

// Runs the include-check script through cmake in script mode against a src tree that each test
// builds under root_ with put.
class LayerCheck : public TempTreeTest {
protected:
    LayerCheck() : TempTreeTest("koz-layers") {}

    // The check's output, ending "rc=" and its exit status.
    std::string check() {
        using e2e::quote;
        // The binary, the rules file, the script and the paths each pass through quote. 2>&1 folds
        // error text into the captured output, and echo rc=$? appends the exit status for the
        // tests to find.
        return e2e::run_capture(quote(KOZ_CMAKE) + " -DKOZ_SRC=" + quote((root_ / "src").string()) +
                                " -DKOZ_RULES=" + quote(KOZ_LAYER_RULES) + " -DKOZ_STAMP=" + quote(stamp().string()) +
                                " -P " + quote(KOZ_LAYER_CHECK) + " 2>&1; echo rc=$?");
    }
    // Expected to exist after a run that passes and to be absent after one that fails.
    std::filesystem::path stamp() const { return root_ / "checked"; }
};

TEST_F(LayerCheck, IncludesDownwardsAndOfStateHeadersPass) {
    // Shows that system headers and includes without a folder are not held against the file.
    put("src/buffer/a.cpp",
        "#include \"buffer/a.h\"\n#include <vector>\n#include \"local.h\"\n#include \"platform/dos_fs.h\"\n"
        "#include \"config/installation_block.h\"\n#include \"core/editor.h\"\n");
    put("src/screen/a.cpp", "#include \"buffer/text_buffer.h\"\n#include \"edit/find_state.h\"\n");
    put("src/core/a.cpp", "#include \"screen/screen.h\"\n#include \"core/commands.h\"\n");
    put("src/dos/a.cpp", "#include \"edit/blocks.h\"\n#include \"core/prompts.h\"\n");
    put("src/installer/a.cpp", "#include \"config/installation_block.h\"\n#include \"platform/dos_fs.h\"\n");
    put("src/core/editor.h", "#include \"macro/macro_state.h\"\n#include \"platform/platform.h\"\n");
    const std::string out = check();
    // A passing run must both exit with 0 and write the stamp.
    EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(stamp()));
}

TEST_F(LayerCheck, AnIncludeAgainstTheLayersStopsTheBuild) {
    struct Case {
        const char* file;
        const char* line;
        const char* fault;
    };
    // The angle-bracket and "../" forms are caught as well, and the path is reported exactly as
    // written. Extra spaces around # and include do not hide an include.
    const std::vector<Case> cases = {
        {"screen/a.cpp", "#include \"core/prompts.h\"", "screen/a.cpp includes core/prompts.h"},
        {"buffer/a.cpp", "#include \"screen/screen.h\"", "buffer/a.cpp includes screen/screen.h"},
        {"core/a.h", "#include \"edit/blocks.h\"", "core/a.h includes edit/blocks.h"},
        // The folders over edit do not use one another.
        {"macro/a.cpp", "#include \"dos/dual_files.h\"", "macro/a.cpp includes dos/dual_files.h"},
        {"platform/a.cpp", "#include \"config/koz_data.h\"", "platform/a.cpp includes config/koz_data.h"},
        // KINSTALL has no editor state.
        {"installer/a.cpp", "#include \"core/editor.h\"", "installer/a.cpp includes core/editor.h"},
        {"core/editor.h", "#include \"edit/blocks.h\"", "core/editor.h includes edit/blocks.h"},
        {"screen/a.cpp", "#include <core/prompts.h>", "screen/a.cpp includes core/prompts.h"},
        {"screen/a.cpp", "#include \"../core/prompts.h\"", "screen/a.cpp includes ../core/prompts.h"},
        {"edit/a.cpp", "  #  include \"macro/playback.h\"  // spaced", "edit/a.cpp includes macro/playback.h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts from an empty src holding one allowed file. The report must name only
        // the offending file, never dos/fine.cpp.
        std::filesystem::remove_all(root_ / "src");
        put("src/dos/fine.cpp", "#include \"edit/blocks.h\"\n");
        put(std::string("src/") + c.file, std::string("#include <string>\n") + c.line + "\n");
        const std::string out = check();
        EXPECT_EQ(out.find("rc=0"), std::string::npos) << out;
        EXPECT_NE(out.find(c.fault), std::string::npos) << out;
        EXPECT_EQ(out.find("dos/fine.cpp"), std::string::npos) << out;
        // A failing run must not leave a stamp behind.
        EXPECT_FALSE(std::filesystem::exists(stamp()));
    }
}

}  // namespace
}  // namespace koz::test
