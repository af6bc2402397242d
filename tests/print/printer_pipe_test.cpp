// The printer on Linux: a pipe to `lp -o raw`, or to the shell command in KOZ_PRINTER.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/tmux_session.h"
#include "platform/host_platform.h"
#include "support/host_files.h"

namespace koz {
namespace {

// Sets KOZ_PRINTER for one test and puts back what was there.
class PrinterCommand {
public:
    // Saves any current KOZ_PRINTER value into old_ before replacing it.
    explicit PrinterCommand(const std::string& command) {
        if (const char* old = std::getenv("KOZ_PRINTER")) old_ = old;
        setenv("KOZ_PRINTER", command.c_str(), 1);
    }
    // Restores the saved value, or unsets the variable if there was none.
    ~PrinterCommand() {
        if (old_)
            setenv("KOZ_PRINTER", old_->c_str(), 1);
        else
            unsetenv("KOZ_PRINTER");
    }

private:
    std::optional<std::string> old_;
};

// Opens, writes the whole string in one call and closes. The result is true only if opening
// succeeded, every byte was accepted and close succeeded. Close is called even after a short
// write, so the command's exit status is always collected.
bool print_through_host(const std::string& bytes) {
    platform::HostPlatform host;
    if (!host.printer_open()) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const bool all = host.printer_write(data, static_cast<uint16_t>(bytes.size())) == bytes.size();
    return host.printer_close() && all;
}

TEST(PrinterPipe, BytesReachTheCommandAndItsExitStatusIsReported) {
    std::string dir_template = (std::filesystem::temp_directory_path() / "kzprXXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which writing through data() allows.
    ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
    const std::filesystem::path dir = dir_template;
    // The length is given because the bytes include a NUL; 0x00 and 0xFF show that raw bytes pass
    // through unchanged.
    const std::string raw("a\r\n\x1B" "E\x00\xFF\f", 8);
    {
        PrinterCommand command("cat > " + e2e::quote((dir / "out.prn").string()));
        EXPECT_TRUE(print_through_host(raw));
        EXPECT_EQ(test::read_host_file(dir / "out.prn"), raw);
    }
    std::filesystem::remove_all(dir);
    {
        // The command reads everything and then exits 3; only that nonzero status makes the print
        // fail.
        PrinterCommand command("cat > /dev/null; exit 3");
        EXPECT_FALSE(print_through_host(raw));
    }
    {
        // A command that cannot run also makes the print fail.
        PrinterCommand command("no-such-printer-command-koz");
        EXPECT_FALSE(print_through_host(raw));
    }
}

// The whole way: ^KP in the running editor, through the pipe, into what the command writes.
TEST(PrinterPipe, PrintingFromTheEditor) {
    e2e::Workspace w;
    w.write("doc.txt", "one\r\ntwo\r\n");
    // The variable is set for this process only; out.prn is relative to the workspace directory.
    e2e::TmuxSession t(w.dir(), "KOZ_PRINTER='cat > out.prn' ./koz DOC.TXT");
    ASSERT_TRUE(t.wait_for_text("DOC.TXT")) << t.screen();
    // 0x0B is Ctrl-K, so this is ^KP.
    t.send("\x0bp");
    ASSERT_TRUE(t.wait_for_text("Print options:")) << t.screen();
    t.send("\r");
    // The file's two lines print with CR LF, and the empty line after the last one ends with CR
    // and form feed.
    ASSERT_TRUE(t.wait_for([&] { return w.read("out.prn") == "one\r\ntwo\r\n\r\f"; })) << w.read("out.prn");

    e2e::TmuxSession failing(w.dir(), "KOZ_PRINTER='exit 1' ./koz DOC.TXT");
    ASSERT_TRUE(failing.wait_for_text("DOC.TXT")) << failing.screen();
    failing.send("\x0bp");
    ASSERT_TRUE(failing.wait_for_text("Print options:")) << failing.screen();
    failing.send("\r");
    // The command's exit status of 1 reaches the user as an I/O error.
    EXPECT_TRUE(failing.wait_for_text("I/O Error")) << failing.screen();
}

}  // namespace
}  // namespace koz
