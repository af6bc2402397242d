#include "platform/presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/colour_map.h"
#include "platform/cp437.h"
#include "support/terminal_replay.h"

namespace koz::platform {
namespace {

using test::Rendition;
using test::TerminalReplay;

// What a PC attribute looks like in `mode`, drawn from a reset.
const Rendition& rendition_of(uint8_t attribute, ColourMode mode) {
    static std::vector<Rendition> known[4];
    std::vector<Rendition>& table = known[static_cast<int>(mode)];
    if (table.empty()) {
        for (int a = 0; a < 256; ++a) {
            std::string sgr;
            append_attribute_sgr(sgr, static_cast<uint8_t>(a), mode);
            Rendition r;
            test::apply_sgr(r, test::csi_numbers(sgr.substr(2, sgr.size() - 3)));
            table.push_back(r);
        }
    }
    return table[attribute];
}

// The xterm replay, seen as the presenter's cells: PC attributes drawn in a colour mode.
class XtermReplay : public TerminalReplay {
public:
    // A terminal showing `shown`, as the previous present left it (colours unknown).
    explicit XtermReplay(const CellScreen& shown, ColourMode mode = ColourMode::ansi16)
        : TerminalReplay(Kind::xterm, shown.columns, shown.rows), mode_(mode) {
        for (int r = 0; r < shown.rows; ++r) {
            for (int c = 0; c < shown.columns; ++c) {
                const uint16_t cell = shown.cells[std::size_t(r * shown.columns + c)];
                preset_cell(r, c, std::string(cp437_to_utf8(static_cast<uint8_t>(cell))),
                            rendition_of(static_cast<uint8_t>(cell >> 8), mode));
            }
        }
        preset_cursor(shown.cursor_row, shown.cursor_col, shown.cursor_visible);
    }
    // A terminal of this size with unknown content and the cursor in a bad state.
    XtermReplay(int columns, int rows, ColourMode mode = ColourMode::ansi16)
        : TerminalReplay(Kind::xterm, columns, rows), mode_(mode) {}

    // The colours the terminal draws in now, as an attribute; -1 when not one of them.
    int attribute() const {
        for (int a = 0; a < 256; ++a)
            if (rendition().known && rendition() == rendition_of(static_cast<uint8_t>(a), mode_)) return a;
        return -1;
    }
    // Sets the colours, as if the last output had left them so.
    void set_attribute(uint8_t attribute) { preset_rendition(rendition_of(attribute, mode_)); }

    void expect_shows(const CellScreen& wanted) const {
        ASSERT_EQ(std::size_t(columns() * rows()), wanted.cells.size());
        int wrong = 0;
        for (std::size_t i = 0; i < wanted.cells.size() && wrong < 5; ++i) {
            const int row = static_cast<int>(i) / columns(), col = static_cast<int>(i) % columns();
            const auto code = static_cast<uint8_t>(wanted.cells[i]);
            const Rendition want = rendition_of(static_cast<uint8_t>(wanted.cells[i] >> 8), mode_);
            const Rendition& have = rendition(row, col);
            bool same = glyph(row, col) == cp437_to_utf8(code) && have.known;
            // A space shows only its background (and reverse or underline, if any).
            if (same && code == ' ') {
                same = have.bg == want.bg && have.reverse == want.reverse && have.underline == want.underline;
            } else if (same) {
                same = have == want;
            }
            if (!same) {
                ++wrong;
                ADD_FAILURE() << "cell " << i << " (row " << row << ", column " << col << ") shows '"
                              << glyph(row, col) << "' fg " << have.fg << " bg " << have.bg
                              << (have.known ? "" : " unknown") << ", wanted '" << cp437_to_utf8(code) << "' fg "
                              << want.fg << " bg " << want.bg;
            }
        }
        EXPECT_EQ(cursor_row(), wanted.cursor_row);
        EXPECT_EQ(cursor_col(), wanted.cursor_col);
        EXPECT_FALSE(wrap_pending());
        EXPECT_EQ(cursor_visible(), wanted.cursor_visible);
        EXPECT_FALSE(scrolled());
    }

private:
    ColourMode mode_;
};

// Presents `wanted` over `shown` and checks that a terminal showing `shown` ends up showing
// exactly `wanted`; the bytes sent.
std::string replayed_present(const CellScreen& shown, const CellScreen& wanted) {
    const std::string out = present(shown, wanted);
    XtermReplay term(shown);
    term.feed(out);
    term.expect_shows(wanted);
    return out;
}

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
    EXPECT_EQ(out, "\x1B[3;5H\x1B[0;97;44mX\x1B[H");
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
    EXPECT_EQ(present(shown, wanted), "\n\x1B[3C\x1B[0;37;40mAB\x1B[4CC");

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
        EXPECT_EQ(present(shown, wanted), "\n\x1B[C\x1B[" + std::string(c.sgr) + "mx\x1B[H") << int(c.attribute);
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
        EXPECT_EQ(present(shown, wanted, c.mode), "\n\x1B[C\x1B[" + std::string(c.sgr) + "mx\x1B[H")
            << int(c.mode) << " " << int(c.attribute);
        XtermReplay fresh(4, 2, c.mode);
        fresh.feed(present_full(wanted, c.mode));
        fresh.expect_shows(wanted);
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
        const std::string out = replayed_present(shown, wanted);
        EXPECT_LT(out.size(), 200u) << "shift " << shift;
    }
}

// A page forward that keeps the last two rows moves them up inside the terminal: they are not
// written again.
TEST(Presenter, PageScrollKeepsTheOverlapRows) {
    const CellScreen shown = noise(80, 25, 4);
    CellScreen wanted = noise(80, 25, 8);
    std::copy_n(shown.cells.begin() + 22 * 80, 2 * 80, wanted.cells.begin() + 1 * 80);
    std::copy_n(shown.cells.begin(), 80, wanted.cells.begin());
    const std::string out = replayed_present(shown, wanted);
    EXPECT_NE(out.find("\x1B[2;24r"), std::string::npos);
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
        const std::string out = replayed_present(shown, wanted);
        EXPECT_LT(out.size(), 40u) << "delete " << del;
    }
}

TEST(Presenter, AllGlyphsGoOutAsUtf8) {
    CellScreen wanted = blank(16, 16);
    for (int code = 0; code < 256; ++code) set(wanted, code / 16, code % 16, static_cast<uint16_t>(0x0700 | code));
    XtermReplay term(16, 16);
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
        replayed_present(base, wanted);
    }
}

TEST(Presenter, SizeChangeOrEmptyShownRepaintsEverything) {
    CellScreen wanted = noise(30, 8, 3);
    wanted.cursor_row = 7;
    wanted.cursor_col = 29;
    for (const CellScreen& shown : {noise(20, 6, 3), CellScreen{}}) {
        XtermReplay term(30, 8);
        term.feed(present(shown, wanted));
        term.expect_shows(wanted);
    }
}

}  // namespace
}  // namespace koz::platform

namespace koz::platform {
namespace {

// A small generator of screens that look like an editor's: rows of text in a few colours with
// blank tails, and the changes an editor makes between two presents.
class ScreenMaker {
public:
    explicit ScreenMaker(uint32_t seed) : seed_(seed) {}

    uint32_t next(uint32_t bound) {
        seed_ = seed_ * 1664525u + 1013904223u;
        return (seed_ >> 8) % bound;
    }

    uint8_t attribute() {
        static constexpr uint8_t palette[] = {0x07, 0x07, 0x70, 0x7F, 0x1E, 0x0F, 0x01, 0x17, 0x8C, 0x4F};
        return palette[next(sizeof palette)];
    }

    uint16_t glyph(uint8_t attribute) {
        static constexpr std::string_view chars = "aaeeiioosttnn  ,.;{}()#=0123456789\xB1\xC9\xCD\xFF";
        return static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(chars[next(chars.size())]));
    }

    void fill_row(CellScreen& s, int row) {
        const uint8_t text = attribute();
        const uint8_t tail = next(4) == 0 ? attribute() : text;
        const int length = static_cast<int>(next(static_cast<uint32_t>(s.columns) + 1));
        const int indent = next(3) == 0 ? static_cast<int>(next(9)) : 0;
        for (int c = 0; c < s.columns; ++c) {
            uint16_t cell = static_cast<uint16_t>(tail << 8 | ' ');
            if (c < indent) cell = static_cast<uint16_t>(text << 8 | ' ');
            else if (c < length) cell = glyph(text);
            s.cells[std::size_t(row * s.columns + c)] = cell;
        }
    }

    CellScreen screen(int columns, int rows) {
        CellScreen s;
        s.columns = columns;
        s.rows = rows;
        s.cells.resize(std::size_t(columns * rows));
        for (int r = 0; r < rows; ++r) fill_row(s, r);
        place_cursor(s);
        return s;
    }

    void place_cursor(CellScreen& s) {
        s.cursor_row = static_cast<int>(next(static_cast<uint32_t>(s.rows)));
        s.cursor_col = next(4) == 0 ? s.columns - 1 : static_cast<int>(next(static_cast<uint32_t>(s.columns)));
        s.cursor_visible = next(5) != 0;
    }

    // `shown` after one of the changes an editor makes.
    CellScreen edit(const CellScreen& shown) {
        CellScreen s = shown;
        const auto columns = std::size_t(s.columns);
        const uint32_t change = next(7);
        switch (change) {
            case 0: return screen(s.columns, s.rows);  // a page or another file
            case 1:                                     // a few rows rewritten
                for (uint32_t n = next(4) + 1; n > 0; --n) fill_row(s, static_cast<int>(next(static_cast<uint32_t>(s.rows))));
                break;
            case 2: {  // a character typed or deleted inside a row
                const auto row = std::size_t(next(static_cast<uint32_t>(s.rows)));
                const auto col = std::size_t(next(static_cast<uint32_t>(s.columns)));
                auto begin = s.cells.begin() + std::ptrdiff_t(row * columns);
                if (next(2) == 0) {
                    std::copy_backward(begin + std::ptrdiff_t(col), begin + std::ptrdiff_t(columns - 1),
                                       begin + std::ptrdiff_t(columns));
                    begin[std::ptrdiff_t(col)] = glyph(static_cast<uint8_t>(begin[std::ptrdiff_t(col)] >> 8));
                } else {
                    std::copy(begin + std::ptrdiff_t(col + 1), begin + std::ptrdiff_t(columns), begin + std::ptrdiff_t(col));
                }
                break;
            }
            case 3: {  // the text rows scroll by a line or by a page that keeps a few
                if (s.rows < 3) break;
                const int distance = next(2) == 0 ? 1 : static_cast<int>(next(static_cast<uint32_t>(s.rows - 2))) + 1;
                const int up = next(2) == 0 ? distance : -distance;
                // The text rows end at the bottom row, or above a status row.
                const int end = next(2) == 0 ? s.rows : s.rows - 1;
                for (int r = 1; r < end; ++r) {
                    const int from = r + up;
                    if (from >= 1 && from < end)
                        std::copy_n(shown.cells.begin() + std::ptrdiff_t(std::size_t(from) * columns), columns,
                                    s.cells.begin() + std::ptrdiff_t(std::size_t(r) * columns));
                    else
                        fill_row(s, r);
                }
                break;
            }
            case 4:  // scattered cells, as a header's digits, often with the cursor left where it is
                for (uint32_t n = next(6) + 1; n > 0; --n)
                    s.cells[next(static_cast<uint32_t>(s.cells.size()))] = glyph(attribute());
                if (next(2) == 0) return s;
                break;
            case 5:  // noise
                for (uint16_t& cell : s.cells) cell = static_cast<uint16_t>(next(0x10000));
                break;
            default: break;  // the cursor only
        }
        place_cursor(s);
        return s;
    }

private:
    uint32_t seed_;
};

// Whatever the screens, colour mode and colours left by the last present, replaying the output
// leaves the terminal showing exactly the wanted cells, cursor and colours it reports; and an
// update never costs more than repainting everything.
TEST(Presenter, RandomScreensReplayExactly) {
    const struct {
        int columns, rows;
    } sizes[] = {{80, 25}, {20, 6}, {7, 3}, {1, 1}, {2, 2}, {132, 4}};
    const ColourMode modes[] = {ColourMode::ansi16, ColourMode::indexed256, ColourMode::direct, ColourMode::monochrome};
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        ScreenMaker maker(seed);
        const auto size = sizes[seed % std::size(sizes)];
        const ColourMode mode = modes[seed / std::size(sizes) % std::size(modes)];
        CellScreen shown = maker.screen(size.columns, size.rows);
        int attribute = maker.next(3) == 0 ? -1 : maker.attribute();
        for (int step = 0; step < 6; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
            const CellScreen wanted = maker.edit(shown);
            XtermReplay term(shown, mode);
            if (attribute >= 0) term.set_attribute(static_cast<uint8_t>(attribute));
            int after = attribute;
            const std::string out = present(shown, wanted, mode, &after);
            term.feed(out);
            term.expect_shows(wanted);
            if (after >= 0) {
                EXPECT_EQ(rendition_of(static_cast<uint8_t>(after), mode), rendition_of(static_cast<uint8_t>(term.attribute() < 0 ? 0 : term.attribute()), mode));
                EXPECT_GE(term.attribute(), 0);
            }
            int full_after = -1;
            const std::string full = present_full(wanted, mode, &full_after);
            EXPECT_LE(out.size(), full.size() + 12);  // the fresh repaint may pay for one colour change less
            XtermReplay fresh(size.columns, size.rows, mode);
            fresh.feed(full);
            fresh.expect_shows(wanted);
            if (::testing::Test::HasFailure()) {
                std::string shown_out;
                for (char ch : out) shown_out += ch == 0x1B ? std::string("^[") : std::string(1, ch);
                ADD_FAILURE() << "attribute " << attribute << " output " << shown_out.substr(0, 300);
                return;
            }
            shown = wanted;
            attribute = after;
        }
    }
}

// The colours the terminal has are kept from one present to the next and changed by the
// shortest sequence: typing plain text after the header costs no colour change at all.
TEST(Presenter, ColoursChangeByTheShortestSequence) {
    const struct {
        ColourMode mode;
        int from;
        uint8_t to;
        std::string_view sgr;
    } cases[] = {
        {ColourMode::ansi16, 0x07, 0x07, ""},
        {ColourMode::ansi16, 0x07, 0x0F, "\x1B[97m"},
        {ColourMode::ansi16, 0x07, 0x17, "\x1B[44m"},
        {ColourMode::ansi16, 0x7F, 0x07, "\x1B[37;40m"},
        {ColourMode::ansi16, 0x07, 0x87, "\x1B[5m"},
        {ColourMode::ansi16, 0x87, 0x07, "\x1B[25m"},
        {ColourMode::ansi16, -1, 0x07, "\x1B[0;37;40m"},
        {ColourMode::indexed256, 0x07, 0x0F, "\x1B[38;5;231m"},
        {ColourMode::monochrome, 0x07, 0x02, ""},
        {ColourMode::monochrome, 0x70, 0x07, "\x1B[0m"},
        {ColourMode::monochrome, 0x7F, 0x70, "\x1B[22m"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_attribute_change(out, c.from, c.to, c.mode);
        EXPECT_EQ(out, c.sgr) << int(c.mode) << " " << c.from << " " << int(c.to);
    }
    CellScreen shown = blank(80, 25);
    for (int col = 0; col < 80; ++col) set(shown, 0, col, 0x7F20);
    shown.cursor_row = 5;
    shown.cursor_col = 10;
    CellScreen wanted = shown;
    set(wanted, 5, 10, 0x0700 | 'p');
    wanted.cursor_col = 11;
    int attribute = 0x07;
    EXPECT_EQ(present(shown, wanted, ColourMode::ansi16, &attribute), "p");
    EXPECT_EQ(attribute, 0x07);
}

// Paging replaces every text row: rows end in one erase instead of their blanks, and a row is
// only rewritten from where it differs.
TEST(Presenter, PagingErasesBlankTails) {
    ScreenMaker maker(5);
    CellScreen shown = blank(80, 25);
    CellScreen wanted = blank(80, 25);
    const std::string a = "    if (count > limit) return fallback(value);";
    const std::string b = "    if (count > 0) { total += count; }";
    for (int r = 0; r < 25; ++r) {
        for (std::size_t c = 0; c < a.size(); ++c) set(shown, r, int(c), uint16_t(0x0700 | a[c]));
        for (std::size_t c = 0; c < b.size(); ++c) set(wanted, r, int(c), uint16_t(0x0700 | b[c]));
    }
    int attribute = 0x07;
    const std::string out = present(shown, wanted, ColourMode::ansi16, &attribute);
    XtermReplay term(shown);
    term.set_attribute(0x07);
    term.feed(out);
    term.expect_shows(wanted);
    // Per row: a move, the 22 cells from the first difference, and one erase.
    EXPECT_LE(out.size(), 25u * (22 + 3 + 6) + 8);
    EXPECT_NE(out.find("\x1B[K"), std::string::npos);
}

// An editor's screen: the header row, then text rows of prose with blank tails.
CellScreen editor_screen(int first_line) {
    CellScreen s = blank(80, 25);
    for (int col = 0; col < 80; ++col) set(s, 0, col, 0x7F20);
    for (int r = 1; r < 25; ++r) {
        const int line = first_line + r;
        std::string text = std::to_string(line) + " ";
        for (int i = 0; i < line * 7 % 50 + 10; ++i) text += char('a' + (line * 7 + i * i) % 26);
        text += "<";
        for (std::size_t c = 0; c < text.size(); ++c) set(s, r, int(c), uint16_t(0x0700 | uint8_t(text[c])));
    }
    s.cursor_row = 1;
    return s;
}

// A page that keeps two lines and ends at the bottom row goes out as lines deleted (or
// inserted) under the header; the new rows come in blank and are written without erasing.
TEST(Presenter, PagesToTheBottomRowDeleteOrInsertLines) {
    const struct {
        int from, to;
        std::string_view scroll;
    } pages[] = {{0, 22, "\x1B[22M"}, {22, 0, "\x1B[22L"}, {100, 101, "\x1B[M"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.scroll);
        const CellScreen shown = editor_screen(page.from);
        const CellScreen wanted = editor_screen(page.to);
        int attribute = 0x7F;
        const std::string out = present(shown, wanted, ColourMode::ansi16, &attribute);
        EXPECT_NE(out.find(page.scroll), std::string::npos) << out;
        EXPECT_EQ(out.find("\x1B[K"), std::string::npos) << out;
        EXPECT_EQ(out.find("\x1B[r"), std::string::npos) << "no scrolling region";
        XtermReplay term(shown);
        term.set_attribute(0x7F);
        term.feed(out);
        term.expect_shows(wanted);
    }
}

// Typing: a digit of the header changes and the cursor stays. Saving the cursor (with its
// colours) and restoring it is the cheapest way there and back, and leaves the text colours
// in force for the next key.
TEST(Presenter, AVisitElsewhereReturnsByRestoringTheCursor) {
    CellScreen shown = blank(80, 25);
    for (int col = 0; col < 80; ++col) set(shown, 0, col, 0x7F20);
    shown.cursor_row = 16;
    shown.cursor_col = 27;
    CellScreen wanted = shown;
    set(wanted, 0, 42, 0x7F00 | '9');
    int attribute = 0x07;
    const std::string out = present(shown, wanted, ColourMode::ansi16, &attribute);
    EXPECT_EQ(out, "\x1B" "7\x1B[1;43H\x1B[97;47m9\x1B" "8");
    EXPECT_EQ(attribute, 0x07);
    XtermReplay term(shown);
    term.set_attribute(0x07);
    term.feed(out);
    term.expect_shows(wanted);
    EXPECT_EQ(term.attribute(), 0x07);
}

}  // namespace
}  // namespace koz::platform
