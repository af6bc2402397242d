/*
 * Checks the block commands and find_block on small texts written in a marker notation. The
 * fixture turns a notation string into the file's gap text with set(), runs one prefixed key
 * through the editor harness with command(), and reads the text back with shown() in the same
 * notation. Each case therefore compares two strings plus the reported error. Later tests cover
 * line recounting, the modified flag and what happens when text plus gap reaches 65531 bytes.
 */
#include "edit/blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "buffer/text_buffer.h"
#include "support/editor_harness.h"
#include "support/keys.h"
#include "support/text_layout.h"

namespace koz {
namespace {

using namespace test::keys;

// Texts are written with '#' for a block marker, '~' for a place marker and '|' for the cursor.
struct Blocks : ::testing::Test {
    test::EditorHarness h;
    // f is the harness editor's own file, so set() and shown() act on the same state the commands
    // change.
    FileState& f = h.e.file;

    // Every test needs a started editor; a failed start stops the test before any text is laid
    // out.
    void SetUp() override { ASSERT_TRUE(h.start()); }

    // The block marker byte is read from the editor rather than fixed, so the notation follows
    // whatever byte the editor uses.
    uint8_t code(char c) const {
        if (c == '#') return h.e.block_marker;
        if (c == '~') return text_code::place_marker;
        return static_cast<uint8_t>(c);
    }
    // The inverse of code(); any byte that is neither marker is shown as itself.
    char letter(uint8_t c) const {
        if (c == h.e.block_marker) return '#';
        if (c == text_code::place_marker) return '~';
        return static_cast<char>(c);
    }

    // Clears modified after laying out, so a test can tell whether the command itself changed the
    // text.
    void set(std::string_view s) {
        test::lay_out_coded_text(f, s, [this](char c) { return code(c); });
        f.modified = 0;
    }

    // Walks both halves of the gap text: the bytes up to before_end, then '|', then from
    // after_start to text_end, both ends inclusive. A packed pair shows as its letter with the
    // high bit cleared, followed by a space, so one stored byte reads back as two characters.
    std::string shown() const {
        std::string s;
        auto add = [&](TextPos from, TextPos to) {
            for (TextPos p = from; p < to; ++p) {
                const uint8_t c = f.text[p];
                s.push_back(is_packed_pair(c) ? static_cast<char>(c & 0x7F) : letter(c));
                if (is_packed_pair(c)) s.push_back(' ');
            }
        };
        add(f.text_start, f.before_end + 1);
        s.push_back('|');
        add(f.after_start, f.text_end + 1);
        return s;
    }

    // Runs one prefixed command; the error it reported is left in error_code (the message
    // waits for a key the script does not have).
    void command(uint8_t prefix, char key) {
        h.press(prefix);
        h.type(std::string(1, key));
        h.run();
    }
};

TEST_F(Blocks, CommandsOnSmallTexts) {
    struct Case {
        const char* what;
        const char* before;
        uint8_t prefix;
        char key;
        const char* after;
        uint8_t error;
    };
    // Each case lays out before, runs prefix plus key, and compares the shown text and error_code;
    // an error of 0 means nothing was reported.
    const Case cases[] = {
        {"^KB after the end marker leaves one marker", "ab#cd#ef|gh", ctrl_k, 'B', "abcdef#|gh", 0},
        {"^KB before an end marker keeps it", "a|bcd#e#f", ctrl_k, 'B', "a#|bcde#f", 0},
        {"^KK keeps the begin marker nearest the start", "#a#b|c#d", ctrl_k, 'K', "#ab#|cd", 0},
        {"^KU removes every marker", "#a|b#c#", ctrl_k, 'U', "a|bc", 0},
        {"^KC after the block", "a#bc#|d", ctrl_k, 'C', "a#bc#|bcd", 0},
        {"^KC before the block", "|a#bc#d", ctrl_k, 'C', "|bca#bc#d", 0},
        {"^KC inside the block", "a#b|c#d", ctrl_k, 'C', "a#b|c#d", err_general},
        {"^KC with one marker", "a#b|c", ctrl_k, 'C', "a#b|c", err_general},
        {"^KC leaves place markers out", "#a~b~#|", ctrl_k, 'C', "#a~b~#|ab", 0},
        {"^KC of a block of place markers only", "#~~#|", ctrl_k, 'C', "#~~#|", err_general},
        {"^KC of an empty block", "a##|b", ctrl_k, 'C', "a##|b", 0},
        {"^KY inside leaves the cursor where the block was", "x#ab|cd#y", ctrl_k, 'Y', "x|y", 0},
        {"^KY before the cursor", "x#ab#y|z", ctrl_k, 'Y', "xy|z", 0},
        {"^KY after the cursor", "x|y#ab#z", ctrl_k, 'Y', "x|yz", 0},
        {"^KY of an empty block removes the markers", "a##|b", ctrl_k, 'Y', "a|b", 0},
        {"^KY with one marker", "a#b|c", ctrl_k, 'Y', "a#b|c", err_general},
        {"^KV from after the block", "#ab#cd|e", ctrl_k, 'V', "cd|abe", 0},
        {"^KV from before the block", "x|y#a~b#z", ctrl_k, 'V', "x|abyz", 0},
        {"^KV inside the block", "#a|b#", ctrl_k, 'V', "#a|b#", err_general},
        {"^KV of an empty block", "a##|b", ctrl_k, 'V', "a##|b", 0},
        {"^QB backward onto the block", "ab#cd#e|f", ctrl_q, 'B', "ab#|cd#ef", 0},
        {"^QB forward to a lone begin marker", "|ab#cd", ctrl_q, 'B', "ab#|cd", 0},
        {"^QB from inside", "a#b|c#", ctrl_q, 'B', "a#|bc#", 0},
        {"^QB without a marker", "abc|", ctrl_q, 'B', "abc|", err_general},
    };
    for (const Case& c : cases) {
        set(c.before);
        command(c.prefix, c.key);
        EXPECT_EQ(shown(), c.after) << c.what;
        EXPECT_EQ(h.e.error_code, c.error) << c.what;
    }
}

// Marking the end first and the begin at an earlier point still gives a begin and end marker in
// order. text_start + 3 puts the cursor just after "one".
TEST_F(Blocks, KkFirstThenAnEarlierKbMarksTheSameBlock) {
    set("one two| three");
    command(ctrl_k, 'K');
    move_back_to(f, f.text_start + 3);
    command(ctrl_k, 'B');
    EXPECT_EQ(shown(), "one#| two# three");
    // Going to the end puts the cursor after the block, where ^KC copies " two" and sets modified.
    move_forward_past(f, f.text_end);
    command(ctrl_k, 'C');
    EXPECT_EQ(shown(), "one# two# three| two");
    EXPECT_TRUE(f.modified);
}

TEST_F(Blocks, FinderFlagsFollowTheCursor) {
    struct Case {
        const char* text;
        bool one, two, after, inside;
    };
    // In "|" and "abc|" there is no marker at all, yet after_cursor is still set.
    const Case cases[] = {
        {"|a#b#c", true, true, true, false}, {"a#b|#c", true, true, false, true},
        {"a#b#|c", true, true, false, false}, {"a#b|c", true, false, false, true},
        {"a|b#c", true, false, true, false},  {"abc|", false, false, true, false},
        {"|", false, false, true, false},
    };
    for (const Case& c : cases) {
        set(c.text);
        const BlockFind b = find_block(f, h.e.block_marker);
        EXPECT_EQ(b.one_found, c.one) << c.text;
        EXPECT_EQ(b.two_found, c.two) << c.text;
        EXPECT_EQ(b.after_cursor, c.after) << c.text;
        EXPECT_EQ(b.cursor_inside, c.inside) << c.text;
    }
}

TEST_F(Blocks, DeletionAndMoveRecountLinesAndSetModified) {
    set("#1\r2\r#3\r4|");
    ASSERT_EQ(f.line_number, 1);  // set() leaves the count alone
    command(ctrl_k, 'V');
    EXPECT_EQ(shown(), "3\r4|1\r2\r");
    EXPECT_EQ(f.line_number, 2);
    EXPECT_TRUE(f.modified);
    set("a#b\rc#\rd|");
    command(ctrl_k, 'Y');
    EXPECT_EQ(shown(), "a\rd|");
    EXPECT_EQ(f.line_number, 2);
    set("x\r\r|#y#");
    command(ctrl_q, 'B');
    EXPECT_EQ(shown(), "x\r\r#|y#");
    EXPECT_EQ(f.line_number, 3);
}

TEST_F(Blocks, CopyCompressesOnceWhenTheGapIsShortThenReportsOutOfMemory) {
    const std::string block = "#" + std::string(100, 'b') + "#";
    // Text plus gap is 65531 bytes; leave a gap of 50, too small for the copy.
    const size_t filler = 65531 - 50 - block.size();
    // The filler is made of "a " pairs, which the compression step can pack, freeing enough gap
    // for the 100 copied bytes.
    std::string pairs;
    while (pairs.size() < filler) pairs += "a ";
    pairs.resize(filler);
    set(pairs + block + "|");
    command(ctrl_k, 'C');
    EXPECT_EQ(h.e.error_code, 0);
    // The text read back from the harness has grown by exactly the 100 copied bytes, with no error
    // reported.
    EXPECT_EQ(h.text().size(), pairs.size() + block.size() + 100);

    // Nothing left to compress: the text stays as it was.
    const std::string plain(filler, 'x');
    set(plain + block + "|");
    command(ctrl_k, 'C');
    EXPECT_EQ(h.e.error_code, err_out_of_memory);
    EXPECT_EQ(shown(), plain + block + "|");
}

// 65531 bytes fill text plus gap completely, so even a single marker byte cannot go in and the
// text is left as it was.
TEST_F(Blocks, MarkingBeyondAFullBufferReportsOutOfMemory) {
    set(std::string(65531, 'x'));
    command(ctrl_k, 'B');
    EXPECT_EQ(h.e.error_code, err_out_of_memory);
    EXPECT_EQ(h.text(), std::string(65531, 'x'));
}

}  // namespace
}  // namespace koz
