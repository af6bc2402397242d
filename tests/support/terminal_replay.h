// Replays what a program sent to a terminal onto a grid of cells, so that a test sees what the
// user would see. Two kinds: the DOS console with the shipped control table (each byte is a
// cell; positioning, erase, insert/delete line, reverse video) and an autowrapping,
// colour-erasing xterm (UTF-8, SGR colours, erase, relative moves, inserted and deleted
// characters, scroll margins, the cursor switch). Anything the kind does not understand, and
// anything whose outcome differs between real terminals, fails the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace koz::test {

// How the terminal draws a cell: its SGR state when the cell was written or erased.
struct Rendition {
    std::string fg, bg;  // "" default; else the SGR parameters ("37", "38;5;231", ...)
    bool bold = false, underline = false, reverse = false, blink = false;
    bool known = true;   // false: the cell holds something nobody knows
    friend bool operator==(const Rendition&, const Rendition&) = default;

    static Rendition unknown() {
        Rendition r;
        r.known = false;
        return r;
    }
};

// The numbers of a CSI parameter string; an empty one is a single 0.
inline std::vector<int> csi_numbers(std::string_view params) {
    std::vector<int> out{0};
    for (const char ch : params) {
        if (ch == ';')
            out.push_back(0);
        else
            out.back() = out.back() * 10 + (ch - '0');
    }
    return out;
}

// Applies the parameters of one SGR sequence. Anything else fails the test.
inline void apply_sgr(Rendition& r, const std::vector<int>& n) {
    for (std::size_t i = 0; i < n.size(); ++i) {
        const int p = n[i];
        if (p == 38 || p == 48) {
            ASSERT_LT(i + 1, n.size());
            const std::size_t len = n[i + 1] == 5 ? 2 : 4;
            ASSERT_TRUE(n[i + 1] == 5 || n[i + 1] == 2);
            ASSERT_LE(i + len, n.size() - 1);
            std::string v = std::to_string(p);
            for (std::size_t k = 1; k <= len; ++k) v += ";" + std::to_string(n[i + k]);
            (p == 38 ? r.fg : r.bg) = v;
            i += len;
        } else if (p == 0) {
            r = Rendition{};
        } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
            r.fg = std::to_string(p);
        } else if (p >= 40 && p <= 47) {
            r.bg = std::to_string(p);
        } else if (p == 1 || p == 22) {
            r.bold = p == 1;
        } else if (p == 4 || p == 24) {
            r.underline = p == 4;
        } else if (p == 7 || p == 27) {
            r.reverse = p == 7;
        } else if (p == 5 || p == 25) {
            r.blink = p == 5;
        } else {
            FAIL() << "unexpected SGR " << p;
        }
    }
}

class TerminalReplay {
public:
    enum class Kind { dos_console, xterm };

    // Every cell holds something unknown ("?"). The DOS console starts as at boot: the cursor
    // at the top left, normal video. The xterm starts in the worst state output can leave it
    // in: the cursor on the bottom-right cell with a wrap pending, colours unknown.
    TerminalReplay(Kind kind, int columns, int rows)
        : kind_(kind), columns_(columns), rows_(rows), bottom_(rows - 1),
          glyphs_(std::size_t(columns * rows), "?"), renditions_(std::size_t(columns * rows), Rendition::unknown()) {
        if (xterm()) {
            row_ = rows - 1;
            col_ = columns - 1;
            pending_wrap_ = true;
            rendition_ = Rendition::unknown();
        }
    }

    // Sets what earlier output left on the terminal.
    void preset_cell(int row, int col, std::string glyph, const Rendition& rendition) {
        glyphs_[cell(row, col)] = std::move(glyph);
        renditions_[cell(row, col)] = rendition;
    }
    void preset_cursor(int row, int col, bool visible) {
        row_ = row;
        col_ = col;
        visible_ = visible;
        pending_wrap_ = false;
    }
    void preset_rendition(const Rendition& rendition) { rendition_ = rendition; }

    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size() && !::testing::Test::HasFatalFailure()) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1B && xterm() && i + 1 < bytes.size() && bytes[i + 1] == 'M') {
                index(-1);
                i += 2;
            } else if (c == 0x1B && xterm() && i + 1 < bytes.size() && bytes[i + 1] == '7') {
                // Save the cursor with its colours; restore brings both back.
                ASSERT_FALSE(pending_wrap_) << "cursor saved at a pending wrap";
                saved_ = Saved{row_, col_, rendition_};
                i += 2;
            } else if (c == 0x1B && xterm() && i + 1 < bytes.size() && bytes[i + 1] == '8') {
                ASSERT_TRUE(saved_.has_value()) << "cursor restored without a save";
                row_ = saved_->row;
                col_ = saved_->col;
                rendition_ = saved_->rendition;
                pending_wrap_ = false;
                i += 2;
            } else if (c == 0x1B) {
                ASSERT_LT(i + (xterm() ? 2 : 1), bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                std::size_t j = i + 2;
                while (j < bytes.size() && parameter_byte(bytes[j])) ++j;
                ASSERT_LT(j, bytes.size());
                csi(std::string(bytes.substr(i + 2, j - i - 2)), bytes[j]);
                i = j + 1;
            } else if (xterm()) {
                xterm_byte(bytes.substr(i), i);
            } else {
                console_byte(c);
                ++i;
            }
        }
    }

    const std::string& glyph(int row, int col) const { return glyphs_[cell(row, col)]; }
    const Rendition& rendition(int row, int col) const { return renditions_[cell(row, col)]; }
    // The colours characters are drawn in now.
    const Rendition& rendition() const { return rendition_; }
    std::string row_text(int r) const {
        std::string s;
        for (int c = 0; c < columns_; ++c) s += glyph(r, c);
        return s;
    }
    // 'R' for a reverse-video cell, ' ' for a normal one, '?' for one nothing was written to.
    std::string row_reverse(int r) const {
        std::string s;
        for (int c = 0; c < columns_; ++c) {
            const Rendition& rendition = renditions_[cell(r, c)];
            s += !rendition.known ? '?' : rendition.reverse ? 'R' : ' ';
        }
        return s;
    }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }
    bool cursor_visible() const { return visible_; }
    bool wrap_pending() const { return pending_wrap_; }
    bool wrote_last_cell() const { return wrote_last_cell_; }
    bool scrolled() const { return scrolled_; }

private:
    bool xterm() const { return kind_ == Kind::xterm; }
    std::size_t cell(int row, int col) const { return std::size_t(row * columns_ + col); }

    bool parameter_byte(char ch) const {
        if (xterm()) return ch >= 0x30 && ch <= 0x3F;
        return ch == ';' || (ch >= '0' && ch <= '9');
    }

    // The console writes every byte as a cell except backspace and the bell.
    void console_byte(unsigned char c) {
        if (c == 0x08) {
            // From the wrap position the cursor comes back onto the last column.
            if (pending_wrap_)
                pending_wrap_ = false;
            else if (col_ > 0)
                --col_;
        } else if (c != 0x07) {
            put(std::string(1, static_cast<char>(c)));
        }
    }

    // One control byte or UTF-8 character from the front of `bytes`; `pos` moves past it.
    void xterm_byte(std::string_view bytes, std::size_t& pos) {
        const auto c = static_cast<unsigned char>(bytes[0]);
        ++pos;
        if (c == '\n') {
            index(1);
        } else if (c == '\r') {
            col_ = 0;
            pending_wrap_ = false;
        } else if (c == '\b') {
            // Backspace from a pending wrap differs between terminals.
            ASSERT_FALSE(pending_wrap_) << "backspace at a pending wrap";
            col_ = std::max(col_ - 1, 0);
        } else {
            ASSERT_FALSE(c < 0x20 || c == 0x7F) << "raw control byte " << int(c);
            const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            ASSERT_LE(len, bytes.size()) << "UTF-8 character cut short";
            put(std::string(bytes.substr(0, len)));
            pos += len - 1;
        }
    }

    // What an erased cell looks like: the background in force, nothing else.
    Rendition erased() const {
        Rendition r;
        r.bg = rendition_.bg;
        r.known = rendition_.known;
        return r;
    }

    void csi(const std::string& params, char final) {
        if (xterm() && params == "?25" && (final == 'h' || final == 'l')) {
            visible_ = final == 'h';
            return;
        }
        const std::vector<int> n = csi_numbers(params);
        const int count = std::max(n[0], 1);
        switch (final) {
            case 'H':
                if (!xterm()) {
                    ASSERT_EQ(n.size(), 2u);
                    ASSERT_TRUE(n[0] >= 1 && n[1] >= 1) << params;
                }
                ASSERT_TRUE(n[0] <= rows_ && (n.size() < 2 || n[1] <= columns_)) << "off the screen: " << params;
                row_ = std::max(n[0], 1) - 1;
                col_ = n.size() > 1 ? std::max(n[1], 1) - 1 : 0;
                pending_wrap_ = false;
                return;
            case 'J':
                if (xterm()) {
                    ASSERT_EQ(params, "2");
                }
                std::fill(glyphs_.begin(), glyphs_.end(), " ");
                std::fill(renditions_.begin(), renditions_.end(), erased());
                return;
            case 'K':
                if (xterm()) {
                    ASSERT_EQ(params, "");
                    ASSERT_FALSE(pending_wrap_) << "erase at a pending wrap";
                }
                std::fill_n(glyphs_.begin() + std::ptrdiff_t(cell(row_, col_)), columns_ - col_, " ");
                std::fill_n(renditions_.begin() + std::ptrdiff_t(cell(row_, col_)), columns_ - col_, erased());
                return;
            case 'm': apply_sgr(rendition_, n); return;
            default: break;
        }
        if (!xterm()) {
            switch (final) {
                case 'L': scroll_rows(row_, rows_ - 1, 1, " ", erased()); return;
                case 'M': scroll_rows(row_, rows_ - 1, -1, " ", erased()); return;
                default: FAIL() << "unexpected sequence " << final;
            }
        }
        switch (final) {
            case 'G':
                col_ = std::max(n[0], 1) - 1;
                pending_wrap_ = false;
                break;
            case 'A':
            case 'B':
            case 'C':
            case 'D':
                // Relative moves from a pending wrap differ between terminals.
                ASSERT_FALSE(pending_wrap_) << "relative move at a pending wrap";
                if (final == 'A') row_ = std::max(row_ - count, 0);
                if (final == 'B') row_ = std::min(row_ + count, rows_ - 1);
                if (final == 'C') col_ = std::min(col_ + count, columns_ - 1);
                if (final == 'D') col_ = std::max(col_ - count, 0);
                break;
            case '@':
            case 'P': {
                ASSERT_EQ(params, "");
                pending_wrap_ = false;
                auto g = glyphs_.begin() + std::ptrdiff_t(cell(row_, 0));
                auto a = renditions_.begin() + std::ptrdiff_t(cell(row_, 0));
                if (final == '@') {
                    std::copy_backward(g + col_, g + columns_ - 1, g + columns_);
                    std::copy_backward(a + col_, a + columns_ - 1, a + columns_);
                    g[col_] = "?";
                    a[col_] = Rendition::unknown();
                } else {
                    std::copy(g + col_ + 1, g + columns_, g + col_);
                    std::copy(a + col_ + 1, a + columns_, a + col_);
                    g[columns_ - 1] = "?";
                    a[columns_ - 1] = Rendition::unknown();
                }
                break;
            }
            case 'L':
            case 'M': {
                // Lines inserted or deleted at the cursor's row, within the margins: the cursor
                // goes to the first column, and the rows that come in are erased.
                ASSERT_TRUE(row_ >= top_ && row_ <= bottom_) << "lines moved outside the margins";
                const int lines = std::min(count, bottom_ - row_ + 1);
                for (int k = 0; k < lines; ++k) scroll_rows(row_, bottom_, final == 'L' ? 1 : -1, " ", erased());
                col_ = 0;
                pending_wrap_ = false;
                break;
            }
            case 'r':
                // Margins; like xterm, setting them homes the cursor.
                top_ = params.empty() ? 0 : std::max(n[0], 1) - 1;
                bottom_ = params.empty() || n.size() < 2 ? rows_ - 1 : std::max(n[1], 1) - 1;
                row_ = col_ = 0;
                pending_wrap_ = false;
                break;
            default: FAIL() << "unexpected CSI " << params << final;
        }
    }

    void put(const std::string& glyph) {
        if (xterm()) {
            ASSERT_TRUE(rendition_.known) << "character written with colours not set";
        }
        if (pending_wrap_) {
            pending_wrap_ = false;
            col_ = 0;
            if (++row_ == rows_) {
                scrolled_ = true;
                row_ = rows_ - 1;
            }
        }
        if (row_ == rows_ - 1 && col_ == columns_ - 1) wrote_last_cell_ = true;
        glyphs_[cell(row_, col_)] = glyph;
        renditions_[cell(row_, col_)] = rendition_;
        if (col_ == columns_ - 1)
            pending_wrap_ = true;
        else
            ++col_;
    }

    // Line feed (+1) or reverse index (-1): at the margin the region scrolls, and the row it
    // clears is erased in the background in force.
    void index(int direction) {
        ASSERT_FALSE(pending_wrap_ && direction > 0) << "line feed at a pending wrap";
        pending_wrap_ = false;
        const int margin = direction > 0 ? bottom_ : top_;
        if (row_ != margin) {
            row_ = std::clamp(row_ + direction, 0, rows_ - 1);
            return;
        }
        scroll_rows(top_, bottom_, -direction, " ", erased());
    }

    // Rows first..last move down (+1) or up (-1) by one; the row left free gets the fill.
    void scroll_rows(int first, int last, int direction, const std::string& fill, const Rendition& fill_rendition) {
        if (direction > 0) {
            for (int r = last; r > first; --r) copy_row(r - 1, r);
        } else {
            for (int r = first; r < last; ++r) copy_row(r + 1, r);
        }
        const int freed = direction > 0 ? first : last;
        std::fill_n(glyphs_.begin() + std::ptrdiff_t(cell(freed, 0)), columns_, fill);
        std::fill_n(renditions_.begin() + std::ptrdiff_t(cell(freed, 0)), columns_, fill_rendition);
    }
    void copy_row(int from, int to) {
        std::copy_n(glyphs_.begin() + std::ptrdiff_t(cell(from, 0)), columns_, glyphs_.begin() + std::ptrdiff_t(cell(to, 0)));
        std::copy_n(renditions_.begin() + std::ptrdiff_t(cell(from, 0)), columns_,
                    renditions_.begin() + std::ptrdiff_t(cell(to, 0)));
    }

    Kind kind_;
    int columns_, rows_;
    int top_ = 0, bottom_;
    std::vector<std::string> glyphs_;
    std::vector<Rendition> renditions_;
    int row_ = 0, col_ = 0;
    bool pending_wrap_ = false;
    bool visible_ = true;
    bool scrolled_ = false;
    bool wrote_last_cell_ = false;
    Rendition rendition_;
    struct Saved {
        int row, col;
        Rendition rendition;
    };
    std::optional<Saved> saved_;
};

}  // namespace koz::test
