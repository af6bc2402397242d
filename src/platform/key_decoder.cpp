#include "platform/key_decoder.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace koz::platform {

namespace {

using namespace std::literals;

constexpr unsigned char esc = 0x1B;
constexpr BiosKey esc_key{esc, 0x01};

// The US layout by scan code, from scan 0x02 on; '\0' where a key types nothing printable.
constexpr uint8_t first_layout_scan = 0x02;
constexpr std::string_view us_plain = "1234567890-=\0\0qwertyuiop[]\0\0asdfghjkl;'`\0\\zxcvbnm,./"sv;
constexpr std::string_view us_shifted = "!@#$%^&*()_+\0\0QWERTYUIOP{}\0\0ASDFGHJKL:\"~\0|ZXCVBNM<>?"sv;
static_assert(us_plain.size() == us_shifted.size());

constexpr std::array<uint8_t, 128> printable_scans = [] {
    std::array<uint8_t, 128> scans{};
    for (std::size_t i = 0; i < us_plain.size(); ++i) {
        const auto scan = static_cast<uint8_t>(first_layout_scan + i);
        if (us_plain[i] != '\0') scans[static_cast<unsigned char>(us_plain[i])] = scan;
        if (us_shifted[i] != '\0') scans[static_cast<unsigned char>(us_shifted[i])] = scan;
    }
    scans[' '] = 0x39;
    return scans;
}();

// Pre: 0x01 <= c <= 0x1F.
uint8_t control_scan(unsigned char c) {
    switch (c) {
        case 0x08: return 0x0E;  // terminals send ^H for Backspace
        case 0x09: return 0x0F;  // Tab
        case 0x0D: return 0x1C;  // Enter
        case 0x1B: return 0x01;  // Esc
        case 0x1C: return 0x2B;  // ^\ .
        case 0x1D: return 0x1B;  // ^]
        case 0x1E: return 0x07;  // ^^ is Ctrl-6
        case 0x1F: return 0x0C;  // ^_ is Ctrl--
        default: return printable_scans['a' + c - 1];  // ^A..^Z sit on their letters
    }
}

// Alt with a printable key: the key's own scan code, except that the BIOS moves the
// digit row (1-9, 0, -, =) to 0x78-0x83.
uint8_t alt_scan(unsigned char c) {
    const uint8_t scan = printable_scans[c];
    return scan >= 0x02 && scan <= 0x0D ? static_cast<uint8_t>(scan + 0x76) : scan;
}

// Modifier bits of an xterm modifier parameter (parameter - 1).
constexpr unsigned mod_shift = 1;
constexpr unsigned mod_alt = 2;
constexpr unsigned mod_ctrl = 4;

unsigned modifier_bits(int param) { return param > 1 ? static_cast<unsigned>(param - 1) : 0; }

struct EditKey {
    uint8_t plain;
    uint8_t ctrl;  // 0: Ctrl gives the plain key
};
constexpr EditKey key_up{0x48, 0}, key_down{0x50, 0}, key_right{0x4D, 0x74}, key_left{0x4B, 0x73},
    key_home{0x47, 0x77}, key_end{0x4F, 0x75}, key_ins{0x52, 0}, key_del{0x53, 0},
    key_pgup{0x49, 0x84}, key_pgdn{0x51, 0x76};

// Shift (or any other combination) leaves the plain key.
BiosKey edit_key(EditKey key, unsigned mods) {
    return {0, mods == mod_ctrl && key.ctrl != 0 ? key.ctrl : key.plain};
}

// Pre: 1 <= n <= 10.
BiosKey function_key(int n, unsigned mods) {
    int base = 0x3A;
    if (mods == mod_shift) base = 0x53;
    if (mods == mod_ctrl) base = 0x5D;
    if (mods == mod_alt) base = 0x67;
    return {0, static_cast<uint8_t>(base + n)};
}

bool is_parameter(char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final(char c) { return c >= 0x40 && c <= 0x7E; }

// The two leading parameters of a sequence; 0 stands for an absent one. Sub-parameters
// after ':' are skipped; a private marker or a third parameter means no key of ours.
struct Parameters {
    std::array<int, 2> values{};
    std::size_t count = 0;
    bool usable = true;
};

// Pre: `bytes` holds parameter bytes only.
Parameters parse_parameters(std::string_view bytes) {
    Parameters p;
    if (bytes.empty()) return p;
    p.count = 1;
    bool in_sub = false;
    for (const char c : bytes) {
        if (c == ';') {
            if (++p.count > p.values.size()) return {{}, 0, false};
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else if (c >= '0' && c <= '9') {
            int& v = p.values[p.count - 1];
            if (!in_sub) v = std::min(v * 10 + (c - '0'), 10000);  // saturate; no overflow
        } else {
            return {{}, 0, false};
        }
    }
    return p;
}

// The keys a sequence names by its final letter alone (CSI and SS3 alike).
std::optional<BiosKey> letter_key(char final, unsigned mods) {
    switch (final) {
        case 'A': return edit_key(key_up, mods);
        case 'B': return edit_key(key_down, mods);
        case 'C': return edit_key(key_right, mods);
        case 'D': return edit_key(key_left, mods);
        case 'H': return edit_key(key_home, mods);
        case 'F': return edit_key(key_end, mods);
        case 'P': return function_key(1, mods);
        case 'Q': return function_key(2, mods);
        case 'R': return function_key(3, mods);
        case 'S': return function_key(4, mods);
        default: return std::nullopt;
    }
}

std::optional<BiosKey> tilde_key(int code, unsigned mods) {
    switch (code) {
        case 1:
        case 7: return edit_key(key_home, mods);
        case 2: return edit_key(key_ins, mods);
        case 3: return edit_key(key_del, mods);
        case 4:
        case 8: return edit_key(key_end, mods);
        case 5: return edit_key(key_pgup, mods);
        case 6: return edit_key(key_pgdn, mods);
        default: break;
    }
    if (code >= 11 && code <= 15) return function_key(code - 10, mods);
    if (code >= 17 && code <= 21) return function_key(code - 11, mods);  // 16 is skipped
    return std::nullopt;
}

// Pre: 'a' <= final <= 'd'.
char upper_arrow(char final) { return static_cast<char>(final - 'a' + 'A'); }

// rxvt marks a modified editing or function key by its final instead of a parameter.
std::optional<unsigned> rxvt_tilde_modifiers(char final) {
    switch (final) {
        case '$': return mod_shift;
        case '^': return mod_ctrl;
        case '@': return mod_ctrl | mod_shift;
        default: return std::nullopt;
    }
}

std::optional<BiosKey> csi_key(char final, const Parameters& p) {
    if (!p.usable) return std::nullopt;
    const unsigned mods = modifier_bits(p.values[1]);
    if (final == '~') return tilde_key(p.values[0], mods);
    if (const auto rxvt_mods = rxvt_tilde_modifiers(final)) {
        if (p.count != 1) return std::nullopt;
        return tilde_key(p.values[0], *rxvt_mods);
    }
    if (p.values[0] > 1) return std::nullopt;
    // rxvt sends Shift with an arrow as the lower-case letter.
    if (final >= 'a' && final <= 'd' && p.count == 0) return letter_key(upper_arrow(final), mod_shift);
    return letter_key(final, mods);
}

std::optional<BiosKey> ss3_key(char final, const Parameters& p) {
    if (!p.usable) return std::nullopt;
    if (final == 'k') return BiosKey{'+', 0x4E};  // grey + (keypad application mode)
    if (final == 'm') return BiosKey{'-', 0x4A};  // grey -
    // The rest of the keypad in application mode types what its keys show, with the keypad's
    // own scan codes, so that the digits can be the editing keys under them when Num Lock is off.
    if (final == 'M') return BiosKey{0x0D, 0x1C};
    constexpr std::string_view keypad_finals = "jlnopqrstuvwxyX";
    constexpr std::string_view keypad_chars = "*,./0123456789=";
    constexpr std::array<uint8_t, 15> keypad_scans{0x37, 0x33, 0x53, 0x35, 0x52, 0x4F, 0x50, 0x51,
                                                   0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x0D};
    if (const auto at = keypad_finals.find(final); at != std::string_view::npos)
        return BiosKey{static_cast<unsigned char>(keypad_chars[at]), keypad_scans[at]};
    // rxvt sends Ctrl with an arrow as SS3 and the lower-case letter.
    if (final >= 'a' && final <= 'd' && p.count == 0) return letter_key(upper_arrow(final), mod_ctrl);
    // Old xterms put the modifier alone (ESC O 5 P), newer ones after "1;".
    return letter_key(final, modifier_bits(p.values[p.count == 2 ? 1 : 0]));
}

// What the bytes at the front of the buffer amount to.
struct Step {
    enum class Kind { key, drop, need_more };
    Kind kind = Kind::need_more;
    std::size_t length = 0;  // bytes decided, at least 1 unless need_more
    BiosKey key{};
};

Step key_step(BiosKey key, std::size_t length) { return {Step::Kind::key, length, key}; }
Step drop(std::size_t length) { return {Step::Kind::drop, length, {}}; }
Step need_more() { return {}; }

// What the decoder's owner has set that changes how bytes read.
struct Context {
    const std::vector<KeySequence>& terminal_keys;
    bool accept_pc_characters;
};

constexpr std::string_view paste_start = "\x1B[200~";
constexpr std::string_view paste_end = "\x1B[201~";

// In each decoder below, `s` is not empty and `complete` means no byte will join it.

// A typed character outside ASCII never becomes a key of its own: its PC code would read as an
// extended key. Only where the editor asks for a character code does it arrive as one.
Step decode_utf8_key(std::string_view s, bool complete, bool accept_pc_characters) {
    const Utf8Step u = decode_utf8(s);
    switch (u.status) {
        case Utf8Step::Status::ok:
            if (const auto code = utf8_to_cp437_high(u.code_point); code && accept_pc_characters)
                return key_step({*code, 0}, u.length);
            return drop(u.length);
        case Utf8Step::Status::incomplete: return complete ? drop(u.length) : need_more();
        case Utf8Step::Status::invalid: break;
    }
    return drop(u.length);
}

// Pre: s starts with ESC [.
Step decode_csi(std::string_view s, bool complete) {
    // The Linux console sends F1-F5 as ESC [ [ A..E, where '[' would end a plain CSI.
    if (s.size() > 2 && s[2] == '[') {
        if (s.size() == 3) return complete ? drop(3) : need_more();
        if (s[3] >= 'A' && s[3] <= 'E') return key_step(function_key(s[3] - 'A' + 1, 0), 4);
        return drop(is_final(s[3]) ? 4 : 3);
    }
    // A mouse report: three bytes of button and position follow, whatever their values.
    // Nothing here asks for them, but an earlier program may have left reporting on.
    if (s.size() > 2 && s[2] == 'M') {
        constexpr std::size_t report_length = 6;
        if (s.size() >= report_length) return drop(report_length);
        return complete ? drop(s.size()) : need_more();
    }
    std::size_t i = 2;
    while (i < s.size() && is_parameter(s[i])) ++i;
    const std::size_t parameters_end = i;
    // rxvt ends Shift with an editing key in '$', elsewhere an intermediate byte.
    const bool rxvt_shift = i > 2 && i < s.size() && s[i] == '$';
    while (!rxvt_shift && i < s.size() && is_intermediate(s[i])) ++i;
    if (i == s.size()) return complete ? drop(i) : need_more();
    // A stray byte ends the sequence unfinished and is decoded on its own.
    if (!rxvt_shift && !is_final(s[i])) return drop(i);
    const bool has_intermediates = i > parameters_end;
    const auto key = has_intermediates ? std::nullopt
                                       : csi_key(s[i], parse_parameters(s.substr(2, parameters_end - 2)));
    return key ? key_step(*key, i + 1) : drop(i + 1);
}

// Pre: s starts with ESC O.
Step decode_ss3(std::string_view s, bool complete) {
    const BiosKey alt_o{0, alt_scan('O')};
    std::size_t i = 2;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i == s.size() && !complete) return need_more();
    // ESC O with nothing fitting after it is what the terminal sends for Alt-O.
    if (i == s.size() || !is_final(s[i])) return i == 2 ? key_step(alt_o, 2) : drop(i);
    const auto key = ss3_key(s[i], parse_parameters(s.substr(2, i - 2)));
    return key ? key_step(*key, i + 1) : drop(i + 1);
}

// Pre: s starts with ESC.
Step decode_escape(std::string_view s, bool complete) {
    if (s.size() == 1) return complete ? key_step(esc_key, 1) : need_more();
    const auto c = static_cast<unsigned char>(s[1]);
    if (c == '[') return decode_csi(s, complete);
    if (c == 'O') return decode_ss3(s, complete);
    if (c > 0x20 && c < 0x7F) return key_step({0, alt_scan(c)}, 2);
    if (c >= 0x80) {
        // Alt with a character no US key types: nothing, dropped with its ESC.
        const Step rest = decode_utf8_key(s.substr(1), complete, false);
        return rest.kind == Step::Kind::need_more ? rest : drop(1 + rest.length);
    }
    // ESC, a control key, space or DEL after ESC: the ESC was the Esc key, and the next
    // byte is decoded afresh so that Esc ^S stays two keys.
    return key_step(esc_key, 1);
}

// The terminal's own strings win over the built-in table; the longest that matches is taken.
std::optional<Step> decode_terminal_key(std::string_view s, bool complete, const std::vector<KeySequence>& keys) {
    const KeySequence* best = nullptr;
    bool longer_possible = false;
    for (const KeySequence& k : keys) {
        if (s.starts_with(k.bytes)) {
            if (best == nullptr || k.bytes.size() > best->bytes.size()) best = &k;
        } else if (std::string_view(k.bytes).starts_with(s)) {
            longer_possible = true;
        }
    }
    if (longer_possible && !complete) return need_more();
    if (best != nullptr) return key_step(best->key, best->bytes.size());
    return std::nullopt;
}

Step decode(std::string_view s, bool complete, const Context& context) {
    const auto c = static_cast<unsigned char>(s.front());
    if (c == esc) {
        if (s.starts_with(paste_start)) return key_step(paste_key, paste_start.size());
        if (paste_start.starts_with(s) && !complete) return need_more();
        const Step built_in = decode_escape(s, complete);
        const auto terminal = decode_terminal_key(s, complete, context.terminal_keys);
        // A longer sequence of the built-in table is not cut short by a shorter string of the
        // terminal's.
        if (!terminal || built_in.kind == Step::Kind::need_more) return built_in;
        if (terminal->kind == Step::Kind::key && built_in.length > terminal->length) return built_in;
        return *terminal;
    }
    if (c == 0x00) return key_step({0, 0x03}, 1);  // Ctrl-2
    if (c == 0x7F) return key_step({0x7F, 0x0E}, 1);
    if (c < 0x20) return key_step({c, control_scan(c)}, 1);
    if (c < 0x80) return key_step({c, printable_scans[c]}, 1);
    return decode_utf8_key(s, complete, context.accept_pc_characters);
}

}  // namespace

BiosKey with_num_lock(BiosKey key, bool num_lock_on) {
    const bool digit_or_point = (key.ch >= '0' && key.ch <= '9') || key.ch == '.';
    const bool keypad = key.scan >= 0x47 && key.scan <= 0x53 && key.scan != 0x4A && key.scan != 0x4E;
    if (num_lock_on || !digit_or_point || !keypad) return key;
    return {0, key.scan};
}

void KeyDecoder::push(std::string_view bytes, Millis now) {
    if (bytes.empty()) return;
    // Whatever waited past its deadline is decided without these bytes. A paste has no
    // deadline: it ends only with its closing sequence.
    if (pending() && !in_paste_ && now >= last_arrival_ + escape_timeout) sealed_ = buffer_.size();
    if (head_ >= buffer_.size()) {
        buffer_.clear();
        head_ = sealed_ = 0;
    } else if (head_ >= 4096 && head_ * 2 >= buffer_.size()) {
        // Compact now and then, so a long paste costs linear time, not quadratic.
        buffer_.erase(0, head_);
        sealed_ = sealed_ > head_ ? sealed_ - head_ : 0;
        head_ = 0;
    }
    buffer_.append(bytes);
    last_arrival_ = now;
}

std::optional<BiosKey> KeyDecoder::next(Millis now) {
    const bool expired = now >= last_arrival_ + escape_timeout;
    const Context context{terminal_keys_, accept_pc_characters_};
    while (pending()) {
        if (in_paste_) return next_in_paste();
        const bool sealed = head_ < sealed_;
        const std::size_t end = sealed ? sealed_ : buffer_.size();
        const Step step =
            decode(std::string_view(buffer_).substr(head_, end - head_), sealed || expired, context);
        if (step.kind == Step::Kind::need_more) return std::nullopt;
        head_ += step.length;
        if (step.kind == Step::Kind::key && step.key == paste_key) {
            in_paste_ = true;
            paste_.clear();
            sealed_ = std::min(sealed_, head_);
            continue;
        }
        if (step.kind == Step::Kind::key) return step.key;
    }
    return std::nullopt;
}

// Pre: a paste has begun. Takes its bytes as they come, literally, until the closing sequence.
std::optional<BiosKey> KeyDecoder::next_in_paste() {
    const std::string_view rest = std::string_view(buffer_).substr(head_);
    const std::size_t end = rest.find(paste_end);
    // Without the end in sight, keep back what could be the start of a split closing sequence.
    std::size_t take = end;
    if (end == std::string_view::npos) {
        take = rest.size();
        for (std::size_t keep = std::min(rest.size(), paste_end.size() - 1); keep > 0; --keep) {
            if (paste_end.starts_with(rest.substr(rest.size() - keep))) {
                take = rest.size() - keep;
                break;
            }
        }
    }
    paste_.append(rest.substr(0, std::min(take, max_paste - std::min(max_paste, paste_.size()))));
    head_ += take;
    if (end == std::string_view::npos) return std::nullopt;
    head_ += paste_end.size();
    in_paste_ = false;
    pastes_.push_back(std::move(paste_));
    paste_.clear();
    return paste_key;
}

std::optional<Millis> KeyDecoder::deadline() const {
    if (!pending() || in_paste_) return std::nullopt;
    return last_arrival_ + escape_timeout;
}

void KeyDecoder::set_terminal_keys(std::vector<KeySequence> keys) {
    std::erase_if(keys, [](const KeySequence& k) { return k.bytes.size() < 2 || k.bytes[0] != esc; });
    terminal_keys_ = std::move(keys);
}

std::string KeyDecoder::take_paste() { return take_oldest(pastes_); }

}  // namespace koz::platform
