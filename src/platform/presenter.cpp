#include "platform/presenter.h"

#include <algorithm>
#include <cstddef>
#include <optional>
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

// Tracks what the terminal's cursor and colours are while cells go out, so that each
// escape sequence is sent only when it changes something.
class Painter {
public:
    Painter(std::string& out, int columns, std::optional<Position> cursor, ColourMode colours)
        : out_(out), columns_(columns), cursor_(cursor), colours_(colours) {}

    void put(Position at, uint16_t cell) {
        move_to(at);
        const auto attribute = static_cast<uint8_t>(cell >> 8);
        if (attribute_ != int{attribute}) {
            append_attribute_sgr(out_, attribute, colours_);
            attribute_ = attribute;
        }
        out_ += cp437_to_utf8(static_cast<uint8_t>(cell));
        // After the last column the terminal holds a pending wrap; where the cursor
        // then is differs between terminals, so the next move is explicit.
        if (at.col + 1 < columns_) {
            cursor_ = Position{at.row, at.col + 1};
        } else {
            cursor_.reset();
        }
    }

    // Insert ('@') or delete ('P') one character at `at`; the cursor stays there.
    void shift(Position at, char final) {
        move_to(at);
        out_ += csi;
        out_ += final;
    }

    void move_to(Position at) {
        if (cursor_ == at) return;
        out_ += csi;
        if (cursor_ && cursor_->row == at.row) {
            append_number(out_, at.col + 1);
            out_ += 'G';
        } else {
            append_number(out_, at.row + 1);
            out_ += ';';
            append_number(out_, at.col + 1);
            out_ += 'H';
        }
        cursor_ = at;
    }

private:
    std::string& out_;
    int columns_;
    std::optional<Position> cursor_;  // empty: not known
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
        painter.shift(Position{row, static_cast<int>(first)}, '@');
        std::copy_backward(have.begin() + first, have.end() - 1, have.end());
        have[first] = static_cast<uint16_t>(want[first] ^ 1);  // the blank it opened
    } else if (std::equal(want + first, want + columns - 1, have.begin() + first + 1)) {
        painter.shift(Position{row, static_cast<int>(first)}, 'P');
        std::copy(have.begin() + first + 1, have.end(), have.begin() + first);
        have[columns - 1] = static_cast<uint16_t>(want[columns - 1] ^ 1);  // the blank at the end
    }
}

// Writes the cells of `wanted` that differ from `shown` (all of them without `shown`).
void paint_cells(Painter& painter, const CellScreen* shown, const CellScreen& wanted) {
    const auto columns = static_cast<std::size_t>(wanted.columns);
    const std::size_t count = std::min(cell_count(wanted), wanted.cells.size());
    std::vector<uint16_t> row;
    for (std::size_t row_start = 0; row_start < count; row_start += columns) {
        const std::size_t row_end = std::min(row_start + columns, count);
        const uint16_t* want = wanted.cells.data();
        if (shown == nullptr) {
            for (std::size_t i = row_start; i < row_end; ++i)
                painter.put({static_cast<int>(i / columns), static_cast<int>(i % columns)}, want[i]);
            continue;
        }
        const uint16_t* have = shown->cells.data();
        // Most rows are unchanged; compare them whole before looking at cells.
        if (std::equal(want + row_start, want + row_end, have + row_start)) continue;
        row.assign(have + row_start, have + row_end);
        if (row_end - row_start == columns)
            shift_row(painter, static_cast<int>(row_start / columns), row, want + row_start);
        for (std::size_t i = row_start; i < row_end; ++i) {
            if (row[i - row_start] == want[i]) continue;
            painter.put({static_cast<int>(i / columns), static_cast<int>(i % columns)}, want[i]);
        }
    }
}

bool rows_equal(const CellScreen& a, int ra, const CellScreen& b, int rb) {
    const auto columns = static_cast<std::ptrdiff_t>(a.columns);
    const uint16_t* pa = a.cells.data() + ra * columns;
    return std::equal(pa, pa + columns, b.cells.data() + rb * columns);
}

struct ScrollBand {
    int top = 0, bottom = -1;  // rows of `wanted` that the scroll puts in place
    int shift = 0;             // +1: the text moved up one row, -1: down one row
};

// A one-row scroll of the text window is best sent as a scroll of a terminal region: the
// rows then move inside the terminal and only the new row is written.
ScrollBand find_scroll(const CellScreen& shown, const CellScreen& wanted) {
    ScrollBand best;
    int best_gain = 0;
    for (int shift : {1, -1}) {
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
                if (!rows_equal(wanted, r, shown, r)) ++gain;
                continue;
            }
            if (run_start >= 0 && gain > best_gain) {
                best = {run_start, r - 1, shift};
                best_gain = gain;
            }
            run_start = -1;
        }
    }
    // Only worth it when several rows would otherwise be rewritten.
    return best_gain >= 3 ? best : ScrollBand{};
}

// Scrolls the terminal region that holds the band and its source row, and brings `model`
// (what the terminal shows) along. The row the scroll clears is marked as unlike `wanted`.
void scroll_region(std::string& out, CellScreen& model, const CellScreen& wanted, const ScrollBand& band) {
    const int region_top = band.shift > 0 ? band.top : band.top - 1;
    const int region_bottom = band.shift > 0 ? band.bottom + 1 : band.bottom;
    out += csi;
    append_number(out, region_top + 1);
    out += ';';
    append_number(out, region_bottom + 1);
    out += 'r';
    out += csi;
    if (band.shift > 0) {
        append_number(out, region_bottom + 1);
        out += ";1H\n";  // index at the bottom margin scrolls the region up
    } else {
        append_number(out, region_top + 1);
        out += ";1H\x1BM";  // reverse index at the top margin scrolls it down
    }
    out += "\x1B[r";
    const auto columns = static_cast<std::ptrdiff_t>(model.columns);
    uint16_t* cells = model.cells.data();
    const int cleared = band.shift > 0 ? region_bottom : region_top;
    if (band.shift > 0) {
        std::copy(cells + (region_top + 1) * columns, cells + (region_bottom + 1) * columns,
                  cells + region_top * columns);
    } else {
        std::copy_backward(cells + region_top * columns, cells + region_bottom * columns,
                           cells + (region_bottom + 1) * columns);
    }
    for (std::ptrdiff_t i = 0; i < columns; ++i)
        cells[cleared * columns + i] = static_cast<uint16_t>(wanted.cells[cleared * columns + i] ^ 1);
}

}  // namespace

std::string present_full(const CellScreen& wanted, ColourMode colours) {
    std::string out;
    out.reserve(cell_count(wanted) * 2 + 64);
    // Reset first so the clear uses the default background.
    out += "\x1B[0m\x1B[H\x1B[2J";
    Painter painter(out, wanted.columns, Position{0, 0}, colours);
    paint_cells(painter, nullptr, wanted);
    const Position cursor = cursor_of(wanted);
    out += csi;
    append_number(out, cursor.row + 1);
    out += ';';
    append_number(out, cursor.col + 1);
    out += 'H';
    append_cursor_visibility(out, wanted.cursor_visible);
    return out;
}

std::string present(const CellScreen& shown, const CellScreen& wanted, ColourMode colours) {
    if (shown.columns != wanted.columns || shown.rows != wanted.rows || cell_count(shown) == 0 ||
        shown.cells.size() < cell_count(shown)) {
        return present_full(wanted, colours);
    }
    std::string out;
    std::optional<Position> cursor = cursor_of(shown);
    const CellScreen* model = &shown;
    CellScreen scrolled;
    if (ScrollBand band = find_scroll(shown, wanted); band.shift != 0) {
        scrolled = shown;
        scroll_region(out, scrolled, wanted, band);
        model = &scrolled;
        cursor.reset();  // resetting the region homes the cursor on some terminals, not others
    }
    Painter painter(out, wanted.columns, cursor, colours);
    paint_cells(painter, model, wanted);
    painter.move_to(cursor_of(wanted));
    if (shown.cursor_visible != wanted.cursor_visible) append_cursor_visibility(out, wanted.cursor_visible);
    // When nearly everything changed, scattered runs cost more than painting it all afresh.
    if (out.size() > cell_count(wanted)) {
        std::string full = present_full(wanted, colours);
        if (full.size() < out.size()) return full;
    }
    return out;
}

}  // namespace koz::platform
