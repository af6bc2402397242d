#include "platform/presenter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace koz::platform {

namespace {

constexpr std::string_view csi = "\x1B[";

void append_number(std::string& out, int n) {
    char digits[12];
    int len = 0;
    auto u = static_cast<unsigned>(n);
    do {
        digits[len++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (len > 0) out += digits[--len];
}

struct Position {
    int row = 0, col = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

constexpr uint16_t space = 0x20;

uint16_t blank_cell(uint8_t attribute) { return static_cast<uint16_t>(attribute << 8 | space); }

// Tracks what the terminal's cursor and colours are while cells go out, so that each escape
// sequence is sent only when it changes something, and each move takes the fewest bytes.
class Painter {
public:
    Painter(int columns, std::optional<Position> cursor, ColourMode colours, int attribute)
        : columns_(columns), cursor_(cursor), colours_(colours), attribute_(attribute) {}

    // The same terminal state with nothing written yet, to try a way of drawing a row.
    Painter fork() const {
        Painter p = *this;
        p.out.clear();
        return p;
    }

    // Writes `cell` at `at`; `row` is what the terminal shows on that row (for cheap moves).
    void put(Position at, uint16_t cell, const uint16_t* row) {
        move_to(at, row);
        use(static_cast<uint8_t>(cell >> 8));
        out += cp437_to_utf8(static_cast<uint8_t>(cell));
        cursor_ = Position{at.row, at.col + 1};
        // After the last column the terminal holds a pending wrap: only a carriage return or
        // an absolute move is sure to land the same on every terminal.
        pending_wrap_ = at.col + 1 >= columns_;
        if (pending_wrap_) cursor_->col = columns_ - 1;
    }

    void use(uint8_t attribute) {
        if (attribute_ == int{attribute}) return;
        append_attribute_change(out, attribute_, attribute, colours_);
        attribute_ = attribute;
    }

    int attribute() const { return attribute_; }

    // Erases from `at` to the end of its row, in the colours of `blank`'s attribute.
    void erase_to_end(Position at, uint8_t blank, const uint16_t* row) {
        move_to(at, row);
        if (attribute_ < 0 || erase_colour(static_cast<uint8_t>(attribute_), colours_) != erase_colour(blank, colours_))
            use(blank);
        out += "\x1B[K";
    }

    // Insert ('@') or delete ('P') one character at `at`; the cursor stays there.
    void shift(Position at, char final, const uint16_t* row) {
        move_to(at, row);
        out += csi;
        out += final;
    }

    void forget_cursor() { cursor_.reset(); }

    void move_to(Position at, const uint16_t* row) {
        if (cursor_ == at && !pending_wrap_) return;
        std::string best = absolute(at);
        if (cursor_) {
            const Position from = *cursor_;
            if (from.row == at.row) consider(best, column_absolute(at.col));
            if (!pending_wrap_) consider(best, vertical(from.row, at.row) + horizontal(from.col, at.col, row));
            consider(best, "\r" + vertical(from.row, at.row) + horizontal(0, at.col, row));
        }
        out += best;
        cursor_ = at;
        pending_wrap_ = false;
    }

    std::string out;

private:
    static void consider(std::string& best, std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    }

    static std::string absolute(Position at) {
        std::string s(csi);
        if (at.row != 0 || at.col != 0) append_number(s, at.row + 1);
        if (at.col != 0) {
            s += ';';
            append_number(s, at.col + 1);
        }
        s += 'H';
        return s;
    }

    static std::string column_absolute(int col) {
        std::string s(csi);
        if (col != 0) append_number(s, col + 1);
        s += 'G';
        return s;
    }

    static std::string relative(int n, char final) {
        std::string s(csi);
        if (n != 1) append_number(s, n);
        s += final;
        return s;
    }

    // Down by line feeds (output processing is off, so the column stays), up by reverse
    // index; neither can reach a margin, so neither scrolls.
    static std::string vertical(int from, int to) {
        if (to > from) {
            const int n = to - from;
            return n <= 3 ? std::string(static_cast<std::size_t>(n), '\n') : relative(n, 'B');
        }
        if (to < from) {
            const int n = from - to;
            return n == 1 ? std::string("\x1BM") : relative(n, 'A');
        }
        return {};
    }

    // Along a row. Moving right over a few cells may be cheapest by writing them again, when
    // the terminal already shows them in the colours in force.
    std::string horizontal(int from, int to, const uint16_t* row) const {
        if (to == from) return {};
        if (to < from) {
            const int n = from - to;
            return n <= 3 ? std::string(static_cast<std::size_t>(n), '\b') : relative(n, 'D');
        }
        std::string best = relative(to - from, 'C');
        if (row != nullptr && attribute_ >= 0 && to - from < static_cast<int>(best.size())) {
            std::string again;
            for (int c = from; c < to; ++c) {
                if ((row[c] >> 8) != attribute_) return best;
                again += cp437_to_utf8(static_cast<uint8_t>(row[c]));
            }
            consider(best, std::move(again));
        }
        return best;
    }

    int columns_;
    std::optional<Position> cursor_;  // empty: not known
    bool pending_wrap_ = false;       // the cursor stands past the last column of its row
    ColourMode colours_;
    int attribute_ = -1;  // -1: not known
};

std::size_t cell_count(const CellScreen& s) {
    if (s.columns <= 0 || s.rows <= 0) return 0;
    return static_cast<std::size_t>(s.columns) * static_cast<std::size_t>(s.rows);
}

Position cursor_of(const CellScreen& s) {
    return {std::clamp(s.cursor_row, 0, std::max(s.rows - 1, 0)),
            std::clamp(s.cursor_col, 0, std::max(s.columns - 1, 0))};
}

void append_cursor_visibility(std::string& out, bool visible) {
    out += csi;
    out += visible ? "?25h" : "?25l";
}

// Typing or deleting inside a line moves the rest of the row by one cell. The terminal can
// do that itself (insert or delete a character), leaving one cell to write instead of the
// whole tail. Adjusts `have` (the row the terminal shows) to match what it then shows.
void shift_row(Painter& painter, int row, std::vector<uint16_t>& have, const uint16_t* want) {
    const auto columns = static_cast<std::ptrdiff_t>(have.size());
    std::ptrdiff_t first = 0;
    while (first < columns && have[first] == want[first]) ++first;
    // Only worth it when a good stretch of the row would otherwise be written again.
    std::ptrdiff_t changed = 0;
    for (std::ptrdiff_t i = first; i < columns; ++i) changed += have[i] != want[i];
    if (changed < 8) return;
    if (std::equal(want + first + 1, want + columns, have.begin() + first)) {
        painter.shift(Position{row, static_cast<int>(first)}, '@', have.data());
        std::copy_backward(have.begin() + first, have.end() - 1, have.end());
        have[first] = static_cast<uint16_t>(want[first] ^ 1);  // the blank it opened
    } else if (std::equal(want + first, want + columns - 1, have.begin() + first + 1)) {
        painter.shift(Position{row, static_cast<int>(first)}, 'P', have.data());
        std::copy(have.begin() + first + 1, have.end(), have.begin() + first);
        have[columns - 1] = static_cast<uint16_t>(want[columns - 1] ^ 1);  // the blank at the end
    }
}

// The attribute of the blank run `want` ends with, when erasing can draw it.
std::optional<uint8_t> erasable_tail(const uint16_t* want, std::size_t columns, ColourMode colours) {
    const uint16_t last = want[columns - 1];
    const auto attribute = static_cast<uint8_t>(last >> 8);
    if ((last & 0xFF) != space || erase_colour(attribute, colours) < 0) return std::nullopt;
    return attribute;
}

// Writes the cells that differ, left to right; where the row ends in blanks and several of
// them differ, one erase to the end of the row draws them all.
void write_differences(Painter& painter, int r, std::vector<uint16_t>& have, const uint16_t* want,
                       ColourMode colours) {
    const std::size_t columns = have.size();
    std::size_t limit = columns;
    if (const auto blank = erasable_tail(want, columns, colours)) {
        std::size_t tail = columns;
        while (tail > 0 && want[tail - 1] == want[columns - 1]) --tail;
        std::size_t first = tail, differ = 0;
        for (std::size_t i = tail; i < columns; ++i) {
            if (have[i] == want[i]) continue;
            if (differ++ == 0) first = i;
        }
        if (differ >= 3) {
            limit = first;
            for (std::size_t i = 0; i < limit; ++i) {
                if (have[i] != want[i]) {
                    painter.put({r, static_cast<int>(i)}, want[i], have.data());
                    have[i] = want[i];
                }
            }
            painter.erase_to_end({r, static_cast<int>(first)}, *blank, have.data());
            std::fill(have.begin() + static_cast<std::ptrdiff_t>(first), have.end(), blank_cell(*blank));
            return;
        }
    }
    for (std::size_t i = 0; i < limit; ++i) {
        if (have[i] != want[i]) {
            painter.put({r, static_cast<int>(i)}, want[i], have.data());
            have[i] = want[i];
        }
    }
}

// Brings row `r` from `have` (what the terminal shows, updated to match) to `want`, by the
// cheaper of: writing what differs, or erasing from the first difference and writing what is
// not blank.
void paint_row(Painter& painter, int r, std::vector<uint16_t>& have, const uint16_t* want, ColourMode colours) {
    const std::size_t columns = have.size();
    std::size_t first = 0;
    while (first < columns && have[first] == want[first]) ++first;
    if (first == columns) return;
    shift_row(painter, r, have, want);

    Painter direct = painter.fork();
    std::vector<uint16_t> direct_have = have;
    write_differences(direct, r, direct_have, want, colours);

    if (const auto blank = erasable_tail(want, columns, colours)) {
        Painter erased = painter.fork();
        std::vector<uint16_t> erased_have = have;
        erased.erase_to_end({r, static_cast<int>(first)}, *blank, erased_have.data());
        std::fill(erased_have.begin() + static_cast<std::ptrdiff_t>(first), erased_have.end(), blank_cell(*blank));
        write_differences(erased, r, erased_have, want, colours);
        if (erased.out.size() < direct.out.size()) {
            direct = std::move(erased);
            direct_have = std::move(erased_have);
        }
    }
    std::string out = std::move(painter.out);
    out += direct.out;
    painter = std::move(direct);
    painter.out = std::move(out);
    have = std::move(direct_have);
}

// Writes the cells of `wanted` that differ from `model` (what the terminal shows), row by row,
// from the bottom up when `upwards`.
void paint_cells(Painter& painter, const std::vector<uint16_t>& model, const CellScreen& wanted,
                 ColourMode colours, bool upwards = false) {
    const auto columns = static_cast<std::size_t>(wanted.columns);
    const std::size_t count = cell_count(wanted);
    const uint16_t* want = wanted.cells.data();
    const uint16_t* have = model.data();
    std::vector<uint16_t> row;
    for (std::size_t n = 0; n < count; n += columns) {
        const std::size_t row_start = upwards ? count - columns - n : n;
        // Most rows are unchanged; compare them whole before looking at cells.
        if (std::equal(want + row_start, want + row_start + columns, have + row_start)) continue;
        row.assign(have + row_start, have + row_start + columns);
        paint_row(painter, static_cast<int>(row_start / columns), row, want + row_start, colours);
    }
}

std::size_t changed_rows(const std::vector<uint16_t>& model, const CellScreen& wanted) {
    const auto columns = static_cast<std::ptrdiff_t>(wanted.columns);
    std::size_t n = 0;
    for (std::ptrdiff_t r = 0; r < wanted.rows; ++r)
        n += !std::equal(wanted.cells.begin() + r * columns, wanted.cells.begin() + (r + 1) * columns,
                         model.begin() + r * columns);
    return n;
}

bool rows_equal(const CellScreen& a, int ra, const CellScreen& b, int rb) {
    const auto columns = static_cast<std::ptrdiff_t>(a.columns);
    const uint16_t* pa = a.cells.data() + ra * columns;
    return std::equal(pa, pa + columns, b.cells.data() + rb * columns);
}

struct ScrollBand {
    int top = 0, bottom = -1;  // rows of `wanted` that the scroll puts in place
    int shift = 0;             // > 0: the text moved up this many rows, < 0: down
};

int cells_differing(const CellScreen& a, int ra, const CellScreen& b, int rb) {
    const auto columns = static_cast<std::ptrdiff_t>(a.columns);
    const uint16_t* pa = a.cells.data() + ra * columns;
    const uint16_t* pb = b.cells.data() + rb * columns;
    int n = 0;
    for (std::ptrdiff_t i = 0; i < columns; ++i) n += pa[i] != pb[i];
    return n;
}

// A scroll of the text window (by a line, or by a page that keeps a few lines) is best sent as
// a scroll of a terminal region: the rows then move inside the terminal and only the new rows
// are written.
ScrollBand find_scroll(const CellScreen& shown, const CellScreen& wanted) {
    ScrollBand best;
    int best_gain = 0;
    for (int distance = 1; distance < wanted.rows; ++distance) {
        for (int shift : {distance, -distance}) {
            int run_start = -1, gain = 0;
            for (int r = 0; r <= wanted.rows; ++r) {
                const int from = r + shift;
                const bool moved = r < wanted.rows && from >= 0 && from < wanted.rows &&
                                   rows_equal(wanted, r, shown, from);
                if (moved) {
                    if (run_start < 0) {
                        run_start = r;
                        gain = 0;
                    }
                    gain += cells_differing(wanted, r, shown, r);
                    continue;
                }
                // The scroll costs a margin setting, a move and a line feed per row.
                if (run_start >= 0 && gain - distance > best_gain) {
                    best = {run_start, r - 1, shift};
                    best_gain = gain - distance;
                }
                run_start = -1;
            }
        }
    }
    // Only worth it when it saves a good deal more than its own sequences.
    return best_gain >= 48 ? best : ScrollBand{};
}

// Scrolls the terminal region that holds the band and its source rows, and brings `model`
// (what the terminal shows) along. The rows the scroll clears are marked as unlike `wanted`.
void scroll_region(std::string& out, CellScreen& model, const CellScreen& wanted, const ScrollBand& band) {
    const int n = std::abs(band.shift);
    const int region_top = band.shift > 0 ? band.top : band.top - n;
    const int region_bottom = band.shift > 0 ? band.bottom + n : band.bottom;
    out += csi;
    append_number(out, region_top + 1);
    out += ';';
    append_number(out, region_bottom + 1);
    out += 'r';
    out += csi;
    if (band.shift > 0) {
        append_number(out, region_bottom + 1);
        out += ";1H";
        out.append(static_cast<std::size_t>(n), '\n');  // index at the bottom margin scrolls the region up
    } else {
        append_number(out, region_top + 1);
        out += ";1H";
        for (int i = 0; i < n; ++i) out += "\x1BM";  // reverse index at the top margin scrolls it down
    }
    out += "\x1B[r";
    const auto columns = static_cast<std::ptrdiff_t>(model.columns);
    uint16_t* cells = model.cells.data();
    int cleared_top = 0;
    if (band.shift > 0) {
        std::copy(cells + (region_top + n) * columns, cells + (region_bottom + 1) * columns,
                  cells + region_top * columns);
        cleared_top = region_bottom - n + 1;
    } else {
        std::copy_backward(cells + region_top * columns, cells + (region_bottom + 1 - n) * columns,
                           cells + (region_bottom + 1) * columns);
        cleared_top = region_top;
    }
    for (std::ptrdiff_t i = cleared_top * columns; i < (cleared_top + n) * columns; ++i)
        cells[i] = static_cast<uint16_t>(wanted.cells[static_cast<std::size_t>(i)] ^ 1);
}

// The attribute of the commonest erasable blank: clearing the screen in it leaves least to draw.
std::optional<uint8_t> commonest_blank(const CellScreen& s, ColourMode colours) {
    std::array<std::size_t, 256> count{};
    for (std::size_t i = 0; i < cell_count(s); ++i)
        if ((s.cells[i] & 0xFF) == space) ++count[s.cells[i] >> 8];
    std::optional<uint8_t> best;
    for (std::size_t a = 0; a < count.size(); ++a) {
        if (count[a] == 0 || erase_colour(static_cast<uint8_t>(a), colours) < 0) continue;
        if (!best || count[a] > count[*best]) best = static_cast<uint8_t>(a);
    }
    return best;
}

}  // namespace

std::string present_full(const CellScreen& wanted, ColourMode colours, int* attribute) {
    Painter painter(wanted.columns, std::nullopt, colours, attribute ? *attribute : -1);
    const std::size_t count = cell_count(wanted);
    std::vector<uint16_t> model(count);
    // Clearing in the colours of the commonest blank draws those blanks; without one, clear
    // in the terminal's own colours, which match no cell.
    if (const auto blank = commonest_blank(wanted, colours)) {
        painter.use(*blank);
        std::fill(model.begin(), model.end(), blank_cell(*blank));
    } else {
        painter = Painter(wanted.columns, std::nullopt, colours, -1);
        painter.out = "\x1B[0m";
        for (std::size_t i = 0; i < count; ++i) model[i] = static_cast<uint16_t>(wanted.cells[i] ^ 1);
    }
    painter.out += "\x1B[2J";
    paint_cells(painter, model, wanted, colours);
    painter.move_to(cursor_of(wanted), nullptr);
    append_cursor_visibility(painter.out, wanted.cursor_visible);
    if (attribute) *attribute = painter.attribute();
    return std::move(painter.out);
}

std::string present(const CellScreen& shown, const CellScreen& wanted, ColourMode colours, int* attribute) {
    if (shown.columns != wanted.columns || shown.rows != wanted.rows || cell_count(shown) == 0 ||
        shown.cells.size() < cell_count(shown) || wanted.cells.size() < cell_count(wanted)) {
        return present_full(wanted, colours, attribute);
    }
    const int attribute_before = attribute ? *attribute : -1;
    std::string scroll;
    std::optional<Position> cursor = cursor_of(shown);
    std::vector<uint16_t> model(shown.cells.begin(), shown.cells.begin() + static_cast<std::ptrdiff_t>(cell_count(shown)));
    if (ScrollBand band = find_scroll(shown, wanted); band.shift != 0) {
        CellScreen scrolled = shown;
        scroll_region(scroll, scrolled, wanted, band);
        model.assign(scrolled.cells.begin(), scrolled.cells.begin() + static_cast<std::ptrdiff_t>(model.size()));
        cursor.reset();  // resetting the region homes the cursor on some terminals, not others
    }
    Painter painter(wanted.columns, cursor, colours, attribute_before);
    const bool few_rows = changed_rows(model, wanted) <= 4;
    paint_cells(painter, model, wanted, colours);
    painter.move_to(cursor_of(wanted), nullptr);
    // Typing changes the header and the cursor row, in two colours. Taking the rows in the
    // other order starts with the colour the terminal still has from last time, which saves a
    // colour change on every key.
    if (few_rows) {
        Painter upwards(wanted.columns, cursor, colours, attribute_before);
        paint_cells(upwards, model, wanted, colours, true);
        upwards.move_to(cursor_of(wanted), nullptr);
        if (upwards.out.size() < painter.out.size()) painter = std::move(upwards);
    }
    painter.out.insert(0, scroll);
    if (shown.cursor_visible != wanted.cursor_visible) append_cursor_visibility(painter.out, wanted.cursor_visible);
    // When nearly everything changed, scattered runs cost more than painting it all afresh.
    if (painter.out.size() > cell_count(wanted) / 2) {
        int full_attribute = attribute_before;
        std::string full = present_full(wanted, colours, &full_attribute);
        if (full.size() < painter.out.size()) {
            if (attribute) *attribute = full_attribute;
            return full;
        }
    }
    if (attribute) *attribute = painter.attribute();
    return std::move(painter.out);
}

}  // namespace koz::platform
