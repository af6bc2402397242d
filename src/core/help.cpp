// The help menus, the memory information screen and the sign-on screen. Each prints over the
// text window from its first row, waits for a key and has the window drawn again.
#include "core/help.h"

#include <array>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "buffer/text_buffer.h"
#include "platform/chars.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "platform/host_platform.h"
#include "screen/markup_text.h"
#include "screen/number_text.h"
#include "screen/screen.h"
#include "screen/split_screen.h"

namespace koz {

namespace {

// ^J: the main menu.
constexpr auto main_menu = markup_text<
    "  CURSOR MOVEMENT|     SCROLLING      |       DELETING       |     INSERTING\n"
    "{^E=[▲]}  {^D=[►]}   |{^W=[-]}    line back |{^G}          char right|{^V=[Ins]}    on/off\n"
    "{^X=[▼]}  {^S=[◄]}   |{^Z=[+]} line forward |{[Del]} or {BS} \"    left |{^N}    insert a CR\n"
    "{^F}      next word|{^R=[PgUp]} page back |{^T}          word right|{^P_}  printer code\n"
    "{^A}    previous wd|{^C=[PgDn]}  page fwd |{^Y}         entire line|==================\n"
    "{^L}    repeat find|{[^PgUp,Dn]}  2 files |{^U}       UNdelete char|  For submenus,\n"
    "-----------------|--------------------|----------------------|  press {A}=Alt;\n"
    "{^B} reform pargrph|   {^^} case toggle   |   {^PZ} place marker   |  {Esc};{K};{O};{P};{Q}\n">();

// A: the Alt commands.
constexpr auto alt_menu = markup_text<
    "       DUAL FILES        |         MSDOS           |         IBM PC\n"
    "{Alt-F}   edit 2nd File    |{Alt-R}   Run DOS cmd      |{Alt-G}   enter Graphics\n"
    "{Alt-C}   Copy 2nd block   |{Alt-S}   Split up file    |{Alt-E}   EGA 43/50 lines\n"
    "{Alt-W}   split Window     |{Alt-T}   Time stamp       |{Alt-A}   ATI 132 columns\n"
    "{Alt-M}   Match up files   |{Alt-D}   Date stamp       |       MISCELLANY\n"
    "{Alt-X,Q} eXit, Quit both  |                         |{Alt-O}   Overview line\n"
    "                         |                         |{Alt-I}   KOZ Information\n">();

// K: the ^K commands.
constexpr auto k_menu = markup_text<
    "         BLOCKS          |         FILES           |        CONTROL\n"
    "{^KB,K}  Begin, end        |{^KF}  File directory      |{^KN}  reName work\n"
    "{^KU}    Unmark blk        |{^KR}  Read in file        |{^KL}  Load new file\n"
    "{^KC}    Copy block        |{^KE}  Erase file          |{^KS}  Save\n"
    "{^KV}    moVe block        |-------------------------|{^KX}  save/eXit\n"
    "{^KY}    delete blk        |{^KI}  memory Info         |{^KD}  save/load new\n"
    "{^KW}    Write block       |{^KP}  Print               |{^KQ}  Quit\n">();

// Esc: the Esc commands and macros.
constexpr auto esc_menu = markup_text<
    "      SCREEN SHIFT       |         MACROS          |     MACRO PROGRAMS\n"
    "{Esc}  + any arrow key     |{Esc-M}      Macro defn    |{Esc-0..9}  labels\n"
    "-------------------------|{Esc-#}      store key     |{Esc-!}     jumps\n"
    "Esc- is also a synonym   |{Esc-0..9}   use key       |{Esc-=,~}   tests, loops\n"
    "for the ^K- prefix.      |{[F1..F40]}  func keys     |{Esc-+}     chain to key\n"
    "                         |                         |{Esc-;}     pause\n">();

// O: the ^O commands.
constexpr auto o_menu = markup_text<
    "         SCREEN          |      MARGINS/TABS       |         FORMAT\n"
    "{^OE}  make top line       |{^OL,R}  margins L,R       |{^OA}  Auto indent\n"
    "{^OW}  Window (save text)  |{^OX}    margin rel        |{^OS}  double Spacing\n"
    "{^OZ}  Zap (blank screen)  |{^OI,N}  tab set,clear     |{^OC}  Center line\n"
    "{^OQ}  Quiet (no header)   |{^OV}    Variable tabs     |{^OF}  Flush line rt\n"
    "{^OT}  ruler line          |{^OH}    Hyphenation       |{^OP}  Page length\n"
    "{^OD}  hard CR Display     |                         |\n">();

// P: the ^P codes and the print options.
constexpr auto p_menu = markup_text<
    "     CODE INSERTION      |               PRINT (^KP) OPTIONS\n"
    "{^PI}  hard tab            |{@nn}    start at page nn    |{\"...\"}  header text\n"
    "{^PH}  overstrike          |{=nn}    renumber 1st page   |{^}      filter codes\n"
    "{^PL}  new page            |{#nn}    print nn pages      |{B}      print block\n"
    "{^PZ}  place mark          |{*nn}    print nn times      |{P}      page pause\n"
    "{^P_}  printer codes       |{T,Lnn}  top, left margins   |{D}      double space\n">();

// Q: the ^Q commands.
constexpr auto q_menu = markup_text<
    "                QUICK MOVEMENT                   |        DELETING\n"
    "{^QD=[^►]}  line end       |{^QR=[^Home]}  file top    |{^QY}      to end of line\n"
    "{^QS=[^◄]}  line start     |{^QC=[^End]}   file end    |{^Q[Del]}  to beginning of ln\n"
    "{^QE=[Home]}  screen top   |{^QB}  to Block start      |{^QT_}     to character _\n"
    "{^QX=[End]}   screen bot   |{^QP}  to next Place mk    |{^QU}      UNdelete line\n"
    "{^QI}  to page/line        |                         |\n"
    "                             SEARCH AND REPLACE\n"
    "  {^QF}  Find    {^QA}  replAce    {/B,I/}  Backward, Ignore case    {\"_\"}  wildcard\n">();

// These are the column titles for show_memory_info, whose data row places each value with fixed
// runs of spaces so that it falls under them.
constexpr auto memory_titles =
    markup_text<"  Change?     Words     File Size       Memory Used / Free           Buffer\n">();

// Release date, shown beside the version.
constexpr std::string_view release_date = "13 December 2026";

// The braces mark text the same way as in the menus above, and show_sign_on turns the string into
// markup with markup_from_text before printing it.
std::string sign_on_text() {
    return std::string("                      KOZ  -  full-screen text editor\n"
                       "                            {version ") +
           platform::koz_version + "   " + std::string(release_date) +
           "}\n"
           "\n"
           "   Documents (mode W), text (A) and          ^J or ^KH shows the help menus,\n"
           "   programs (N) of up to 64K each;           ^KI the size and the word count.\n"
           "   two files at once with Alt-F.             Alt-R runs a shell command.\n"
           "   Colours, keys and defaults are            Alt-G types the PC graphics.\n"
           "   set with KINSTALL.                        ^KX saves and leaves, ^KQ quits.\n"
           "                             {[Press ESC to continue]}\n";
}

// The rows a markup string fills.
int markup_rows(const uint8_t* m) {
    int n = 0;
    for (; *m != markup::end; ++m) {
        // A spaces or mark byte is followed by a count or a mark byte. That byte is stepped over
        // so that a value equal to line_end is not counted as a row.
        if (*m == markup::spaces || *m == markup::mark)
            ++m;  // the count or the mark byte that follows
        else if (*m == markup::line_end)
            ++n;
    }
    return n;
}

// Printing starts at column 0 of the first text row, so a submenu printed after the main menu
// covers it from the top.
void print_menu(Editor& e, const uint8_t* menu) {
    position(e, first_text_row(e), 0);
    print_header_text(e, menu);
    draw_rule_if_mono(e);
}

// "A", "a" and ^A are the same key here.
uint8_t menu_key(uint8_t k) { return control_key(k); }

// Keys arrive here after menu_key, so Q, q and ^Q all give 0x11 and the ^Q menu. Any key without a
// case gives null, and show_help keeps waiting.
const uint8_t* submenu(uint8_t k) {
    switch (k) {
    case 0x01: return alt_menu.data();
    case 0x0B: return k_menu.data();
    case 0x1B: return esc_menu.data();
    case 0x0F: return o_menu.data();
    case 0x10: return p_menu.data();
    case 0x11: return q_menu.data();
    default: return nullptr;
    }
}

// There are no lower-case letters here because plain() upper-cases each character before testing
// it.
constexpr bool is_alnum(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Counts a word each time a CR, space or tab follows a letter or digit, and p holds the last
// character that matters. Other punctuation leaves p alone, so in "end. Next" the space after the
// full stop still sees D and counts "end". Starting at CR means leading separators count nothing.
struct WordCounter {
    uint32_t n = 0;
    uint8_t p = text_code::cr;

    void plain(uint8_t c) {
        c = ascii_upper(c);
        if (c == text_code::cr || c == ' ' || c == text_code::tab) {
            if (is_alnum(p)) ++n;
            p = c;
        } else if (c == '-') {
            // A hyphen after a letter or digit stays in p, so "well-" at a line end is not counted
            // at its CR, and "well-known" split over two lines counts once. After a space or tab,
            // p stays a separator, so a lone dash is no word.
            if (p != ' ' && p != text_code::tab) p = '-';
        } else if (is_alnum(c)) {
            p = c;
        }
    }

    void byte(uint8_t b) {
        // These bytes neither count nor separate: p is untouched, so a graphics byte between two
        // letters joins them into one word.
        if (b >= 0x80 && b <= 0x9F) return;  // graphics characters
        if (is_packed_pair(b)) {
            // Its character and its space, exactly as if typed apart: a packed ", " is no word.
            plain(static_cast<uint8_t>(b & 0x7F));
            plain(' ');
            return;
        }
        plain(b);
    }
};

// Five cells: a number left-aligned, or "-----".
std::string five(std::optional<uint32_t> value) {
    if (!value || *value > 0xFFFF) return "-----";
    std::array<char, 8> digits{};
    size_t n = format_number(static_cast<uint16_t>(*value), 5, digits.data());
    return std::string(digits.data(), n);
}

}  // namespace

// Walks the text before the gap, then after it up to text_end + 1, so that the sentinel CR ends a
// word that closes the file.
uint32_t count_words(const FileState& f) {
    WordCounter w;
    for (TextPos p = f.text_start; p <= f.before_end && p >= f.text_start; ++p) w.byte(f.text[p]);
    for (TextPos p = f.after_start; p <= f.text_end + 1; ++p) w.byte(f.text[p]);  // with the sentinel CR
    return w.n;
}

// Counts the bytes the text takes when written, then shows them in kilobytes with one decimal. The
// tenth rounds up, so any non-zero remainder shows at least .1, and a remainder of 927 or more
// becomes the next whole K. For example, 1500 bytes give k 1, r 476 and (476 + 102) / 103 = 5, so
// " 1.5k"; 1000 bytes give " 1.0k".
std::string file_size_field(const FileState& f) {
    // A CR is written as CR LF (LF alone in a file that had LF line ends); a packed pair is
    // two characters.
    const uint32_t cr_extra = f.lf_line_ends ? 0 : 1;
    uint32_t bytes = 0;
    auto add = [&](TextPos from, TextPos to) {
        for (TextPos p = from; p <= to && p >= from; ++p) {
            uint8_t b = f.text[p];
            bytes += 1 + (b == text_code::cr ? cr_extra : 0) + (is_packed_pair(b) ? 1 : 0);
        }
    };
    // Each side of the gap is added only when it holds bytes, because an empty side has its end
    // before its start.
    if (f.before_end >= f.text_start) add(f.text_start, f.before_end);
    if (f.after_start <= f.text_end) add(f.after_start, f.text_end);
    uint32_t k = bytes / 1024, r = bytes % 1024;
    if (r >= 927) {
        ++k;
        r = 0;
    }
    uint32_t tenths = r == 0 ? 0 : std::min<uint32_t>((r + 102) / 103, 9);
    // Two cells hold up to 99K; a larger size takes one more cell rather than lose a digit.
    std::array<char, 16> s{};
    // A size of 100K or more gives six characters, and show_memory_info pads one space less after
    // it to keep the later columns under their titles.
    std::snprintf(s.data(), s.size(), "%2u.%uk", static_cast<unsigned>(k), static_cast<unsigned>(tenths));
    return s.data();
}

// Shows the main menu and reads keys until a space or a submenu key arrives; other keys are
// ignored. A space closes the help at once. A submenu is printed over the main menu and waits for
// Esc or space, and then the lower window is redrawn over the taller of the two menus.
void show_help(Editor& e) {
    print_menu(e, main_menu.data());
    const uint8_t* menu = nullptr;
    for (;;) {
        uint8_t k = menu_key(get_key(e));
        if (k == ' ') {
            redraw_lower_if_covered(e, markup_rows(main_menu.data()));
            request_redraw(e, level_window);
            return;
        }
        menu = submenu(k);
        if (menu) break;
    }
    // Over the main menu: its rows below the submenu stay in view.
    print_menu(e, menu);
    wait_esc_or_space(e);
    redraw_lower_if_covered(e, std::max(markup_rows(main_menu.data()), markup_rows(menu)));
    request_redraw(e, level_window);
}

// A mode-N file gets no word count, so five() shows dashes. Free is the gap size, or 0 when
// gap_size gives none, and used is the rest of the buffer span: with text_start 0, text_end 999
// and a gap of 200, used is 1000 - 200 = 800. The Buffer column shows xfer_size.
void show_memory_info(Editor& e) {
    FileState& f = e.file;
    position(e, first_text_row(e), 0);
    print_header_text(e, memory_titles.data());
    std::optional<uint32_t> words;
    if (f.file_mode != 'N') words = count_words(f);
    compress_text(f);
    uint32_t free = gap_size(f).value_or(0);
    uint32_t used = f.text_end + 1 - f.text_start - free;
    std::string size = file_size_field(f);
    std::string row = "     {";
    row += f.modified ? 'Y' : 'N';
    row.append("}        {").append(five(words)).append("}       {").append(size).append("}");
    row += std::string(size.size() > 5 ? 11 : 12, ' ');
    row.append("{").append(five(used)).append("}      {").append(five(free));
    row.append("}          {").append(five(e.xfer_size)).append("}\n");
    print_header_text(e, markup_from_text(row).data());
    draw_rule_if_mono(e);
    wait_esc_or_space(e);
    request_redraw(e, level_window);
}

// Prints the sign-on text at the top, then waits for Esc or space before the window is redrawn.
void show_sign_on(Editor& e) {
    const auto text = markup_from_text(sign_on_text());
    show_top_text(e, text.data());
    wait_esc_or_space(e);
    redraw_lower_if_covered(e, markup_rows(text.data()));
    request_redraw(e, level_window);
}

// The key that chose each of these commands is not used.
void cmd_help_menus(Editor& e, uint8_t) { show_help(e); }
void cmd_memory_info(Editor& e, uint8_t) { show_memory_info(e); }
void cmd_info_screen(Editor& e, uint8_t) { show_sign_on(e); }

}  // namespace koz
