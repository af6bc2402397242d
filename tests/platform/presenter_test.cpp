#include "platform/presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/terminal_replay.h"

namespace koz::platform {
namespace {

constexpr int unknown_colours = test::TerminalReplay::unknown_colours;

// Just enough of an autowrapping xterm to replay the presenter's output and see what
// the user would see. Anything it does not understand fails the test.
class MiniTerminal : public test::TerminalReplay {
public:
    // A terminal showing `shown`, as the previous present left it (colours unknown).
    explicit MiniTerminal(const CellScreen& shown)
        : TerminalReplay(Kind::xterm, shown.columns, shown.rows, "?", unknown_colours) {
        for (std::size_t i = 0; i < shown.cells.size(); ++i) {
            glyphs_[i] = cp437_to_utf8(static_cast<uint8_t>(shown.cells[i]));
            attributes_[i] = shown.cells[i] >> 8;
        }
        row_ = shown.cursor_row;
        col_ = shown.cursor_col;
        visible_ = shown.cursor_visible;
    }
    // A terminal of this size with unknown content and the cursor in a bad state.
    MiniTerminal(int columns, int rows) : TerminalReplay(Kind::xterm, columns, rows, "?", unknown_colours) {
        row_ = rows - 1;
        col_ = columns - 1;
        pending_wrap_ = true;
    }

    void expect_shows(const CellScreen& wanted) const {
        ASSERT_EQ(glyphs_.size(), wanted.cells.size());
        for (std::size_t i = 0; i < glyphs_.size(); ++i) {
            EXPECT_EQ(glyphs_[i], cp437_to_utf8(static_cast<uint8_t>(wanted.cells[i]))) << "cell " << i;
            EXPECT_EQ(attributes_[i], wanted.cells[i] >> 8) << "cell " << i;
        }
        EXPECT_EQ(row_, wanted.cursor_row);
        EXPECT_EQ(col_, wanted.cursor_col);
        EXPECT_FALSE(pending_wrap_);
        EXPECT_EQ(visible_, wanted.cursor_visible);
        EXPECT_FALSE(scrolled_);
    }
};

CellScreen blank(int columns, int rows) {
    CellScreen s;
    s.columns = columns;
    s.rows = rows;
    s.cells.assign(std::size_t(columns * rows), 0x0720);
    return s;
}

void set(CellScreen& s, int row, int col, uint16_t cell) { s.cells[std::size_t(row * s.columns + col)] = cell; }

// Deterministic noise, so every cell differs in glyph and colours.
CellScreen noise(int columns, int rows, uint32_t seed) {
    CellScreen s = blank(columns, rows);
    for (uint16_t& cell : s.cells) {
        seed = seed * 1664525u + 1013904223u;
        cell = static_cast<uint16_t>(seed >> 16);
    }
    return s;
}

TEST(Presenter, NothingChangedWritesNothing) {
    const CellScreen s = noise(20, 6, 1);
    EXPECT_EQ(present(s, s), "");
}

TEST(Presenter, OneChangedCellWritesOnlyThatCell) {
    const CellScreen shown = blank(80, 25);
    CellScreen wanted = shown;
    set(wanted, 2, 4, 0x1F00 | 'X');
    const std::string out = present(shown, wanted);
    EXPECT_EQ(out, "\x1B[3;5H\x1B[0;97;44mX\x1B[1;1H");
    EXPECT_LT(out.size(), 32u);
}

TEST(Presenter, CursorMovesOnlyWhenNeeded) {
    const CellScreen shown = blank(20, 6);
    CellScreen wanted = shown;
    // Neighbours follow each other; a gap in the row moves by column only.
    set(wanted, 1, 3, 0x0700 | 'A');
    set(wanted, 1, 4, 0x0700 | 'B');
    set(wanted, 1, 9, 0x0700 | 'C');
    wanted.cursor_row = 1;
    wanted.cursor_col = 10;
    EXPECT_EQ(present(shown, wanted), "\x1B[2;4H\x1B[0;37;40mAB\x1B[10GC");

    CellScreen moved = shown;
    moved.cursor_row = 4;
    moved.cursor_col = 7;
    EXPECT_EQ(present(shown, moved), "\x1B[5;8H");
    moved.cursor_visible = false;
    EXPECT_EQ(present(shown, moved), "\x1B[5;8H\x1B[?25l");
}

TEST(Presenter, AttributesBecomeAnsiColours) {
    const struct {
        uint8_t attribute;
        std::string_view sgr;
    } cases[] = {
        {0x07, "0;37;40"},    {0x01, "0;34;40"}, {0x04, "0;31;40"},    {0x06, "0;33;40"},
        {0x0E, "0;93;40"},    {0x09, "0;94;40"}, {0x70, "0;30;47"},    {0x4F, "0;97;41"},
        {0x13, "0;36;44"},    {0x8C, "0;91;40;5"}, {0xF0, "0;30;47;5"},
    };
    for (const auto& c : cases) {
        const CellScreen shown = blank(4, 2);
        CellScreen wanted = shown;
        set(wanted, 1, 1, static_cast<uint16_t>(c.attribute << 8 | 'x'));
        EXPECT_EQ(present(shown, wanted), "\x1B[2;2H\x1B[" + std::string(c.sgr) + "mx\x1B[1;1H") << int(c.attribute);
    }
}

// The header's default bright white on light grey, a highlight and plain text in each way a
// terminal can show colours.
TEST(Presenter, AttributesInEachColourMode) {
    const struct {
        ColourMode mode;
        uint8_t attribute;
        std::string_view sgr;
    } cases[] = {
        {ColourMode::ansi16, 0x7F, "0;97;47"},
        {ColourMode::indexed256, 0x7F, "0;38;5;231;48;5;248"},
        {ColourMode::indexed256, 0x1E, "0;38;5;227;48;5;19"},
        {ColourMode::indexed256, 0x06, "0;38;5;130;48;5;16"},
        {ColourMode::direct, 0x7F, "0;38;2;255;255;255;48;2;170;170;170"},
        {ColourMode::direct, 0x86, "0;38;2;170;85;0;48;2;0;0;0;5"},
        {ColourMode::monochrome, 0x07, "0"},
        {ColourMode::monochrome, 0x7F, "0;7;1"},
        {ColourMode::monochrome, 0x70, "0;7"},
        {ColourMode::monochrome, 0x0F, "0;1"},
        {ColourMode::monochrome, 0x01, "0;4"},
        {ColourMode::monochrome, 0x89, "0;1;4;5"},
    };
    for (const auto& c : cases) {
        const CellScreen shown = blank(4, 2);
        CellScreen wanted = shown;
        set(wanted, 1, 1, static_cast<uint16_t>(c.attribute << 8 | 'x'));
        EXPECT_EQ(present(shown, wanted, c.mode), "\x1B[2;2H\x1B[" + std::string(c.sgr) + "mx\x1B[1;1H")
            << int(c.mode) << " " << int(c.attribute);
        EXPECT_NE(present_full(wanted, c.mode).find("\x1B[" + std::string(c.sgr) + "m"), std::string::npos);
    }
}

// A one-line scroll of the text rows goes out as a region scroll plus the new row, not as
// every shifted row written again; the header and the rows outside stay untouched.
TEST(Presenter, OneRowScrollsMoveTheRegion) {
    const CellScreen shown = noise(80, 25, 3);
    for (int shift : {1, -1}) {
        CellScreen wanted = shown;
        for (int r = 1; r <= 23; ++r) {
            const int from = r + shift;
            if (from < 1 || from > 23) continue;
            std::copy_n(shown.cells.begin() + from * 80, 80, wanted.cells.begin() + r * 80);
        }
        const int new_row = shift > 0 ? 23 : 1;
        for (int c = 0; c < 80; ++c) set(wanted, new_row, c, 0x0700 | 'n');
        const std::string out = present(shown, wanted);
        MiniTerminal term(shown);
        term.feed(out);
        term.expect_shows(wanted);
        EXPECT_LT(out.size(), 200u) << "shift " << shift;
    }
}

// Typing in the middle of a line shifts its tail: far cheaper as one inserted character
// than as the tail written again. Deleting works the same way.
TEST(Presenter, TypingAndDeletingInsideARowShiftTheTail) {
    CellScreen shown = blank(80, 25);
    const std::string line = "The quick brown fox jumps over the lazy dog, then naps in the sun";
    for (size_t c = 0; c < line.size(); ++c) set(shown, 5, static_cast<int>(c), static_cast<uint16_t>(0x0700 | line[c]));
    for (int del : {0, 1}) {
        CellScreen wanted = blank(80, 25);
        std::string now = del ? line.substr(0, 30) + line.substr(31) : line.substr(0, 30) + "X" + line.substr(30);
        for (size_t c = 0; c < now.size(); ++c) set(wanted, 5, static_cast<int>(c), static_cast<uint16_t>(0x0700 | now[c]));
        const std::string out = present(shown, wanted);
        MiniTerminal term(shown);
        term.feed(out);
        term.expect_shows(wanted);
        EXPECT_LT(out.size(), 40u) << "delete " << del;
    }
}

TEST(Presenter, AllGlyphsGoOutAsUtf8) {
    CellScreen wanted = blank(16, 16);
    for (int code = 0; code < 256; ++code) set(wanted, code / 16, code % 16, static_cast<uint16_t>(0x0700 | code));
    MiniTerminal term(16, 16);
    term.feed(present_full(wanted));
    term.expect_shows(wanted);
    EXPECT_EQ(term.glyph(0, 0), " ");
    EXPECT_EQ(term.glyph(0, 1), "☺");
    EXPECT_EQ(term.glyph(1, 0), "►");
    EXPECT_EQ(term.glyph(7, 15), "⌂");
    EXPECT_EQ(term.glyph(11, 1), "▒");
    EXPECT_EQ(term.glyph(12, 9), "╔");
    EXPECT_EQ(term.glyph(15, 15), "\xC2\xA0");
}

// Replaying the output on a terminal that shows `shown` must leave it showing `wanted`,
// without a scroll, whatever changed: last columns, the bottom-right cell, everything.
TEST(Presenter, TerminalEndsUpShowingWanted) {
    const CellScreen base = noise(20, 6, 7);
    std::vector<std::pair<std::string, CellScreen>> cases;

    CellScreen edges = base;
    for (int row = 0; row < 6; ++row) set(edges, row, 19, 0x2E00 | 'E');
    set(edges, 3, 0, 0x1A00 | 'S');
    cases.emplace_back("last column and the next row start", edges);

    CellScreen corner = base;
    set(corner, 5, 19, 0x4F00 | 'Z');
    corner.cursor_row = 5;
    corner.cursor_col = 19;
    cases.emplace_back("bottom-right cell", corner);

    CellScreen all = noise(20, 6, 99);
    all.cursor_row = 2;
    all.cursor_col = 11;
    all.cursor_visible = false;
    cases.emplace_back("every cell and the cursor", all);

    for (const auto& [name, wanted] : cases) {
        SCOPED_TRACE(name);
        MiniTerminal term(base);
        term.feed(present(base, wanted));
        term.expect_shows(wanted);
    }
}

TEST(Presenter, SizeChangeOrEmptyShownRepaintsEverything) {
    CellScreen wanted = noise(30, 8, 3);
    wanted.cursor_row = 7;
    wanted.cursor_col = 29;
    for (const CellScreen& shown : {noise(20, 6, 3), CellScreen{}}) {
        MiniTerminal term(30, 8);
        term.feed(present(shown, wanted));
        term.expect_shows(wanted);
    }
}

}  // namespace
}  // namespace koz::platform
