/*
 * Tests word wrap while typing and ^B paragraph reformatting in a W file. FormatTest starts an
 * editor over KeysWhenWaiting and lays out text with '|' at the cursor, using a Layout of margins,
 * hyphenation and double spacing. It then runs the main loop on the typed keys until the script
 * idles and compares the text, the error code and the screen. KeysWhenWaiting releases scripted
 * keys one per wait, so a key meant to answer ^B's hyphen question is not taken by ^B's earlier
 * look for Esc. Most tests are tables of Case entries; the last one times ^B over a 50 KB document
 * and checks that nothing is drawn until the end.
 */
#include "edit/word_wrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/text_buffer.h"
#include "config/installation_block.h"
#include "core/key_input.h"
#include "core/startup.h"
#include "platform/scripted_platform.h"
#include "screen/screen.h"
#include "support/text_layout.h"

namespace koz::test {
namespace {

// Keys reach the editor only when it waits for one, as if typed just then: ^B takes a key
// typed ahead out of the queue while it looks for Esc, so a scripted answer to its question
// must not be there any earlier.
class KeysWhenWaiting : public platform::ScriptedPlatform {
public:
    // EscTypedDuringReformatStopsAtTheNextLine sets this flag, so that its Esc is already waiting
    // while ^B works.
    bool typed_ahead = false;  // every scripted key is there at once

    // A key is visible only after a wait has released it, unless typed_ahead is set.
    bool bios_key_waiting() override {
        return (typed_ahead || released_) && ScriptedPlatform::bios_key_waiting();
    }
    platform::BiosKey bios_read_key() override {
        // Reading a key clears the release, so each wait lets through exactly one key.
        released_ = false;
        return ScriptedPlatform::bios_read_key();
    }
    void wait_for_event() override {
        ScriptedPlatform::wait_for_event();  // ends the run when the script is done
        // The release is set only after the base wait returns; when the script is done, that wait
        // ends the run first.
        released_ = true;
    }

private:
    bool released_ = false;
};

// In the cases a right margin of 0 means no limit, and left and right margins both of 1 mean
// margins off.
struct Layout {
    int left = 1;
    int right = 66;
    bool hyphenation = false;
    bool double_spacing = false;
};

class FormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        data.block.not_installed = 0;
        ASSERT_TRUE(start_up(e, " \r"));
        start_file(e);
    }

    // A W file in insert mode with the text laid out byte for byte, the cursor at '|'.
    void set_text(std::string_view with_cursor, const Layout& layout) {
        FileState& f = e.file;
        f.file_mode = 'W';  // before the layout: the mode decides how lines are counted
        test::lay_out_text(f, with_cursor, e.cur_page_length);
        // Insert mode makes typed characters push the rest of the line right. With auto-indent
        // off, continuation lines start at the left margin only.
        f.insert_mode = 0xFF;
        f.auto_indent = 0;
        f.cur_left_margin = static_cast<uint8_t>(layout.left);
        f.cur_right_margin = static_cast<uint8_t>(layout.right);
        f.double_spacing = layout.double_spacing ? 0xFF : 0x00;
        data.block.default_hyphenation = layout.hyphenation ? 0xFF : 0x00;
        f.cursor_row = 1;
        request_redraw(e, level_window);
    }

    // The text with '|' at the cursor.
    std::string raw() const { return test::text_with_cursor(e.file); }

    void keys(std::string_view typed) {
        platform.type(typed);
        try {
            // A key run ends when the scripted platform throws ScriptIdle, leaving the editor
            // state as it was at that point.
            main_loop(e);
        } catch (const platform::ScriptIdle&) {
        }
    }

    std::string screen_row(int row) const { return platform.row_text(row); }
    bool message_shown(std::string_view message) const {
        for (int r = 0; r < 25; ++r) {
            if (screen_row(r).find(message) != std::string::npos) return true;
        }
        return false;
    }

    // Members initialize in declaration order, so data and platform exist before e, which is built
    // from them.
    KozData data = default_koz_data();
    KeysWhenWaiting platform;
    Editor e{platform, data.block, data.terminal, data.thin_font};
};

constexpr Layout margins(int left, int right) { return {left, right, false, false}; }
constexpr Layout hyphenated(int left, int right) { return {left, right, true, false}; }
constexpr Layout double_spaced(int left, int right) { return {left, right, false, true}; }

struct Case {
    const char* what;
    Layout layout;
    const char* before;
    const char* keys;
    const char* after;
    // Cases that name no error expect err_none.
    uint8_t error = err_none;
};

TEST_F(FormatTest, TypingPastTheRightMarginWraps) {
    // In the first case, "the cat sat on my hat" is 21 columns, one past margin 20, so the break
    // goes after "my " and "hat" moves down. Each ^P B pair inserts code 2, which takes no column,
    // so "cdefghij" still fits within 10. The last three cases find no usable break and expect
    // err_cannot_reformat.
    const Case cases[] = {
        {"breaks after the last space before the margin", margins(1, 20), "|", "the cat sat on my hat so.",
         "the cat sat on my \rhat so.|"},
        {"continuation lines start at the left margin", margins(5, 20), "|", "the cat sat on my hat",
         "    the cat sat on \r    my hat|"},
        {"a hyphen is a break point", hyphenated(1, 20), "|", "the cat sat on well-known",
         "the cat sat on well- \rknown|"},
        {"without hyphenation the word goes whole", margins(1, 20), "|", "the cat sat on well-known",
         "the cat sat on \rwell-known|"},
        {"double spacing puts a soft blank line between", double_spaced(1, 10), "|", "aaa bbb ccc",
         "aaa bbb \r \rccc|"},
        {"control codes take no room", margins(1, 10), "|", "ab\x10" "B\x10" "Bcdefghij k",
         "ab\x02\x02" "cdefghij \rk|"},
        {"text already on the line wraps with the typed character", margins(1, 10), "aaa bbbbbb|\rnext", "c",
         "aaa \rbbbbbbc|\rnext"},
        {"no right margin never wraps", margins(1, 0), "|", "aaaa bbbb cccc dddd eeee ffff",
         "aaaa bbbb cccc dddd eeee ffff|"},
        {"margins off never wrap", margins(1, 1), "|", "aaaa bbbb cccc dddd eeee ffff",
         "aaaa bbbb cccc dddd eeee ffff|"},
        {"a word longer than the line", margins(1, 10), "|", "abcdefghijk", "|abcdefghijk", err_cannot_reformat},
        {"the only break lies at the left margin", margins(5, 12), "a |", "bcdefghij", "a   |bcdefghij",
         err_cannot_reformat},
        {"a hyphen too close to the left margin gets no space", hyphenated(8, 12), "a-bcdefghijk|", "l",
         "a-|bcdefghijkl", err_cannot_reformat},
    };
    for (const Case& c : cases) {
        set_text(c.before, c.layout);
        keys(c.keys);
        EXPECT_EQ(raw(), c.after) << c.what;
        EXPECT_EQ(e.error_code, c.error) << c.what;
        // Reformat errors also show their boxed message.
        if (c.error == err_cannot_reformat) {
            EXPECT_TRUE(message_shown("[[[ Cannot Reformat ]]]")) << c.what;
        }
    }
}

TEST_F(FormatTest, WrappedLinesKeepTheirLineCount) {
    set_text("|", margins(1, 20));
    keys("the cat sat on my hat so the dog ate my cake");
    EXPECT_EQ(raw(), "the cat sat on my \rhat so the dog ate \rmy cake|");
    EXPECT_EQ(e.file.line_number, 3);
    EXPECT_EQ(e.file.cursor_col, 8);
}

TEST_F(FormatTest, ReformatParagraph) {
    // Each case is one ^B. Soft line ends (a space before the CR) join up to the next hard end,
    // and sentence ends get two spaces. Continuation lines take the left margin, while the first
    // line keeps its indent relative to the body. For the boundary pair at margin 10: "abcde
    // fghij" is 11 columns and stays, because a lone last character may sit one past the margin
    // before a hard end, while "abcde fghijk" at 12 columns breaks.
    const Case cases[] = {
        {"soft line ends join up to the hard one", margins(1, 66), "|aaa bbb \rccc ddd \reee\rnext\r", "\x02",
         "aaa bbb ccc ddd eee\r|next\r"},
        {"the cursor line is reformatted from its start", margins(1, 66), "aaa |bbb \rccc\r", "\x02",
         "aaa bbb ccc\r|"},
        {"a sentence end gets two spaces", margins(1, 66), "|end. \rstart? \rhere! \rnow\r", "\x02",
         "end.  start?  here!  now\r|"},
        {"extra spaces before a soft end go", margins(1, 66), "|aaa   \r   bbb\r", "\x02", "aaa bbb\r|"},
        {"long lines break at the margin", margins(1, 20), "|the cat sat on my hat so fine\r", "\x02",
         "the cat sat on my \rhat so fine\r|"},
        {"continuation lines take the left margin", margins(5, 20), "|the cat sat on my hat so fine\r", "\x02",
         "the cat sat on my \r    hat so fine\r|"},
        {"the first line keeps its indent relative to the body", margins(5, 66),
         "|      first \r    second\r", "\x02", "      first second\r|"},
        {"an unindented paragraph moves to the left margin", margins(5, 66), "|first \rsecond\r", "\x02",
         "    first second\r|"},
        {"lines of spaces are skipped when finding the body", margins(5, 66),
         "|first \r \r  second\r", "\x02", "    first second\r|"},
        {"with hyphenation a compound breaks after its hyphen", hyphenated(1, 20),
         "|the cat sat on well-known\r", "\x02", "the cat sat on well- \rknown\r|"},
        {"without it the compound moves whole", margins(1, 20), "|the cat sat on well-known\r", "\x02",
         "the cat sat on \rwell-known\r|"},
        {"no right margin joins the paragraph into one line", margins(1, 0),
         "|the cat sat \ron my hat so fine and \rthe dog ate my cake and more\r", "\x02",
         "the cat sat on my hat so fine and the dog ate my cake and more\r|"},
        {"margins off: nothing happens", margins(1, 1), "aa|a \rbbb\r", "\x02", "aa|a \rbbb\r"},
        {"a last character alone past the margin stays", margins(1, 10), "|abcde fghij\rx\r", "\x02",
         "abcde fghij\r|x\r"},
        {"one more character breaks the line", margins(1, 10), "|abcde fghijk\rx\r", "\x02",
         "abcde \rfghijk\r|x\r"},
        {"control codes take no room", margins(1, 10), "|ab\x01\x01" "cdefghij kl\r", "\x02",
         "ab\x01\x01" "cdefghij \rkl\r|"},
        {"double spacing breaks with a soft blank line and ends with one", double_spaced(1, 8),
         "|aaa bbb ccc\rnext", "\x02", "aaa bbb \r \rccc\r \r|next"},
        {"double-spaced lines join over their blank lines", double_spaced(1, 66), "|aaa \r \rbbb\r \rnext",
         "\x02", "aaa bbb\r \r|next"},
        {"an empty line after a soft end becomes the hard end", margins(1, 66), "|aaa \rbbb \r\rnext\r", "\x02",
         "aaa bbb\r|next\r"},
        {"a paragraph running to the end of the text keeps its line end", margins(1, 66), "|aaa \rbbb \r",
         "\x02", "aaa bbb\r|"},
        {"spaces left over by a break join the next line", margins(1, 10), "|aaaa bbbb    \rcc\r", "\x02",
         "aaaa bbbb  \rcc\r|"},
        {"an empty line only moves down", margins(1, 66), "|\rabc\r", "\x02", "\r|abc\r"},
        {"the end of the text ends silently", margins(1, 66), "abc\r|", "\x02", "abc\r|", err_silent},
        {"a paragraph without a final CR ends silently", margins(1, 10), "|aaaa bbbb cccc", "\x02",
         "aaaa bbbb \rcccc|", err_silent},
        {"a word too long for the line", margins(1, 10), "|abcdefghijklm nop\r", "\x02", "|abcdefghijklm nop\r",
         err_cannot_reformat},
        {"what was reformatted before the long word stays", margins(1, 10), "|aaa \rbbb cccccccccccc\r", "\x02",
         "aaa bbb \r|cccccccccccc\r", err_cannot_reformat},
        {"a hyphen left of the margin gets no space", hyphenated(8, 12), "|a-bcdefghijklmn\r", "\x02",
         "a-|bcdefghijklmn\r", err_cannot_reformat},
    };
    for (const Case& c : cases) {
        set_text(c.before, c.layout);
        keys(c.keys);
        EXPECT_EQ(raw(), c.after) << c.what;
        EXPECT_EQ(e.error_code, c.error) << c.what;
        // ^B turns output off while it works, so every case checks that output is back on.
        EXPECT_EQ(e.screen.output_suppressed, 0) << c.what;
        if (c.error == err_silent) {
            // A silent end shows no boxed message at all.
            EXPECT_FALSE(message_shown("[[[")) << c.what;
        }
    }
}

TEST_F(FormatTest, RepeatedReformatGoesParagraphByParagraph) {
    set_text("|aaa \rbbb\r\rccc \rddd\r", margins(1, 66));
    keys("\x02\x02");
    EXPECT_EQ(raw(), "aaa bbb\r\r|ccc \rddd\r");  // the second ^B stepped over the empty line
    keys("\x02");
    EXPECT_EQ(raw(), "aaa bbb\r\rccc ddd\r|");
    EXPECT_EQ(e.file.line_number, 4);
    keys("\x02");
    // A fourth ^B at the end of the text ends silently.
    EXPECT_EQ(e.error_code, err_silent);
}

TEST_F(FormatTest, HyphenAtASoftLineEndIsAskedAbout) {
    // Y drops the hyphen and joins the word halves, N keeps the hyphen, and Esc joins with a space
    // as at any soft line end. When joining, the leading spaces of the next line go.
    const Case cases[] = {
        {"Y joins the word without the hyphen", hyphenated(1, 66), "|self- \r  contained text\r", "\x02Y",
         "selfcontained text\r|"},
        {"N keeps the hyphen", hyphenated(1, 66), "|self- \r  contained text\r", "\x02n",
         "self-contained text\r|"},
        {"Esc joins as any soft line end", hyphenated(1, 66), "|self- \r  contained text\r", "\x02\x1b",
         "self- contained text\r|"},
        {"* asks again", hyphenated(1, 66), "|self- \rcontained\r", "\x02*xY", "selfcontained\r|"},
        {"without hyphenation nothing is asked", margins(1, 66), "|self- \rcontained\r", "\x02",
         "self- contained\r|"},
        {"Y before an empty line keeps the next paragraph apart", hyphenated(1, 66), "|self- \r\r  next\r",
         "\x02Y", "self\r|  next\r"},
        {"N before an empty line keeps the next paragraph apart", hyphenated(1, 66), "|self- \r\r  next\r",
         "\x02N", "self-\r|  next\r"},
        {"a lone hyphen before an empty line leaves a hard end", hyphenated(1, 66), "|a - \r\rnext\r", "\x02Y",
         "a\r|next\r"},
        {"a double-spaced word joins over its blank line", hyphenated(1, 66), "|self- \r \rcontained\r",
         "\x02Y", "selfcontained\r|"},
    };
    for (const Case& c : cases) {
        set_text(c.before, c.layout);
        keys(c.keys);
        EXPECT_EQ(raw(), c.after) << c.what;
        EXPECT_EQ(e.error_code, err_none) << c.what;
        // Once answered, the question field at header column 68 is blank again.
        EXPECT_EQ(screen_row(0).substr(68, 12), std::string(12, ' ')) << c.what;
    }
}

TEST_F(FormatTest, HyphenQuestionShowsTheTextFirst) {
    set_text("|first line \rself- \rcontained\r", hyphenated(1, 66));
    keys("\x02");  // no answer yet
    EXPECT_EQ(screen_row(0).substr(68, 12), "Chg (Y/N,*)?");
    EXPECT_EQ(screen_row(1).substr(0, 17), "first line self- ");  // drawn although ^B had output off
    EXPECT_EQ(e.screen.output_suppressed, 0);
}

TEST_F(FormatTest, EscTypedDuringReformatStopsAtTheNextLine) {
    platform.typed_ahead = true;
    set_text("|aaa bbb ccc \rddd eee fff \rggg\r", margins(1, 10));
    keys("\x02x\x1b");  // the x is dropped by the first look for Esc
    // Only the first line is reformatted: "aaa bbb ccc " at margin 10 breaks after "bbb ", then
    // Esc stops with the cursor at the start of the next line.
    EXPECT_EQ(raw(), "aaa bbb \r|ccc \rddd eee fff \rggg\r");
    EXPECT_EQ(e.error_code, err_none);
    EXPECT_EQ(e.screen.output_suppressed, 0);
}

TEST_F(FormatTest, ReformatKeepsAQuietMacroQuiet) {
    set_text("|aaa \rbbb\r", margins(1, 66));
    e.screen.output_suppressed = 0xFF;
    // reformat_paragraph is called directly, with no keys, to check the suppressed-output flag it
    // finds is the one it leaves.
    reformat_paragraph(e);
    EXPECT_EQ(raw(), "aaa bbb\r|");
    EXPECT_EQ(e.screen.output_suppressed, 0xFF);
}

// A long document: indented paragraphs of ragged soft lines. There are no empty lines between
// them: ^B steps over an empty line before it turns output off, and that step scrolls.
std::string ragged_document(size_t bytes) {
    const std::vector<std::string> words = {"the", "quick", "brown", "fox", "jumps", "over", "a",
                                            "lazy", "dog", "while", "seven", "wise", "owls", "sleep.",
                                            "well-known", "and", "then"};
    std::string text;
    size_t w = 0;
    for (int paragraph = 0; text.size() < bytes; ++paragraph) {
        for (int line = 0; line < 12; ++line) {
            const size_t length = 20 + static_cast<size_t>((line * 37 + paragraph * 11) % 70);
            std::string s = line == 0 ? "     " : "";
            while (s.size() < length) s += words[w++ % words.size()] + " ";
            if (line == 11) s.pop_back();  // the paragraph's hard end
            text += s + "\r";
        }
    }
    return text;
}

std::vector<std::string> words_of(const std::string& text) {
    std::string spaced = text;
    // CRs become spaces, so a word split off by a soft line end still compares as a whole word.
    std::replace(spaced.begin(), spaced.end(), '\r', ' ');
    std::istringstream in(spaced);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

TEST_F(FormatTest, BenchmarkReformatting50KBWithOneRedraw) {
    const std::string document = ragged_document(50 * 1024);
    // Margins 1 and 66 without hyphenation, so "well-known" raises no question and ^B never waits
    // for a key.
    set_text("|" + document, margins(1, 66));
    // The first screen is drawn here, so the snapshot holds what was shown before ^B.
    fit_window(e);
    update_display(e);
    const std::vector<uint16_t> before(platform.video().cells(), platform.video().cells() + 80 * 25);

    const auto start = std::chrono::steady_clock::now();
    int commands = 0;
    // Each call reformats one paragraph; the loop stops at the first error, which at the end of
    // the text is err_silent.
    do {
        e.error_code = err_none;
        reformat_paragraph(e);
        ++commands;
    } while (e.error_code == err_none);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::cout << "[ bench    ] ^B over " << document.size() << " bytes (" << commands << " commands): "
              << std::chrono::duration<double, std::milli>(elapsed).count() << " ms\n";

    EXPECT_EQ(e.error_code, err_silent);
    const std::vector<uint16_t> during(platform.video().cells(), platform.video().cells() + 80 * 25);
    EXPECT_EQ(during, before) << "nothing is drawn until the end";
    // A redraw at level 0xFF is left requested for after the run.
    EXPECT_EQ(e.display.redraw_level, 0xFF);

    std::string text = raw();
    text.erase(text.find('|'), 1);
    // Reformatting moves only spaces and line ends, so the sequence of words matches the source.
    EXPECT_EQ(words_of(text), words_of(document));
    // The last character, the final CR, is dropped before the text is split into lines.
    std::istringstream lines(text.substr(0, text.size() - 1));
    for (std::string line; std::getline(lines, line, '\r');) {
        std::string printed = line;
        while (!printed.empty() && printed.back() == ' ') printed.pop_back();
        // A hard line end may leave its last character alone one column past the margin.
        ASSERT_LE(printed.size(), printed.size() == line.size() ? 67u : 66u) << line;
    }
}

}  // namespace
}  // namespace koz::test
