/*
 * End-to-end tests of run_kinstall on editor images from the fixture. Each test writes a file into
 * a ScratchDir, drives the whole program with scripted keys, and then checks the file on disk. The
 * tests cover refusing files without exactly one findable block, the bounds of find_block's scan,
 * leaving the file byte-identical after quit or ^C, and saving only the block while keeping mode
 * bits. They also cover write failures and following a symbolic link. Walks through the
 * installation, user-option and restore screens check both the transcript and the stored fields.
 */
#include "installer/kinstall.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "installer/installer_fixture.h"

namespace koz::installer {
namespace {

constexpr const char* esc = "\x1b";
constexpr const char* ctrl_c = "\x03";

bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

TEST(Kinstall, RefusesWhatIsNotOneEditorFile) {
    ScratchDir d;
    std::vector<uint8_t> only_block(installation_block_size);
    const InstallationBlock defaults = default_block;
    std::memcpy(only_block.data(), &defaults, sizeof defaults);
    InstallationBlock old_version = default_block;
    // Differs from the default block only in its version bytes, so the version check alone rejects
    // it.
    old_version.version = {0x01, 0x21};
    std::vector<uint8_t> twice = editor_image(default_block);
    // A second copy of the block at offset 100 makes the block appear twice, which the case table
    // expects to be a version error.
    std::memcpy(twice.data() + 100, &defaults, sizeof defaults);
    d.write("block", only_block);
    d.write("old", editor_image(old_version));
    d.write("twice", twice);
    // One byte short of a block, which is reported as a read error rather than a version error.
    d.write("short", std::vector<uint8_t>(installation_block_size - 1, 'K'));
    std::filesystem::create_directory(d.path("folder"));
    mkfifo(d.path("fifo").c_str(), 0600);

    struct Case {
        std::optional<std::string> file;
        const char* message;
    };
    const Case cases[] = {
        {std::nullopt, "* not found *"},
        {d.path("missing"), "* not found *"},
        {d.path("fifo"), "* not found *"},
        {d.path("folder"), "* not found *"},
        {d.path("short"), "* read error *"},
        {d.path("block"), "* version error *"},  // the scan covers no position
        {d.path("old"), "* version error *"},
        {d.path("twice"), "* version error *"},
    };
    for (const Case& c : cases) {
        ScriptedConsole con;
        run_kinstall(con, c.file);
        // Even refused files get the sign-on line before their error message.
        EXPECT_TRUE(con.output().starts_with("\r\nKOZ 1.22 INSTALL (")) << con.output();
        EXPECT_TRUE(con.output().ends_with(std::string(c.message) + "\r\n"))
            << c.file.value_or("(none)") << ": " << con.output();
        // The console holds no keys, so exhausted staying false shows that each refusal ends
        // without asking for one.
        EXPECT_FALSE(con.exhausted());
    }
    // The refused file still holds exactly the bytes written, so a refusal doesn't rewrite it.
    EXPECT_EQ(d.read("block"), only_block);
}

// The scan covers the first size - 0x778 positions; the key may run past them.
TEST(Kinstall, FindsTheKeyWhereTheWholeBlockFits) {
    const size_t size = 3000;
    const size_t positions = size - installation_block_size;
    struct Case {
        std::vector<size_t> keys_at;
        std::optional<size_t> found;
    };
    // With size 3000, a key at positions - 1 is found, but one at positions is not, even though
    // the key would still fit. A second key anywhere, even past the scanned positions, makes the
    // result empty.
    const Case cases[] = {
        {{0}, 0},
        {{positions - 1}, positions - 1},
        {{positions}, std::nullopt},
        {{}, std::nullopt},
        {{10, 2000}, std::nullopt},
        {{10, size - block_key.size()}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image(size, 'K');
        for (size_t at : c.keys_at) std::copy(block_key.begin(), block_key.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
        EXPECT_EQ(find_block(image), c.found) << (c.keys_at.empty() ? 0 : c.keys_at.back());
    }
}

TEST(Kinstall, QuitAndAbortLeaveTheFileUntouched) {
    ScratchDir d;
    const std::vector<uint8_t> image = editor_image(installed_block());
    // Changes made in a screen, then Q, or ^C at prompts of every kind.
    const std::string changed_clock = std::string("I81n") + "\r\r\r\r" + esc;
    // The image is rewritten before every ending so each run starts from the same bytes. Each
    // ending either leaves changes unsaved with Q or interrupts a different kind of prompt with
    // ^C.
    const std::string endings[] = {
        changed_clock + "Q",
        changed_clock + ctrl_c,
        std::string("O") + ctrl_c,
        "Rn" + std::string(esc) + ctrl_c,
        std::string("P") + ctrl_c,
        "PE" + std::string(ctrl_c),
        "ME" + std::string(ctrl_c),
        "FE1abc\rQ" + std::string(ctrl_c) ,
        "GA" + std::string(ctrl_c),
        std::string("H") + ctrl_c,
        "PR" + std::string(ctrl_c),
    };
    for (const std::string& keys : endings) {
        d.write("koz", image);
        struct stat before;
        stat(d.path("koz").c_str(), &before);
        bool used_up = false;
        std::string out = run_with_keys(d.path("koz"), keys, &used_up);
        EXPECT_TRUE(used_up) << keys << out;
        EXPECT_EQ(d.read("koz"), image) << keys;
        struct stat after;
        stat(d.path("koz").c_str(), &after);
        // An unchanged inode shows the file was neither replaced nor recreated, on top of its
        // bytes being equal.
        EXPECT_EQ(before.st_ino, after.st_ino) << keys;
        // Only the endings in ^C must finish with the Aborted line.
        if (keys.back() == ctrl_c[0]) {
            EXPECT_TRUE(out.ends_with(" * Aborted *\r\n")) << keys << out;
        }
    }
}

TEST(Kinstall, SaveChangesOnlyTheBlockAndKeepsTheModeBits) {
    ScratchDir d;
    const std::vector<uint8_t> image = editor_image(installed_block());
    d.write("koz", image);
    chmod(d.path("koz").c_str(), 0751);
    // Installation: clock 80, still IBM, normal colour 1E, the rest kept.
    bool used_up = false;
    std::string out = run_with_keys(d.path("koz"), "Ix80\r1e\r\r\r\r" + std::string(esc) + "S", &used_up);
    EXPECT_TRUE(used_up) << out;
    EXPECT_TRUE(out.ends_with("\r\n")) << out;
    std::vector<uint8_t> saved = d.read("koz");
    ASSERT_EQ(saved.size(), image.size());
    // Every byte outside the block's span at image_block_at must match the original image.
    for (size_t i = 0; i < image.size(); ++i) {
        if (i < image_block_at || i >= image_block_at + installation_block_size) {
            ASSERT_EQ(saved[i], image[i]) << "offset " << i;
        }
    }
    InstallationBlock expected = installed_block();
    expected.clock_speed = 0x80;
    expected.normal_color = 0x1E;
    EXPECT_EQ(0, std::memcmp(&expected, saved.data() + image_block_at, sizeof expected));
    struct stat st;
    stat(d.path("koz").c_str(), &st);
    // The mask keeps the setuid, setgid and sticky bits as well as the permissions, so all of them
    // must come through the save.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(d.entries(), 1u);  // no temporary file left behind
}

TEST(Kinstall, FirstRunGoesThroughInstallationAndSavesTheFlagCleared) {
    ScratchDir d;
    d.write("koz", editor_image(default_block));
    // Keys before Esc at the sign-on are ignored, ^C included.
    bool used_up = false;
    std::string out = run_with_keys(d.path("koz"),
                                    std::string("x") + ctrl_c + esc + "\rn80\r25\ry\r" + esc + "S", &used_up);
    EXPECT_TRUE(used_up) << out;
    EXPECT_TRUE(contains(out, "[Press ESC to continue]")) << out;
    EXPECT_TRUE(contains(out, "\r\n\r\nComputer installation required...\r\n\r\nINSTALLATION:")) << out;
    EXPECT_TRUE(contains(out, "\r\n NON-IBM PARAMETERS:")) << out;
    EXPECT_FALSE(contains(out, "Normal text color:")) << out;
    EXPECT_TRUE(contains(out, "...Press <Esc> to see Main Menu\r\n\r\n\r\n---------------- KINSTALL MENU")) << out;
    InstallationBlock b = block_in(d.read("koz"));
    EXPECT_EQ(b.not_installed, 0);
    // Answering "n" makes the screen ask the NON-IBM fields instead of the colour prompt. The
    // values 80, 25 and y land in columns, lines and fast scroll.
    EXPECT_EQ(b.ibm_compatible, 0);
    EXPECT_EQ(b.screen_columns, 80);
    EXPECT_EQ(b.screen_lines, 25);
    EXPECT_EQ(b.fast_scroll, 0xFF);
    EXPECT_EQ(b.hscroll_delay, 0x40);
}

TEST(Kinstall, IbmInstallationShowsTheColourChartInItsAttributes) {
    ScratchDir d;
    d.write("koz", editor_image(installed_block()));
    ScriptedConsole con(std::string("I\r\r\r\r\r\r\r") + esc + "Q");
    run_kinstall(con, d.path("koz"));
    // The chart shows all 128 codes, and two attributes are recorded per code, one for each hex
    // digit, each equal to the code itself.
    ASSERT_EQ(con.attributes().size(), 256u);
    for (size_t a = 0; a < 128; ++a) {
        EXPECT_EQ(static_cast<uint8_t>(con.attributes()[2 * a]), a);
        EXPECT_EQ(static_cast<uint8_t>(con.attributes()[2 * a + 1]), a);
    }
    EXPECT_TRUE(contains(con.output(), "\r\n\r\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n10 11")) << con.output();
    EXPECT_TRUE(contains(con.output(), "7E 7F \r\n\r\nNormal text color:  07 :")) << con.output();
}

TEST(Kinstall, MenuIgnoresOtherKeysAndRestoreDefaultsWritesAtOnceOnlyAfterY) {
    ScratchDir d;
    InstallationBlock mine = installed_block();
    mine.clock_speed = 0x80;
    const std::vector<uint8_t> image = editor_image(mine);
    d.write("koz", image);
    std::string out = run_with_keys(d.path("koz"), "xRn" + std::string(esc) + "Q");
    // Declining with "n" and then quitting leaves the file exactly as written.
    EXPECT_EQ(d.read("koz"), image);
    // x prints nothing: the menu's last line is followed straight by RESTORE DEFAULTS.
    EXPECT_TRUE(contains(out, "Choose option, or <H>elp: \r\n\r\nRESTORE DEFAULTS:")) << out;

    bool used_up = false;
    // "Ry" writes the defaults straight to disk with no S, and the run needs no further key.
    out = run_with_keys(d.path("koz"), "Ry", &used_up);
    EXPECT_TRUE(used_up) << out;
    EXPECT_TRUE(contains(out, "Proceed? (Y/N)   Done.")) << out;
    const InstallationBlock defaults = default_block;
    EXPECT_EQ(0, std::memcmp(d.read("koz").data() + image_block_at, &defaults, sizeof defaults));
}

TEST(Kinstall, UserOptionsWalkEveryFieldInOrder) {
    ScratchDir d;
    d.write("koz", editor_image(installed_block()));
    std::string keys = "O";
    keys += "n";              // BAKup files
    keys += "\r";             // EOF marker
    keys += "w";              // default mode
    keys += "txt" "n";        // type 1 and its mode
    keys += "doc" "w";        // type 2 and its mode
    keys += "\r";             // COMMAND.COM drive
    keys += "y\r\r\r\r";      // insert, ruler, HCR, hyphenation, case
    keys += "5\r" "72\r";     // margins
    keys += "\r" "\r" "\r" "\r" "\r";  // header, overlap, bell, BS, DEL
    keys += "4\r";            // tab spacing 4 is stored as 3
    keys += "9\r\r\r\r" "\r\r\r\r";  // variable tabs
    keys += "\r\r";           // time, date
    keys += "y" "#" "1f" "0203\r" "\r";  // default characters
    keys += std::string(esc) + "S";
    bool used_up = false;
    std::string out = run_with_keys(d.path("koz"), keys, &used_up);
    EXPECT_TRUE(used_up) << out;
    EXPECT_TRUE(contains(out, "\r\nAuto mode select filetype 1:  ASM :TXT  Mode:  N :N")) << out;
    EXPECT_TRUE(contains(out, "\r\nFixed tab display spacing:  8 :4")) << out;
    // The decimal list replaces 6 with 9, and the following Enters keep 15, 35 and 55 and the
    // remaining columns.
    EXPECT_TRUE(contains(out, "\r\nVariable tab columns:\r\n6 :9...   15 :...   35 :...   55 :...   \r\n0 :"))
        << out;
    InstallationBlock b = block_in(d.read("koz"));
    EXPECT_EQ(b.make_backups, 0);
    EXPECT_EQ(b.default_file_mode, 'W');
    EXPECT_EQ(b.auto_type1, (std::array<uint8_t, 3>{'T', 'X', 'T'}));
    EXPECT_EQ(b.auto_mode1, 'N');
    EXPECT_EQ(b.auto_type2, (std::array<uint8_t, 3>{'D', 'O', 'C'}));
    EXPECT_EQ(b.auto_mode2, 'W');
    EXPECT_EQ(b.default_insert, 0xFF);
    EXPECT_EQ(b.left_margin, 5);
    EXPECT_EQ(b.right_margin, 72);
    EXPECT_EQ(b.tab_spacing_mask, 3);
    EXPECT_EQ(b.variable_tabs[0], 9);
    EXPECT_EQ(b.wildcard_char, '#');
    EXPECT_EQ(b.block_marker_code, 0x1F);
    EXPECT_EQ(b.toggle_codes, (std::array<uint8_t, 6>{2, 3, 0, 0, 0, 0}));
    EXPECT_EQ(b.switch_codes, default_block.switch_codes);
}

// A file size limit makes every write fail part way, as a full disk does.
TEST(Kinstall, AFailedWriteLeavesTheEditorFileWhole) {
    ScratchDir d;
    const std::vector<uint8_t> image = editor_image(installed_block());
    d.write("koz", image);
    // Ignoring SIGXFSZ makes an over-limit write fail with an error instead of killing the test
    // process. The limit and handler are restored after the run so later tests can write normally.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    // 4096 bytes is far below the 100000-byte image, so writing the whole file stops part way.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string out = run_with_keys(d.path("koz"), "Ry");
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(out.ends_with("* write error *\r\n")) << out;
    // The original bytes survive and the folder holds one entry, so nothing partial was left
    // behind.
    EXPECT_EQ(d.read("koz"), image);
    EXPECT_EQ(d.entries(), 1u);
}

TEST(Kinstall, AReadOnlyFolderIsAWriteError) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ScratchDir d;
    const std::vector<uint8_t> image = editor_image(installed_block());
    d.write("koz", image);
    // Taking write permission from the folder, rather than from the file, is enough for S to
    // report a write error.
    chmod(d.dir().c_str(), 0555);
    std::string out = run_with_keys(d.path("koz"), "S");
    EXPECT_TRUE(out.ends_with("* write error *\r\n")) << out;
    EXPECT_EQ(d.read("koz"), image);
}

TEST(Kinstall, ASymbolicLinkStaysALinkToTheChangedFile) {
    ScratchDir d;
    d.write("koz", editor_image(installed_block()));
    std::filesystem::create_symlink(d.path("koz"), d.path("link"));
    run_with_keys(d.path("link"), "Ix80\r\r\r\r\r\r" + std::string(esc) + "S");
    // The link is still a link and its target holds the new clock speed, so the save went to the
    // file the link names.
    EXPECT_TRUE(std::filesystem::is_symlink(d.path("link")));
    EXPECT_EQ(block_in(d.read("koz")).clock_speed, 0x80);
}

}  // namespace
}  // namespace koz::installer
