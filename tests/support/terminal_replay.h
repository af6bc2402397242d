// Replays what a program sent to a terminal onto a grid of cells, so that a test sees what the
// user would see. Two kinds: the DOS console with the shipped control table (each byte is a
// cell; positioning, erase, insert/delete line, reverse video) and an autowrapping xterm
// (UTF-8, colours, scroll margins, the cursor switch). Anything the kind does not understand
// fails the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace koz::test {

class TerminalReplay {
public:
    enum class Kind { dos_console, xterm };
    // xterm cell attributes besides PC attributes: never written, or written after a plain reset.
    static constexpr int unknown_colours = -1;
    static constexpr int default_colours = -2;
    // DOS console cell attributes.
    static constexpr int reverse_cell = 'R', normal_cell = ' ', unwritten_cell = '?';

    // A terminal of this size with every cell holding fill_glyph and fill_attribute, the cursor
    // at the top left.
    TerminalReplay(Kind kind, int columns, int rows, const std::string& fill_glyph, int fill_attribute)
        : kind_(kind), columns_(columns), rows_(rows), bottom_(rows - 1),
          glyphs_(std::size_t(columns * rows), fill_glyph), attributes_(std::size_t(columns * rows), fill_attribute),
          attribute_(kind == Kind::dos_console ? normal_cell : unknown_colours) {}

    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1B && xterm() && i + 1 < bytes.size() && bytes[i + 1] == 'M') {
                index(-1);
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
                if (c == '\n') {
                    index(1);
                    ++i;
                    continue;
                }
                ASSERT_FALSE(c < 0x20 || c == 0x7F) << "raw control byte " << int(c);
                const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                put(std::string(bytes.substr(i, len)));
                i += len;
            } else {
                if (c == 0x08) {
                    // From the wrap position the cursor comes back onto the last column.
                    if (pending_wrap_)
                        pending_wrap_ = false;
                    else if (col_ > 0)
                        --col_;
                } else if (c != 0x07) {
                    put(std::string(1, static_cast<char>(c)));
                }
                ++i;
            }
        }
    }

    const std::string& glyph(int row, int col) const { return glyphs_[cell(row, col)]; }
    int attribute(int row, int col) const { return attributes_[cell(row, col)]; }
    std::string row_text(int r) const {
        std::string s;
        for (int c = 0; c < columns_; ++c) s += glyph(r, c);
        return s;
    }
    bool wrote_last_cell() const { return wrote_last_cell_; }
    bool scrolled() const { return scrolled_; }

protected:
    bool xterm() const { return kind_ == Kind::xterm; }
    std::size_t cell(int row, int col) const { return std::size_t(row * columns_ + col); }

    bool parameter_byte(char ch) const {
        if (xterm()) return ch >= 0x30 && ch <= 0x3F;
        return ch == ';' || (ch >= '0' && ch <= '9');
    }

    static std::vector<int> numbers(const std::string& params) {
        std::vector<int> out{0};
        for (const char ch : params) {
            if (ch == ';')
                out.push_back(0);
            else
                out.back() = out.back() * 10 + (ch - '0');
        }
        return out;
    }
    static int pc_colour(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

    void csi(const std::string& params, char final) {
        if (xterm() && params == "?25" && (final == 'h' || final == 'l')) {
            visible_ = final == 'h';
            return;
        }
        const std::vector<int> n = numbers(params);
        const bool dos = !xterm();
        switch (final) {
            case 'H':
                if (dos) {
                    ASSERT_EQ(n.size(), 2u);
                    ASSERT_TRUE(n[0] >= 1 && n[0] <= rows_ && n[1] >= 1 && n[1] <= columns_) << params;
                }
                row_ = std::max(n[0], 1) - 1;
                col_ = n.size() > 1 ? std::max(n[1], 1) - 1 : 0;
                pending_wrap_ = false;
                return;
            case 'J':
                if (xterm()) {
                    ASSERT_EQ(params, "2");
                }
                std::fill(glyphs_.begin(), glyphs_.end(), " ");
                std::fill(attributes_.begin(), attributes_.end(), dos ? normal_cell : default_colours);
                return;
            case 'm':
                if (dos)
                    attribute_ = n[0] == 7 ? reverse_cell : normal_cell;
                else
                    sgr(n);
                return;
            default: break;
        }
        if (dos) {
            switch (final) {
                case 'K':
                    std::fill_n(glyphs_.begin() + std::ptrdiff_t(cell(row_, col_)), columns_ - col_, " ");
                    std::fill_n(attributes_.begin() + std::ptrdiff_t(cell(row_, col_)), columns_ - col_, normal_cell);
                    return;
                case 'L': scroll_rows(row_, rows_ - 1, 1, " ", normal_cell); return;
                case 'M': scroll_rows(row_, rows_ - 1, -1, " ", normal_cell); return;
                default: FAIL() << "unexpected sequence " << final;
            }
        }
        switch (final) {
            case 'G':
                col_ = std::max(n[0], 1) - 1;
                pending_wrap_ = false;
                break;
            case '@':
            case 'P': {
                ASSERT_EQ(params, "");
                pending_wrap_ = false;
                auto g = glyphs_.begin() + std::ptrdiff_t(cell(row_, 0));
                auto a = attributes_.begin() + std::ptrdiff_t(cell(row_, 0));
                if (final == '@') {
                    std::copy_backward(g + col_, g + columns_ - 1, g + columns_);
                    std::copy_backward(a + col_, a + columns_ - 1, a + columns_);
                    g[col_] = "?";
                    a[col_] = unknown_colours;
                } else {
                    std::copy(g + col_ + 1, g + columns_, g + col_);
                    std::copy(a + col_ + 1, a + columns_, a + col_);
                    g[columns_ - 1] = "?";
                    a[columns_ - 1] = unknown_colours;
                }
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

    void sgr(const std::vector<int>& n) {
        ASSERT_EQ(n[0], 0) << "SGR must start from a reset";
        int fg = -1, bg = -1, blink = 0;
        for (std::size_t i = 1; i < n.size(); ++i) {
            if (n[i] >= 30 && n[i] <= 37) fg = pc_colour(n[i] - 30);
            else if (n[i] >= 90 && n[i] <= 97) fg = pc_colour(n[i] - 90) | 8;
            else if (n[i] >= 40 && n[i] <= 47) bg = pc_colour(n[i] - 40);
            else if (n[i] == 5) blink = 0x80;
            else FAIL() << "unexpected SGR " << n[i];
        }
        attribute_ = fg < 0 || bg < 0 ? default_colours : fg | bg << 4 | blink;
    }

    void put(const std::string& glyph) {
        if (xterm()) {
            ASSERT_GE(attribute_, 0) << "character written with colours not set";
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
        attributes_[cell(row_, col_)] = attribute_;
        if (col_ == columns_ - 1)
            pending_wrap_ = true;
        else
            ++col_;
    }

    // Line feed (+1) or reverse index (-1): at the margin the region scrolls, and the
    // row it clears holds nothing known.
    void index(int direction) {
        pending_wrap_ = false;
        const int margin = direction > 0 ? bottom_ : top_;
        if (row_ != margin) {
            row_ = std::clamp(row_ + direction, 0, rows_ - 1);
            return;
        }
        scroll_rows(top_, bottom_, -direction, "?", unknown_colours);
    }

    // Rows first..last move down (+1) or up (-1) by one; the row left free gets the fill.
    void scroll_rows(int first, int last, int direction, const std::string& fill, int fill_attribute) {
        if (direction > 0) {
            for (int r = last; r > first; --r) copy_row(r - 1, r);
        } else {
            for (int r = first; r < last; ++r) copy_row(r + 1, r);
        }
        const int freed = direction > 0 ? first : last;
        std::fill_n(glyphs_.begin() + std::ptrdiff_t(cell(freed, 0)), columns_, fill);
        std::fill_n(attributes_.begin() + std::ptrdiff_t(cell(freed, 0)), columns_, fill_attribute);
    }
    void copy_row(int from, int to) {
        std::copy_n(glyphs_.begin() + std::ptrdiff_t(cell(from, 0)), columns_, glyphs_.begin() + std::ptrdiff_t(cell(to, 0)));
        std::copy_n(attributes_.begin() + std::ptrdiff_t(cell(from, 0)), columns_,
                    attributes_.begin() + std::ptrdiff_t(cell(to, 0)));
    }

    Kind kind_;
    int columns_, rows_;
    int top_ = 0, bottom_;
    std::vector<std::string> glyphs_;
    std::vector<int> attributes_;
    int row_ = 0, col_ = 0;
    bool pending_wrap_ = false;
    bool visible_ = true;
    bool scrolled_ = false;
    bool wrote_last_cell_ = false;
    int attribute_;
};

}  // namespace koz::test
