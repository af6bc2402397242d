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
        Painter p(columns_, cursor_, colours_, attribute_);
        p.pending_wrap_ = pending_wrap_;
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

    // Saves the cursor, with its colours, so that one restore brings both back (DECSC/DECRC).
    void save_cursor() { out += "\x1B" "7"; }
    void restore_cursor(Position saved, int attribute) {
        out += "\x1B" "8";
        cursor_ = saved;
        attribute_ = attribute;
        pending_wrap_ = false;
    }

    // Each way there is measured first and only the shortest is written: this runs for every
    // run of changed cells.
    void move_to(Position at, const uint16_t* row) {
        if (cursor_ == at && !pending_wrap_) return;
        enum class Way { absolute, column, relative, vertical_column, from_start } way = Way::absolute;
        std::size_t best = absolute_length(at);
        const auto consider = [&](Way w, std::size_t length) {
            if (length < best) {
                best = length;
                way = w;
            }
        };
        if (cursor_) {
            const Position from = *cursor_;
            if (from.row == at.row) consider(Way::column, column_length(at.col));
            const std::size_t down_or_up = vertical_length(from.row, at.row);
            if (!pending_wrap_) {
                consider(Way::relative, down_or_up + horizontal_length(from.col, at.col, row));
                if (from.row != at.row) consider(Way::vertical_column, down_or_up + column_length(at.col));
            }
            consider(Way::from_start, 1 + down_or_up + horizontal_length(0, at.col, row));
            switch (way) {
                case Way::absolute: break;
                case Way::column: append_column(out, at.col); break;
                case Way::relative:
                    append_vertical(out, from.row, at.row);
                    append_horizontal(from.col, at.col, row);
                    break;
                case Way::vertical_column:
                    append_vertical(out, from.row, at.row);
                    append_column(out, at.col);
                    break;
                case Way::from_start:
                    out += '\r';
                    append_vertical(out, from.row, at.row);
                    append_horizontal(0, at.col, row);
                    break;
            }
        }
        if (way == Way::absolute) append_absolute(out, at);
        cursor_ = at;
        pending_wrap_ = false;
    }

    std::string out;

    static void append_absolute(std::string& s, Position at) {
        s += csi;
        if (at.row != 0 || at.col != 0) append_number(s, at.row + 1);
        if (at.col != 0) {
            s += ';';
            append_number(s, at.col + 1);
        }
        s += 'H';
    }

private:
    static std::size_t digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 10; }

    static std::size_t absolute_length(Position at) {
        std::size_t n = csi.size() + 1;
        if (at.row != 0 || at.col != 0) n += digits(at.row + 1);
        if (at.col != 0) n += 1 + digits(at.col + 1);
        return n;
    }

    static std::size_t column_length(int col) { return csi.size() + 1 + (col != 0 ? digits(col + 1) : 0); }
    static void append_column(std::string& s, int col) {
        s += csi;
        if (col != 0) append_number(s, col + 1);
        s += 'G';
    }

    static std::size_t relative_length(int n) { return csi.size() + 1 + (n != 1 ? digits(n) : 0); }
    static void append_relative(std::string& s, int n, char final) {
        s += csi;
        if (n != 1) append_number(s, n);
        s += final;
    }

    // Down by line feeds (output processing is off, so the column stays), up by reverse
    // index; neither can reach a margin, so neither scrolls.
    static std::size_t vertical_length(int from, int to) {
        if (to > from) return to - from <= 3 ? static_cast<std::size_t>(to - from) : relative_length(to - from);
        if (to < from) return from - to == 1 ? 2 : relative_length(from - to);
        return 0;
    }
    static void append_vertical(std::string& s, int from, int to) {
        if (to > from) {
            const int n = to - from;
            if (n <= 3)
                s.append(static_cast<std::size_t>(n), '\n');
            else
                append_relative(s, n, 'B');
        } else if (to < from) {
            const int n = from - to;
            if (n == 1)
                s += "\x1BM";
            else
                append_relative(s, n, 'A');
        }
    }

    // Along a row. Moving right over a few cells may be cheapest by writing them again, when
    // the terminal already shows them in the colours in force: the length of that, or 0 when
    // it cannot be done or is no shorter.
    std::size_t again_length(int from, int to, const uint16_t* row) const {
        const std::size_t relative = relative_length(to - from);
        if (row == nullptr || attribute_ < 0 || static_cast<std::size_t>(to - from) >= relative) return 0;
        std::size_t n = 0;
        for (int c = from; c < to; ++c) {
            if ((row[c] >> 8) != attribute_) return 0;
            n += cp437_to_utf8(static_cast<uint8_t>(row[c])).size();
        }
        return n < relative ? n : 0;
    }
    std::size_t horizontal_length(int from, int to, const uint16_t* row) const {
        if (to == from) return 0;
        if (to < from) return from - to <= 3 ? static_cast<std::size_t>(from - to) : relative_length(from - to);
        const std::size_t again = again_length(from, to, row);
        return again != 0 ? again : relative_length(to - from);
    }
    void append_horizontal(int from, int to, const uint16_t* row) {
        if (to == from) return;
        if (to < from) {
            const int n = from - to;
            if (n <= 3)
                out.append(static_cast<std::size_t>(n), '\b');
            else
                append_relative(out, n, 'D');
            return;
        }
        if (again_length(from, to, row) == 0) {
            append_relative(out, to - from, 'C');
            return;
        }
        for (int c = from; c < to; ++c) out += cp437_to_utf8(static_cast<uint8_t>(row[c]));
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

    const auto blank = erasable_tail(want, columns, colours);
    // A row already blank from the first change on (as a scroll leaves it) gains nothing by erasing.
    const bool blank_already =
        blank && std::all_of(have.begin() + static_cast<std::ptrdiff_t>(first), have.end(),
                             [&](uint16_t cell) { return cell == blank_cell(*blank); });
    if (blank && !blank_already) {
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
// from the bottom up when `upwards`. Gives up (false) once the output is longer than `limit`:
// another way of drawing is already shorter.
bool paint_cells(Painter& painter, const std::vector<uint16_t>& model, const CellScreen& wanted,
                 ColourMode colours, bool upwards = false, std::size_t limit = std::string::npos) {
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
        if (painter.out.size() > limit) return false;
    }
    return true;
}

// About the bytes drawing `wanted` over `model` takes (without the colours): a move to each
// changed row, its changed cells, a skip over each unchanged stretch, one erase for a blank
// tail. Cheap enough to rank the ways of drawing before painting any of them.
std::size_t estimate_bytes(const std::vector<uint16_t>& model, const CellScreen& wanted, ColourMode colours) {
    const auto columns = static_cast<std::size_t>(wanted.columns);
    std::size_t n = 0;
    for (std::size_t start = 0; start < model.size(); start += columns) {
        const uint16_t* want = wanted.cells.data() + start;
        const uint16_t* have = model.data() + start;
        if (std::equal(want, want + columns, have)) continue;
        std::size_t tail = columns;  // the row's blank tail, if an erase can draw it
        if (erasable_tail(want, columns, colours))
            while (tail > 0 && want[tail - 1] == want[columns - 1]) --tail;
        n += 3;
        std::size_t same = 0;
        for (std::size_t c = 0; c < columns; ++c) {
            if (want[c] == have[c]) {
                ++same;
                continue;
            }
            if (c >= tail) {
                n += 3;
                break;
            }
            n += std::min<std::size_t>(same, 4) + 1;
            same = 0;
        }
    }
    return n;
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

uint64_t row_digest(const CellScreen& s, int r) {
    const auto columns = static_cast<std::ptrdiff_t>(s.columns);
    const uint16_t* p = s.cells.data() + r * columns;
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (std::ptrdiff_t i = 0; i < columns; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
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

// A scroll of the text window (by a line, or by a page that keeps a few lines) may be best
// sent as a scroll inside the terminal: the rows then move there and only the new rows are
// written. The bands whose rows would otherwise cost most to write again, best first; only
// drawing tells which is cheapest, as rows that merely look alike (blank lines, lone braces)
// also line up.
std::vector<ScrollBand> find_scrolls(const CellScreen& shown, const CellScreen& wanted) {
    constexpr std::size_t kept = 3;
    const auto rows = static_cast<std::size_t>(wanted.rows);
    // Rows compared by a digest first: most pairs differ, and a digest tells at once.
    std::vector<uint64_t> wanted_digest(rows), shown_digest(rows);
    std::vector<int> differing(rows);  // cells of each row that differ where it stands
    for (std::size_t r = 0; r < rows; ++r) {
        wanted_digest[r] = row_digest(wanted, static_cast<int>(r));
        shown_digest[r] = row_digest(shown, static_cast<int>(r));
        differing[r] = wanted_digest[r] == shown_digest[r] && rows_equal(wanted, static_cast<int>(r), shown, static_cast<int>(r))
                           ? 0
                           : cells_differing(wanted, static_cast<int>(r), shown, static_cast<int>(r));
    }
    std::vector<std::pair<int, ScrollBand>> found;  // (gain, band)
    for (int distance = 1; distance < wanted.rows; ++distance) {
        for (int shift : {distance, -distance}) {
            int run_start = -1, gain = 0;
            for (int r = 0; r <= wanted.rows; ++r) {
                const int from = r + shift;
                const bool moved = r < wanted.rows && from >= 0 && from < wanted.rows &&
                                   wanted_digest[static_cast<std::size_t>(r)] == shown_digest[static_cast<std::size_t>(from)] &&
                                   rows_equal(wanted, r, shown, from);
                if (moved) {
                    if (run_start < 0) {
                        run_start = r;
                        gain = 0;
                    }
                    gain += differing[static_cast<std::size_t>(r)];
                    continue;
                }
                // Deleting or inserting lines costs a move and the count; elsewhere the scroll
                // costs a margin setting, a move and a line feed per row.
                const int cost = r == wanted.rows ? 9 : 17 + distance;
                if (run_start >= 0 && gain > cost) found.push_back({gain - cost, ScrollBand{run_start, r - 1, shift}});
                run_start = -1;
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<ScrollBand> bands;
    for (std::size_t i = 0; i < found.size() && i < kept; ++i) bands.push_back(found[i].second);
    return bands;
}

// The attribute of the commonest erasable blank among `cells`.
std::optional<uint8_t> commonest_blank(const uint16_t* cells, std::size_t count, ColourMode colours) {
    std::array<std::size_t, 256> seen{};
    for (std::size_t i = 0; i < count; ++i)
        if ((cells[i] & 0xFF) == space) ++seen[cells[i] >> 8];
    std::optional<uint8_t> best;
    for (std::size_t a = 0; a < seen.size(); ++a) {
        if (seen[a] == 0 || erase_colour(static_cast<uint8_t>(a), colours) < 0) continue;
        if (!best || seen[a] > seen[*best]) best = static_cast<uint8_t>(a);
    }
    return best;
}

// Scrolls the rows that hold the band and its source rows, and brings `model` (what the
// terminal shows) along. The rows the scroll clears come in blank in the colours in force:
// these are first set to those of the commonest blank of the new rows, which then need no
// drawing. A band that reaches the bottom row scrolls by deleting or inserting lines; any
// other by a scrolling region.
void scroll_rows(Painter& painter, std::vector<uint16_t>& model, const CellScreen& wanted, const ScrollBand& band,
                 ColourMode colours) {
    const int n = std::abs(band.shift);
    const int region_top = band.shift > 0 ? band.top : band.top - n;
    const int region_bottom = band.shift > 0 ? band.bottom + n : band.bottom;
    const int cleared_top = band.shift > 0 ? region_bottom - n + 1 : region_top;
    const auto columns = static_cast<std::ptrdiff_t>(wanted.columns);
    const uint16_t* cleared_wanted = wanted.cells.data() + cleared_top * columns;
    const std::optional<uint8_t> blank = commonest_blank(cleared_wanted, static_cast<std::size_t>(n * columns), colours);
    if (blank) painter.use(*blank);

    std::string& out = painter.out;
    if (region_bottom == wanted.rows - 1) {
        painter.move_to({region_top, 0}, nullptr);
        out += csi;
        if (n != 1) append_number(out, n);
        out += band.shift > 0 ? 'M' : 'L';
    } else {
        out += csi;
        append_number(out, region_top + 1);
        out += ';';
        append_number(out, region_bottom + 1);
        out += 'r';
        if (band.shift > 0) {
            Painter::append_absolute(out, {region_bottom, 0});
            out.append(static_cast<std::size_t>(n), '\n');  // index at the bottom margin scrolls the region up
        } else {
            Painter::append_absolute(out, {region_top, 0});
            for (int i = 0; i < n; ++i) out += "\x1BM";  // reverse index at the top margin scrolls it down
        }
        out += "\x1B[r";
        painter.forget_cursor();  // resetting the region homes the cursor on some terminals, not others
    }

    uint16_t* cells = model.data();
    if (band.shift > 0) {
        std::copy(cells + (region_top + n) * columns, cells + (region_bottom + 1) * columns,
                  cells + region_top * columns);
    } else {
        std::copy_backward(cells + region_top * columns, cells + (region_bottom + 1 - n) * columns,
                           cells + (region_bottom + 1) * columns);
    }
    for (std::ptrdiff_t i = cleared_top * columns; i < (cleared_top + n) * columns; ++i)
        cells[i] = blank ? blank_cell(*blank) : static_cast<uint16_t>(wanted.cells[static_cast<std::size_t>(i)] ^ 1);
}

}  // namespace

std::string present_full(const CellScreen& wanted, ColourMode colours, int* attribute) {
    Painter painter(wanted.columns, std::nullopt, colours, attribute ? *attribute : -1);
    const std::size_t count = cell_count(wanted);
    std::vector<uint16_t> model(count);
    // Clearing in the colours of the commonest blank draws those blanks; without one, clear
    // in the terminal's own colours, which match no cell.
    if (const auto blank = commonest_blank(wanted.cells.data(), count, colours)) {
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
    const Position cursor_before = cursor_of(shown);
    const std::vector<uint16_t> shown_cells(shown.cells.begin(),
                                            shown.cells.begin() + static_cast<std::ptrdiff_t>(cell_count(shown)));
    const std::vector<ScrollBand> bands = find_scrolls(shown, wanted);

    // The ways tried, the shortest taken: without a scroll or with one of those found. Typing changes
    // the header and the cursor row, in two colours: taking the rows in the other order may
    // start with the colour the terminal still has from last time; and when the cursor ends
    // where it started, saving it (with its colours) before a visit to another row and
    // restoring it after costs four bytes for the way back.
    struct Way {
        Painter start;
        std::vector<uint16_t> model;
        bool scroll;
        std::size_t estimate;
    };
    std::vector<Way> ways;
    for (std::size_t i = 0; i <= bands.size(); ++i) {
        Way w{Painter(wanted.columns, cursor_before, colours, attribute_before), shown_cells, i < bands.size(), 0};
        if (w.scroll) scroll_rows(w.start, w.model, wanted, bands[i], colours);
        w.estimate = w.start.out.size() + estimate_bytes(w.model, wanted, colours);
        ways.push_back(std::move(w));
    }
    // Painted in the order of their estimates, each only while it may still beat the best so far.
    std::stable_sort(ways.begin(), ways.end(), [](const Way& a, const Way& b) { return a.estimate < b.estimate; });
    std::optional<Painter> best;
    for (const Way& way : ways) {
        if (best && way.estimate >= best->out.size()) break;
        const bool few_rows = changed_rows(way.model, wanted) <= 4;
        const bool can_save = !way.scroll && few_rows && attribute_before >= 0 && cursor_of(wanted) == cursor_before;
        for (const bool upwards : {false, true}) {
            for (const bool save : {false, true}) {
                if ((upwards && !few_rows) || (save && !can_save)) continue;
                Painter p = way.start;
                if (save) p.save_cursor();
                if (!paint_cells(p, way.model, wanted, colours, upwards, best ? best->out.size() : std::string::npos))
                    continue;
                if (save) p.restore_cursor(cursor_before, attribute_before);
                p.move_to(cursor_of(wanted), nullptr);
                if (!best || p.out.size() < best->out.size()) best = std::move(p);
            }
        }
    }
    Painter& painter = *best;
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
