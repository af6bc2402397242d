/*
 * Unit tests for the gap buffer in buffer/text_buffer. The fixture points a FileState at a vector
 * of exactly text_paras * 16 bytes, runs buffer_reset, then places bytes on either side of the
 * cursor. Results are read back two ways: as the raw stored bytes of the two sides, and as
 * expanded text through next_char with a TextReader, which turns packed pairs back into two
 * characters. The tests cover the reset layout, counts and scans, packing by compress_text, steps
 * and moves across the gap, undelete bytes kept in the gap, line and page counts, block transfer,
 * and cursor columns.
 */
#include "buffer/text_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_layout.h"

namespace koz {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies a string into raw bytes one char at a time, so test data can be written as string
// literals.
Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A buffer of exactly text_paras * 16 bytes, so AddressSanitizer sees any step outside it.
class TextBufferTest : public ::testing::Test {
protected:
    // The default of 0x100 paragraphs gives a 4096-byte buffer. Widening to uint32_t before
    // multiplying lets 0x1000 paragraphs become 65536 bytes without overflowing 16 bits. The 0xEE
    // fill marks every byte the buffer code has not written.
    explicit TextBufferTest(uint16_t paras = 0x100) : memory_(uint32_t{paras} * 16, 0xEE) {
        file_.text_paras = paras;
        file_.text = memory_.data();
        // The page tests show that 'A' and 'W' apply the form-feed page rule and 'N' does not, so
        // every test starts in a paging mode unless it changes this.
        file_.file_mode = 'A';
        // Runs only after text and text_paras are set, because it writes the sentinels and the
        // cursor fields inside that memory.
        buffer_reset(file_);
    }

    // Stores codes as they are (no packing) on both sides of the cursor.
    void load(const Bytes& before, const Bytes& after) {
        test::lay_out_around_cursor(file_, before, after);
    }
    void load(const std::string& before, const std::string& after = "") { load(bytes(before), bytes(after)); }

    // before_end is inclusive, hence the + 1. When the side is empty, before_end is one below
    // text_start, so the range is empty.
    Bytes stored_before() const {
        return Bytes(file_.text + file_.text_start, file_.text + file_.before_end + 1);
    }
    // text_end is inclusive as well. An empty after side has text_end one below after_start.
    Bytes stored_after() const {
        return Bytes(file_.text + file_.after_start, file_.text + file_.text_end + 1);
    }

    // The text as readers see it, packed pairs expanded.
    std::string read_range(TextPos first, TextPos last) const {
        std::string out;
        // The reader starts with nothing pending. The loop keeps going while pending > 0, so a
        // packed byte stored at last still yields its second character.
        TextReader reader{first, 0};
        while (reader.pos <= last || reader.pending > 0) out += static_cast<char>(next_char(file_, reader).ch);
        return out;
    }
    std::string text() const {
        // Each side is read separately, so the free bytes between before_end and after_start never
        // appear in the result.
        return read_range(file_.text_start, file_.before_end) + read_range(file_.after_start, file_.text_end);
    }

    // Fills the gap with a character until exactly `gap_left` bytes remain.
    void fill_gap(uint8_t c, uint32_t gap_left) {
        while (gap_size(file_).value_or(0) > gap_left) ASSERT_TRUE(put_before(file_, c));
    }

    // Owns the storage that file_.text points into, so it has to outlive every use of file_.
    std::vector<uint8_t> memory_;
    FileState file_;
};

class FullSizeBufferTest : public TextBufferTest {
protected:
    // 0x1000 paragraphs is 65536 bytes, the whole 16-bit position range that the reset test
    // checks.
    FullSizeBufferTest() : TextBufferTest(0x1000) {}
};

TEST_F(FullSizeBufferTest, ResetLaysOutA64KBufferWithSentinels) {
    // These fields are set to non-initial values first, so the expectations prove that
    // buffer_reset puts them back.
    file_.hscroll = 64;
    file_.cursor_row = 9;
    file_.cursor_col = 30;
    file_.line_number = 200;
    buffer_reset(file_);
    // In 65536 bytes the text area is 3..0xFFFD, with a CR sentinel at 2 and another at 0xFFFE.
    // Both sides start empty: before_end sits one below text_start and text_end one below
    // after_start. The gap is 0xFFFE - 2 - 1 = 65531 bytes.
    EXPECT_EQ(file_.text_start, 3u);
    EXPECT_EQ(file_.before_end, 2u);
    EXPECT_EQ(file_.after_start, 0xFFFEu);
    EXPECT_EQ(file_.text_end, 0xFFFDu);
    EXPECT_EQ(memory_[2], 0x0D);
    EXPECT_EQ(memory_[0xFFFE], 0x0D);
    EXPECT_EQ(gap_size(file_), 65531u);
    EXPECT_EQ(file_.hscroll, 0);
    EXPECT_EQ(file_.cursor_row, 1);
    EXPECT_EQ(file_.cursor_screen_col, 1);
    EXPECT_EQ(file_.cursor_col, 1);
    EXPECT_EQ(file_.line_number, 1);
}

TEST_F(TextBufferTest, EmptyBufferHasNothingOnEitherSide) {
    // An empty side gives no value at all, not a count of zero.
    EXPECT_FALSE(count_before(file_));
    EXPECT_FALSE(count_after(file_));
    EXPECT_EQ(line_start_back(file_, 1).kind, LineStartKind::no_text_before);
    EXPECT_EQ(line_end_forward(file_, 1).kind, LineEndKind::no_text_after);
    // The sentinels make both neighbours of the cursor read as line ends.
    EXPECT_EQ(char_at_cursor(file_), 0x0D);
    EXPECT_EQ(char_before_cursor(file_), 0x0D);
    // With no text on either side, both steps fail.
    EXPECT_FALSE(step_forward(file_));
    EXPECT_FALSE(step_backward(file_));
}

TEST_F(TextBufferTest, CountsAroundTheCursor) {
    load("abc", "de");
    EXPECT_EQ(count_before(file_), 3u);
    EXPECT_EQ(count_after(file_), 2u);
    // 4096 bytes, minus the five the reset layout takes (2 + 3, as in the full-size test), minus
    // the five loaded characters.
    EXPECT_EQ(gap_size(file_), 4096u - 5 - 5);
    // count_from counts from a position through before_end. From text_start + 1 that is "bc", so
    // 2. A position in the gap gives no value.
    EXPECT_EQ(count_from(file_, file_.text_start + 1), 2u);
    EXPECT_EQ(count_from(file_, file_.before_end), 1u);
    EXPECT_FALSE(count_from(file_, file_.before_end + 1));
    // count_to counts from after_start through the given position inclusive. A position below
    // after_start, in the gap, gives no value.
    EXPECT_EQ(count_to(file_, file_.after_start), 1u);
    EXPECT_EQ(count_to(file_, file_.text_end), 2u);
    EXPECT_FALSE(count_to(file_, file_.after_start - 1));
    // A completely full gap makes gap_size return no value rather than 0.
    fill_gap('x', 0);
    EXPECT_FALSE(gap_size(file_));
}

TEST_F(TextBufferTest, ReadersExpandPackedPairsButNotGraphicsCodes) {
    load(Bytes{'q', 0xE1}, Bytes{0x8D, 0xE2, 0x0D});
    // The last stored byte is a packed pair, so the character just before the cursor is its
    // trailing space.
    EXPECT_EQ(char_before_cursor(file_), ' ');
    EXPECT_EQ(char_at_cursor(file_), 0x8D);  // a graphics code, not a line end
    // Carries the 0x8D across the gap. The after side now starts with the packed 0xE2, whose first
    // character is 'b'.
    move_forward_past(file_, file_.after_start);
    EXPECT_EQ(char_at_cursor(file_), 'b');
    EXPECT_EQ(char_before_cursor(file_), 0x8D);

    // Reading from the packed byte, the first call returns 'b' and leaves one character pending
    // (the space). Then come the text's CR and the sentinel.
    TextReader reader{file_.after_start, 0};
    EXPECT_EQ(next_char(file_, reader).ch, 'b');
    EXPECT_EQ(reader.pending, 1);
    ReadChar space = next_char(file_, reader);
    EXPECT_EQ(space.ch, ' ');
    EXPECT_FALSE(space.is_cr);
    EXPECT_TRUE(next_char(file_, reader).is_cr);
    EXPECT_TRUE(next_char(file_, reader).is_cr);  // the closing sentinel
    // After the sentinel the reader rests one byte beyond it, at text_end + 2.
    EXPECT_EQ(reader.pos, file_.text_end + 2);
    EXPECT_TRUE(next_char(file_, reader).is_cr);  // past the sentinel the reader stays put
    EXPECT_EQ(reader.pos, file_.text_end + 2);
}

TEST_F(TextBufferTest, ScansReportPositionFoundAndCountLeft) {
    load("ab\rcd\ref", "");
    TextPos s = file_.text_start;

    // The scan looks at s, s+1 and s+2, finds the CR at s+2, and reports the position after it. Of
    // the 8 bytes, 3 were used, leaving 5.
    ScanResult f = scan_forward(file_, s, 8, '\r');
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.pos, s + 3);  // one past the CR at s + 2
    EXPECT_EQ(f.count_left, 5u);
    f = scan_forward(file_, f.pos, f.count_left, '\r');
    EXPECT_EQ(f.pos, s + 6);
    EXPECT_EQ(f.count_left, 2u);
    f = scan_forward(file_, f.pos, f.count_left, '\r');
    // When nothing is found the whole count is used up, so count_left is 0.
    EXPECT_FALSE(f.found);
    EXPECT_EQ(f.count_left, 0u);
    // With a zero count no byte is examined, even though the byte at s is 'a'.
    EXPECT_FALSE(scan_forward(file_, s, 0, 'a').found);

    // The backward scan looks at s+7, s+6 and s+5 and finds the CR at s+5. 8 - 3 leaves 5.
    ScanResult b = scan_backward(file_, s + 7, 8, '\r');
    EXPECT_TRUE(b.found);
    EXPECT_EQ(b.pos, s + 4);  // one before the CR at s + 5
    EXPECT_EQ(b.count_left, 5u);
    // The scan examines s+1 and s, finds no CR, and stops at s - 1. The sentinel at s - 1 is never
    // examined.
    b = scan_backward(file_, s + 1, 2, '\r');
    EXPECT_FALSE(b.found);
    EXPECT_EQ(b.pos, s - 1);

    // Counts that reach past either end of the buffer are clipped to it.
    uint32_t top = static_cast<uint32_t>(memory_.size()) - 1;
    EXPECT_FALSE(scan_forward(file_, top - 1, 1000, 0x55).found);
    EXPECT_FALSE(scan_backward(file_, 1, 1000, 0x55).found);
    // Bytes 0 and 1 still hold the constructor's 0xEE. Finding a match proves that clipping stops
    // at the start of the buffer, not at text_start.
    EXPECT_TRUE(scan_backward(file_, 5, 1000, 0xEE).found);
}

// before and after are loaded unpacked. The *_packed fields are the bytes expected on each side
// after compress_text.
struct CompressCase {
    const char* name;
    Bytes before;
    Bytes after;
    Bytes before_packed;
    Bytes after_packed;
};

TEST_F(TextBufferTest, CompressionPacksSpacesIntoPlainCharactersOnly) {
    // Only a plain character or DEL followed by a space is packed. Control codes, the graphics
    // code 0x8D, bytes that are already packed, and a space with nothing in front of it all stay
    // as they are.
    const CompressCase cases[] = {
        {"a_space_b", bytes("a b"), {}, {0xE1, 'b'}, {}},
        {"a_space_b_after", {}, bytes("a b"), {}, {0xE1, 'b'}},
        {"two_spaces_before", bytes("x  y"), {}, {0xF8, 0x20, 'y'}, {}},
        // Downwards, the second space absorbs the first one's partner.
        {"two_spaces_after", {}, bytes("x  y"), {}, {'x', 0xA0, 'y'}},
        {"three_spaces_before", bytes("x   y"), {}, {0xF8, 0xA0, 'y'}, {}},
        {"three_spaces_after", {}, bytes("x   y"), {}, {0xF8, 0xA0, 'y'}},
        {"del_packs", Bytes{0x7F, ' '}, Bytes{0x7F, ' '}, {0xFF}, {0xFF}},
        {"controls_and_graphics_untouched",
         Bytes{0x01, ' ', 0x09, ' ', 0x1A, ' ', 0x8D, ' ', 0x00, ' ', 0x0D, ' '},
         Bytes{0x01, ' ', 0x09, ' ', 0x1A, ' ', 0x8D, ' ', 0x0C, ' '},
         Bytes{0x01, ' ', 0x09, ' ', 0x1A, ' ', 0x8D, ' ', 0x00, ' ', 0x0D, ' '},
         Bytes{0x01, ' ', 0x09, ' ', 0x1A, ' ', 0x8D, ' ', 0x0C, ' '}},
        {"packed_pair_keeps_following_space", Bytes{0xE1, ' '}, Bytes{0xE1, ' '}, Bytes{0xE1, ' '},
         Bytes{0xE1, ' '}},
        {"leading_space_stays", bytes(" a"), bytes(" a"), bytes(" a"), bytes(" a")},
    };
    // Each case is checked for the exact stored bytes, unchanged expanded text, a gap grown by
    // exactly the bytes saved, and sentinels still next to the text.
    for (const CompressCase& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.before, c.after);
        std::string original = text();
        uint32_t gap = gap_size(file_).value_or(0);
        compress_text(file_);
        EXPECT_EQ(stored_before(), c.before_packed);
        EXPECT_EQ(stored_after(), c.after_packed);
        EXPECT_EQ(text(), original);
        // For example, "a b" packs from 3 bytes to 2, so the gap grows by 1.
        EXPECT_EQ(gap_size(file_).value_or(0),
                  gap + c.before.size() + c.after.size() - c.before_packed.size() - c.after_packed.size());
        // Compression can shift the text area, but a CR sentinel must still sit just outside each
        // end.
        EXPECT_EQ(memory_[file_.text_start - 1], 0x0D);
        EXPECT_EQ(memory_[file_.text_end + 1], 0x0D);
    }
}

TEST_F(TextBufferTest, TypedTextCompressesAndReadsBack) {
    // Typed characters are stored plain. Packing happens only in compress_text.
    for (char c : std::string("a b")) ASSERT_TRUE(insert_char(file_, static_cast<uint8_t>(c)));
    EXPECT_EQ(stored_before(), bytes("a b"));
    compress_text(file_);
    EXPECT_EQ(stored_before(), (Bytes{0xE1, 'b'}));
    EXPECT_EQ(text(), "a b");
    // Moves the 'b' to the after side. The character before the cursor is then the packed pair's
    // space.
    move_back_to(file_, file_.before_end);
    EXPECT_EQ(char_before_cursor(file_), ' ');
    EXPECT_EQ(char_at_cursor(file_), 'b');
}

TEST_F(TextBufferTest, FullBufferCompressesBeforeReportingOutOfMemory) {
    // One free byte is left, and 'y' takes it. That insert sets modified to 0xFF.
    fill_gap('x', 1);
    file_.modified = 0;
    EXPECT_TRUE(insert_char(file_, 'y'));
    EXPECT_EQ(file_.modified, 0xFF);
    file_.modified = 0;
    Bytes before = stored_before();
    // With no free byte and no spaces to pack, every insert and ensure_room fails. The stored
    // bytes and modified stay unchanged.
    EXPECT_FALSE(insert_char(file_, 'z'));
    EXPECT_FALSE(insert_after(file_, 'z'));
    EXPECT_FALSE(ensure_room(file_));
    EXPECT_EQ(stored_before(), before);
    EXPECT_EQ(file_.modified, 0);

    // One space that can be packed is enough room for one more character.
    load("", "");
    put_before(file_, 'a');
    put_before(file_, ' ');
    fill_gap('x', 0);
    EXPECT_TRUE(insert_after(file_, 'q'));
    EXPECT_EQ(stored_before().front(), 0xE1);
    EXPECT_EQ(char_at_cursor(file_), 'q');
    EXPECT_FALSE(gap_size(file_));
}

TEST_F(TextBufferTest, SingleStepsSplitPackedPairsWithoutChangingTheText) {
    load(Bytes{}, Bytes{0xE1, 'b'});
    // Stepping over a packed pair splits it: 'a' goes before the cursor and a plain space stays
    // after. One stored byte becomes two.
    EXPECT_EQ(step_forward(file_), 'a');
    EXPECT_EQ(stored_before(), bytes("a"));
    EXPECT_EQ(stored_after(), bytes(" b"));
    EXPECT_EQ(step_forward(file_), ' ');
    EXPECT_EQ(text(), "a b");

    load(Bytes{0xE1}, Bytes{'b'});
    EXPECT_EQ(step_backward(file_), ' ');
    EXPECT_EQ(stored_before(), bytes("a"));
    EXPECT_EQ(stored_after(), bytes(" b"));
    EXPECT_EQ(step_backward(file_), 'a');
    EXPECT_EQ(text(), "a b");
    // At the start of the text there is nothing left to step over.
    EXPECT_FALSE(step_backward(file_));

    // A split needs a free byte; a plain step does not.
    load(Bytes{}, Bytes{0xE2, 'c'});
    fill_gap('x', 1);
    put_before(file_, 0xE1);
    EXPECT_FALSE(step_forward(file_));
    EXPECT_FALSE(step_backward(file_));
    EXPECT_EQ(stored_before().back(), 0xE1);
    EXPECT_EQ(stored_after(), (Bytes{0xE2, 'c'}));
    load(Bytes{'a'}, Bytes{'b'});
    fill_gap('x', 0);
    // A plain byte needs no extra room. Stepping back returns the last fill 'x', and stepping
    // forward returns the same byte again.
    EXPECT_EQ(step_backward(file_), 'x');
    EXPECT_EQ(step_forward(file_), 'x');
    EXPECT_EQ(stored_after(), bytes("b"));
}

TEST_F(TextBufferTest, MovesCarryTextAcrossTheGap) {
    load("one\rtwo", "three");
    TextPos start = file_.text_start;
    // Moves "two" (from start + 4 through before_end) to the after side, so the cursor sits just
    // after the CR.
    move_back_to(file_, start + 4);
    EXPECT_EQ(stored_before(), bytes("one\r"));
    EXPECT_EQ(stored_after(), bytes("twothree"));
    // Carries after_start through after_start + 4, that is "twoth", back to the before side.
    move_forward_past(file_, file_.after_start + 4);
    EXPECT_EQ(stored_before(), bytes("one\rtwoth"));
    EXPECT_EQ(stored_after(), bytes("ree"));

    // Positions on the wrong side of the gap, or outside the text, do nothing.
    move_back_to(file_, file_.before_end + 1);
    move_back_to(file_, file_.text_start - 1);
    move_forward_past(file_, file_.after_start - 1);
    move_forward_past(file_, file_.text_end + 1);
    EXPECT_EQ(stored_before(), bytes("one\rtwoth"));
    EXPECT_EQ(stored_after(), bytes("ree"));

    // With no gap the text stays where it is and only the cursor moves.
    fill_gap('-', 0);
    TextPos whole_end = file_.text_end;
    move_back_to(file_, file_.text_start);
    // With no gap, after_start is simply before_end + 1, so moving only shifts that boundary.
    EXPECT_EQ(file_.after_start, file_.text_start);
    move_forward_past(file_, whole_end);
    EXPECT_EQ(count_before(file_), whole_end - file_.text_start + 1);
    // The first nine bytes still read "one\rtwoth", which shows the text did not move.
    EXPECT_EQ(read_range(file_.text_start, file_.text_start + 8), "one\rtwoth");
}

TEST_F(TextBufferTest, ByteMovesRefuseRangesOutsideTheBuffer) {
    uint32_t size = static_cast<uint32_t>(memory_.size());
    // The arguments are source, count and distance. 2 bytes from size - 4 moved up 2 end at size -
    // 1. Moving them up 3 would reach size, and a source at size - 1 runs past the end.
    EXPECT_TRUE(move_bytes_up(file_, size - 4, 2, 2));
    EXPECT_FALSE(move_bytes_up(file_, size - 4, 2, 3));
    EXPECT_FALSE(move_bytes_up(file_, size - 1, 2, 0));
    // Moving down by 2 from offset 2 lands at 0. Moving down by 3 would go below the buffer.
    EXPECT_TRUE(move_bytes_down(file_, 2, 2, 2));
    EXPECT_FALSE(move_bytes_down(file_, 2, 2, 3));
    load("abcdef", "");
    ASSERT_TRUE(move_bytes_up(file_, file_.text_start, 4, 2));
    // The copy overlaps upward yet gives "ababcd" rather than "ababab", so the source is read as
    // if it were copied before any write.
    EXPECT_EQ(stored_before(), bytes("ababcd"));
    ASSERT_TRUE(move_bytes_down(file_, file_.text_start + 2, 4, 2));
    EXPECT_EQ(stored_before(), bytes("abcdcd"));
}

TEST_F(TextBufferTest, UndeleteSeparatorShiftsTheTopOfTheGap) {
    // Mark every gap byte with its offset so the shift is visible.
    load("a", "b");
    // Each gap byte holds the low byte of its own offset.
    for (TextPos p = file_.before_end + 1; p < file_.after_start; ++p) memory_[p] = static_cast<uint8_t>(p);
    Bytes old = memory_;
    TextPos top = file_.after_start;
    push_undelete_separator(file_);
    EXPECT_EQ(memory_[top - 1], 0x0D);
    // Every byte in the 0x800 bytes below after_start moves down one place. The lowest of them is
    // dropped, and a CR takes the top byte.
    for (TextPos p = top - 0x800; p < top - 1; ++p) ASSERT_EQ(memory_[p], old[p + 1]) << p;
    EXPECT_EQ(memory_[top - 0x801], old[top - 0x801]);  // older bytes are not carried
    EXPECT_EQ(file_.after_start, top);
    EXPECT_EQ(stored_after(), bytes("b"));

    struct Tiny {
        uint32_t gap;
        Bytes expected;  // the gap bytes afterwards
    };
    // The moved window is cut to the gap. With one free byte nothing changes. With two, '1' is
    // dropped, '2' moves down and a CR is written. With three, '2' and '3' move down.
    const Tiny cases[] = {{0, {}}, {1, {'1'}}, {2, {'2', 0x0D}}, {3, {'2', '3', 0x0D}}};
    for (const Tiny& c : cases) {
        SCOPED_TRACE(c.gap);
        load("a", "b");
        fill_gap('x', c.gap);
        for (uint32_t i = 0; i < c.gap; ++i) memory_[file_.before_end + 1 + i] = static_cast<uint8_t>('1' + i);
        push_undelete_separator(file_);
        EXPECT_EQ(Bytes(memory_.begin() + file_.before_end + 1, memory_.begin() + file_.after_start), c.expected);
        EXPECT_EQ(stored_after(), bytes("b"));
    }

    // A deleted character goes into a lone free byte too.
    load("a", "b");
    fill_gap('x', 1);
    // Writes 'q' into the top free byte. gap_size still reports 1, so undelete storage does not
    // count against the gap.
    push_undelete_byte(file_, 'q');
    EXPECT_EQ(memory_[file_.after_start - 1], 'q');
    EXPECT_EQ(gap_size(file_), 1u);
}

struct LineStartCase {
    const char* before;
    uint32_t n;
    LineStartKind kind;
    // Offset from text_start.
    uint32_t pos;  // from text_start
    // How many of the n lines requested the text could not supply.
    uint32_t missing;
};

TEST_F(TextBufferTest, LineStartBack) {
    // n counts lines back, including the cursor's own line. In "ab\rcd\ref", n=3 reaches
    // text_start, and n=5 stops there as well with 5 - 3 = 2 missing. A cursor just after a CR
    // reports at_line_start at its own position. In "\rx" the empty first line counts, so n=2
    // misses nothing.
    const LineStartCase cases[] = {
        {"", 1, LineStartKind::no_text_before, 0, 0},
        {"ab\rcd\r", 1, LineStartKind::at_line_start, 6, 0},
        {"ab\rcd\r", 2, LineStartKind::found, 3, 0},
        {"ab\rcd\ref", 1, LineStartKind::found, 6, 0},
        {"ab\rcd\ref", 2, LineStartKind::found, 3, 0},
        {"ab\rcd\ref", 3, LineStartKind::text_start, 0, 0},
        {"ab\rcd\ref", 5, LineStartKind::text_start, 0, 2},
        {"abc", 1, LineStartKind::text_start, 0, 0},
        {"\rx", 2, LineStartKind::text_start, 0, 0},
    };
    for (const LineStartCase& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " n=" + std::to_string(c.n));
        // The after side holds text too, which shows the backward search ignores it.
        load(c.before, "zz\r");
        LineStart r = line_start_back(file_, c.n);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.pos, file_.text_start + c.pos);
        EXPECT_EQ(r.lines_missing, c.missing);
    }
}

struct LineEndCase {
    const char* after;
    uint32_t n;
    LineEndKind kind;
    // Offset from after_start.
    uint32_t pos;  // from after_start
    // The number of CRs passed.
    uint32_t lines;
};

TEST_F(TextBufferTest, LineEndForward) {
    // With too few CRs, last_line stops at the start of the unterminated last line. "ab\rcd\ref"
    // with n=4 ends at "ef", after_start + 6, having passed 2 CRs. "abc" has no CR at all and
    // reports no_line_end.
    const LineEndCase cases[] = {
        {"", 1, LineEndKind::no_text_after, 0, 0},
        {"abc", 1, LineEndKind::no_line_end, 0, 0},
        {"ab\rcd\ref", 1, LineEndKind::found, 3, 1},
        {"ab\rcd\ref", 2, LineEndKind::found, 6, 2},
        {"ab\rcd\ref", 4, LineEndKind::last_line, 6, 2},
        {"ab\r", 1, LineEndKind::found, 3, 1},
    };
    for (const LineEndCase& c : cases) {
        SCOPED_TRACE(std::string(c.after) + " n=" + std::to_string(c.n));
        load("x\r", c.after);
        LineEnd r = line_end_forward(file_, c.n);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.pos, file_.after_start + c.pos);
        EXPECT_EQ(r.lines, c.lines);
    }
}

struct PageCase {
    uint8_t mode;
    uint8_t page_length;
    uint32_t ff_line;  // line holding the form feed
    uint16_t expected; // line_number just after it
};

TEST_F(TextBufferTest, FormFeedMovesToTheFirstLineOfTheNextPage) {
    const PageCase cases[] = {
        {'A', 56, 3, 57},   {'A', 56, 56, 57}, {'A', 56, 57, 113},
        {'W', 56, 1, 57},   {'N', 56, 3, 3},   {'A', 0, 3, 3},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << int{c.page_length} << " " << c.ff_line);
        file_.file_mode = c.mode;
        // ff_line - 1 CRs put the form feed on line ff_line.
        load(std::string(c.ff_line - 1, '\r') + "\f", "");
        recount_lines(file_, c.page_length);
        EXPECT_EQ(file_.line_number, c.expected);
        EXPECT_EQ(next_page_line(static_cast<uint16_t>(c.ff_line), c.page_length),
                  c.mode == 'N' ? 57 : c.expected);
    }
}

TEST_F(TextBufferTest, LineCountsFollowLongMoves) {
    load("a\rb\rc\rd\re", "");
    recount_lines(file_, 56);
    EXPECT_EQ(file_.line_number, 5);

    TextPos old = file_.after_start;
    move_back_to(file_, file_.text_start + 2);  // to the start of line 2
    // old is the cursor's position before the move. The one CR between the new cursor and old
    // takes the count from 5 to 2.
    count_lines_back(file_, old, 56);
    EXPECT_EQ(file_.line_number, 2);

    // The first position the carried bytes will occupy.
    old = file_.before_end + 1;
    // The carried bytes are "b\rc\r", two CRs, so the count goes from 2 to 4.
    move_forward_past(file_, file_.after_start + 3);  // past the CR ending line 3
    count_lines_from(file_, old, 56);
    EXPECT_EQ(file_.line_number, 4);

    // A form feed passed backwards forces a recount, so the page rule is respected.
    load(std::string(9, '\r') + "\f\rx", "");
    recount_lines(file_, 56);
    EXPECT_EQ(file_.line_number, 58);
    old = file_.after_start;
    move_back_to(file_, file_.text_start + 5);
    count_lines_back(file_, old, 56);
    // Five CRs are crossed on the way back. Subtracting them from 58 would give 53, but the result
    // is 6.
    EXPECT_EQ(file_.line_number, 6);

    // Without pages a form feed is just a character.
    file_.file_mode = 'N';
    load(std::string(9, '\r') + "\f\rx", "");
    recount_lines(file_, 56);
    EXPECT_EQ(file_.line_number, 11);
    old = file_.after_start;
    move_back_to(file_, file_.text_start + 5);
    count_lines_back(file_, old, 56);
    EXPECT_EQ(file_.line_number, 6);
}

class BlockTest : public TextBufferTest {
protected:
    // A 16-byte transfer buffer filled with 0xEE, so unwritten bytes show.
    BlockTest() : xfer_memory_(16, 0xEE) {}
    XferBuffer xfer() { return {xfer_memory_.data(), static_cast<uint32_t>(xfer_memory_.size())}; }
    Bytes xfer_memory_;
};

TEST_F(BlockTest, CopyOutDropsMarkersPacksSpacesAndTerminates) {
    load(Bytes{'a', 0x1A, ' ', 'b', ' ', ' ', 0x8D, ' ', 0xE3, ' '}, {});
    // 0x1A markers are dropped from the copy. "a " and "b " then pack. The second space, the
    // graphics code, and the already packed byte with its space are kept. 0x1A terminates the
    // copy, and the returned 7 counts only the bytes before it.
    auto n = copy_block_out(file_, file_.text_start, 10, xfer());
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 7u);
    EXPECT_EQ(Bytes(xfer_memory_.begin(), xfer_memory_.begin() + 8),
              (Bytes{0xE1, 0xE2, ' ', 0x8D, ' ', 0xE3, ' ', 0x1A}));
}

TEST_F(BlockTest, CopyOutFailuresWriteNothing) {
    load(Bytes(20, 'a'), {});
    Bytes untouched = xfer_memory_;
    // 16 bytes plus the terminator would not fit in 16. 15 plus the terminator fill it exactly.
    EXPECT_FALSE(copy_block_out(file_, file_.text_start, 16, xfer()));  // not below xfer_size
    EXPECT_TRUE(copy_block_out(file_, file_.text_start, 15, xfer()));
    // Restores the transfer buffer, since the successful copy wrote into it.
    xfer_memory_ = untouched;
    load(Bytes{'a', 0x1A, 0x1A, 0x1A}, {});
    // A range holding only 0x1A markers is refused.
    EXPECT_FALSE(copy_block_out(file_, file_.text_start + 1, 3, xfer()));
    // A range running past the end of memory is refused.
    EXPECT_FALSE(copy_block_out(file_, static_cast<TextPos>(memory_.size()) - 2, 3, xfer()));
    EXPECT_EQ(xfer_memory_, untouched);
}

TEST_F(BlockTest, InsertInNeedsOneByteMoreThanTheContents) {
    const Bytes contents = bytes("hello");
    std::copy(contents.begin(), contents.end(), xfer_memory_.begin());
    xfer_memory_[contents.size()] = 0x1A;

    load("<", ">");
    fill_gap('x', 5);
    // The 5-byte block needs a gap of 6. With a gap of 5 nothing is inserted.
    EXPECT_FALSE(insert_block_in(file_, xfer()));
    EXPECT_EQ(stored_after(), bytes(">"));

    load("<", ">");
    fill_gap('x', 6);
    ASSERT_TRUE(insert_block_in(file_, xfer()));
    EXPECT_EQ(stored_after(), bytes("hello>"));
    EXPECT_EQ(stored_before().back(), 'x');  // the cursor stays before the block
    EXPECT_EQ(gap_size(file_), 1u);

    // A terminator in the first byte is an empty block. It succeeds and changes nothing.
    xfer_memory_[0] = 0x1A;
    load("<", ">");
    EXPECT_TRUE(insert_block_in(file_, xfer()));
    EXPECT_EQ(stored_after(), bytes(">"));

    // No 0x1A within the 16 bytes means no block end, so the insert fails.
    std::fill(xfer_memory_.begin(), xfer_memory_.end(), 'q');  // no terminator
    EXPECT_FALSE(insert_block_in(file_, xfer()));
    EXPECT_EQ(stored_after(), bytes(">"));
}

struct ColumnCase {
    const char* name;
    Bytes before;
    uint8_t mask;
    uint16_t column;
};

TEST_F(TextBufferTest, CursorColumnExpandsTabsAndPackedPairs) {
    // Columns are 1-based and counted from the last CR. A tab goes to the next stop after the
    // column: with mask 7, column 4 goes to 9 and column 9 goes to 17. With mask 3, column 2 goes
    // to 5. A packed pair takes two columns and the graphics code one.
    const ColumnCase cases[] = {
        {"empty", {}, 7, 1},
        {"after_cr", bytes("abc\r"), 7, 1},
        {"plain", bytes("abc"), 7, 4},
        {"own_line_only", bytes("xxxxxxxxxx\rab"), 7, 3},
        {"tab_at_start", bytes("\t"), 7, 9},
        {"tab_mid_stop", bytes("abc\t"), 7, 9},
        {"tab_on_stop", bytes("abcdefgh\t"), 7, 17},
        {"tab_mask_3", bytes("a\t"), 3, 5},
        {"packed_pair", Bytes{0xE1, 'b'}, 7, 4},
        {"packed_before_tab", Bytes{0xE1, 0xE2, 0xE3, 0xE4, '\t'}, 7, 17},
        {"graphics_one_column", Bytes{0x8D}, 7, 2},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The after side never affects the column.
        load(c.before, bytes("tail"));
        EXPECT_EQ(compute_cursor_col(file_, c.mask), c.column);
    }
}

}  // namespace
}  // namespace koz
