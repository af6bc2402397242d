// Random keys on the scripted platform: after every key the text buffer keeps its layout and,
// whenever the editor waits in its main loop, the window shows exactly what a fresh full
// redraw of the same state shows. At the end a save writes exactly the text the buffer holds.
//
// Fixed seeds keep CI repeatable. KOZ_SOAK_KEYS sets the keys per seed (more for a long run),
// KOZ_SOAK_SEED runs one seed only. A failure prints the seed and the shortest key sequence
// found that still fails ("+" after a key: the next came in the same burst); KOZ_SOAK_REPLAY
// replays such a list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "buffer/load_save.h"
#include "buffer/text_buffer.h"
#include "config/installation_block.h"
#include "core/editor.h"
#include "core/startup.h"
#include "platform/scripted_platform.h"
#include "screen/screen.h"
#include "support/host_files.h"

namespace koz::test {
namespace {

// Hands the editor its next key from inside its wait, so that prompts and messages get their
// answers as typed, and checks the state there. It knows whether the editor is waiting in its
// main loop (only that wait asks for a resize) or inside a command, where a prompt or a message
// may stand on the screen.
class SoakPlatform : public platform::ScriptedPlatform {
public:
    using ScriptedPlatform::ScriptedPlatform;
    bool main_wait = false;
    std::function<void()> on_wait;  // pushes a key or a resize, or throws ScriptIdle to stop
    bool take_resize() override {
        main_wait = true;
        return ScriptedPlatform::take_resize();
    }
    platform::BiosKey bios_read_key() override {
        main_wait = false;
        return ScriptedPlatform::bios_read_key();
    }
    void wait_for_event() override {
        if (keys_left() == 0 && on_wait) {
            on_wait();
            return;
        }
        ScriptedPlatform::wait_for_event();
    }
};

// One step of a run: a key (editor key code) or a resize to columns x rows.
struct Action {
    uint8_t code = 0;
    uint8_t columns = 0, rows = 0;  // 0: a key
    bool burst = false;             // the next action comes before the editor waits again
};

struct Fixture {
    const char* name;
    std::string file;  // the file's bytes
    std::string tail;  // the command tail
    int columns, rows;
};

std::vector<Fixture> fixtures() {
    std::string w, a, n, full;
    for (int i = 0; i < 40; ++i) {
        // Words with soft returns and soft spaces, a hard paragraph end now and then.
        w += "Th\xe5 quick brow\xee fox jump\xf3 ov\xe5r the lazy dog \x8d\n";
        w += "\xa0\xa0ne\xf8 line ";
        w += (i % 5 == 4) ? "end.\r\n\r\n" : "\x8d\n";
    }
    for (int i = 0; i < 50; ++i)
        a += "Line " + std::to_string(i) + "\twith a tab, \x82 graphics \xb3 and a long tail of words that runs past the edge of a small screen\r\n";
    for (int i = 0; i < 60; ++i) n += std::string(static_cast<size_t>(i % 6) * 4, ' ') + "code(" + std::to_string(i) + ");\r\n";
    // Almost full: little room is left, so typing soon runs out of memory.
    while (full.size() < 64000) full += std::string(62, 'x') + "\r\n";
    return {{"w", w, "DOC.TXT/W", 80, 25},
            {"a", a, "PLAIN.TXT/A", 40, 10},
            {"n", n, "PROG.C/N", 80, 25},
            {"full", full, "FULL.TXT/N", 80, 25}};
}

// Keys that matter: commands with their prefixes, text, Enter, Esc, extended keys.
Action random_action(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Action a;
    // Now and then keys arrive in a burst, as typed ahead: drawing is put off meanwhile.
    a.burst = pick(6) == 0;
    const int kind = pick(100);
    if (kind < 35) {
        a.code = static_cast<uint8_t>("etaoin shrdlu ETAOIN 0123.,-"[pick(28)]);
    } else if (kind < 42) {
        a.code = 0x0D;
    } else if (kind < 47) {
        a.code = 0x1B;
    } else if (kind < 72) {
        // Control keys, the prefixes among them more often.
        static constexpr uint8_t prefixes[] = {0x0B, 0x11, 0x0F};
        a.code = pick(3) == 0 ? prefixes[pick(3)] : static_cast<uint8_t>(1 + pick(31));
    } else if (kind < 92) {
        static constexpr uint8_t common[] = {0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x49, 0x51, 0x52, 0x53,
                                             0x73, 0x74, 0x77, 0x75, 0x84, 0x76, 0x4E, 0x4A};
        a.code = static_cast<uint8_t>(0x80 | (pick(4) == 0 ? 1 + pick(0x7F) : common[pick(sizeof common)]));
    } else if (kind < 98) {
        // A second key of a prefix as often typed: a letter.
        a.code = static_cast<uint8_t>('a' + pick(26));
    } else {
        // Tiny screens too: no size may leave a stale row.
        static constexpr uint8_t sizes[][2] = {{80, 25}, {40, 10}, {132, 50}, {100, 40}, {20, 5}, {10, 3}};
        const auto& s = sizes[pick(6)];
        a.columns = s[0];
        a.rows = s[1];
    }
    return a;
}

// The stored text as a save of an A or N file writes it.
std::string expected_plain(const Editor& e) {
    const FileState& f = e.file;
    std::string out;
    auto add = [&](TextPos from, TextPos to) {
        for (TextPos p = from; p < to; ++p) {
            uint8_t c = f.text[p];
            const bool pair = c >= 0xA0;
            if (pair) c &= 0x7F;
            if (c != 0x1A && c != e.block_marker) {
                if (c >= 0x80 && !pair) {
                    const uint8_t entry = e.block.graphics_table[c - 0x80];
                    c = entry == 0xFF ? 0xB1 : entry;
                }
                if (c == 0x0D)
                    out += f.lf_line_ends ? "\n" : "\r\n";
                else
                    out.push_back(static_cast<char>(c));
            }
            if (pair) out.push_back(' ');
        }
    };
    add(f.text_start, f.before_end + 1);
    add(f.after_start, f.text_end + 1);
    if (e.block.use_eof_marker) out.push_back('\x1a');
    return out;
}

using NextAction = std::function<std::optional<Action>()>;  // nullopt: stop here

class SoakRun {
public:
    SoakRun(const Fixture& fx, NextAction next) : platform_(fx.columns, fx.rows), next_(std::move(next)) {
        data_.block.not_installed = 0;
        std::ofstream(platform_.root() / lower_name(fx.tail), std::ios::binary) << fx.file;
        platform_.on_wait = [this] {
            if ((failure_ = check())) throw platform::ScriptIdle{};
            for (bool more = true; more;) {
                const std::optional<Action> a = next_();
                if (!a) {
                    if (platform_.keys_left() > 0) return;
                    throw platform::ScriptIdle{};
                }
                if (a->columns != 0)
                    platform_.resize_terminal(a->columns, a->rows);
                else
                    platform_.push_code(a->code);
                more = a->burst;
            }
        };
        try {
            if (!start_up(e_, " " + fx.tail + "\r")) {
                ended_ = true;
                return;
            }
            start_file(e_);
            main_loop(e_);
        } catch (const platform::ScriptIdle&) {
        } catch (const ProgramExit&) {
            ended_ = true;  // the keys quit the editor
        }
    }

    bool ended() const { return ended_; }
    const std::optional<std::string>& failure() const { return failure_; }

    // Saves the whole text the way ^KS does and compares the bytes written.
    std::optional<std::string> check_save() {
        if (ended_) return std::nullopt;
        FileState& f = e_.file;
        if (f.text_end < f.text_start) return std::nullopt;  // an empty text is never written
        move_back_to(f, f.text_start);
        set_name("C:\\SOAK.OUT");
        e_.backup_pending = false;
        const uint32_t count = f.text_end + 1 - f.after_start;
        if (!write_range(e_, f.after_start, count, false)) return std::nullopt;  // e.g. nothing but markers
        const std::string written = test::read_host_file(platform_.root() / "soak.out");
        if (f.file_mode != 'W') {
            if (written != expected_plain(e_)) return "the save differs from the buffer's text";
            return std::nullopt;
        }
        // A document: what is read back saves to the same bytes again.
        buffer_reset(f);
        if (read_file_at_cursor(e_) != 0) return "the saved document does not read back";
        move_back_to(f, f.text_start);
        set_name("C:\\SOAK2.OUT");
        if (!write_range(e_, f.after_start, f.text_end + 1 - f.after_start, false) ||
            test::read_host_file(platform_.root() / "soak2.out") != written)
            return "the saved document does not save back to the same bytes";
        return std::nullopt;
    }

private:
    static std::string lower_name(std::string tail) {
        tail = tail.substr(0, tail.find('/'));
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return tail;
    }

    void set_name(const char* name) {
        e_.file.file_name.fill(0);
        std::copy_n(name, std::strlen(name), e_.file.file_name.begin());
    }

    static std::optional<std::string> check_layout(const FileState& f, const char* which) {
        const uint32_t size = uint32_t{f.text_paras} * 16;
        std::ostringstream bad;
        if (!(f.text_start - 1 <= f.before_end && f.before_end < f.after_start && f.after_start <= f.text_end + 1 &&
              f.text_end + 1 < size))
            bad << which << ": gap out of order: text_start " << f.text_start << " before_end " << f.before_end
                << " after_start " << f.after_start << " text_end " << f.text_end;
        else if (f.text[f.text_start - 1] != 0x0D || f.text[f.text_end + 1] != 0x0D)
            bad << which << ": a sentinel CR is gone";
        if (bad.str().empty()) return std::nullopt;
        return bad.str();
    }

    std::optional<std::string> check() {
        if (auto bad = check_layout(e_.file, "current file")) return bad;
        if (e_.two_files) {
            if (auto bad = check_layout(e_.other_file, "other file")) return bad;
        }
        if (!platform_.main_wait || e_.screen.output_suppressed) return std::nullopt;
        // The window as the editor left it, then as a full redraw draws it.
        const platform::VideoMemory& v = platform_.video();
        const int first = first_text_row(e_);
        const int last = std::min<int>(first + e_.screen.window_rows, v.rows());
        auto cells = [&] {
            std::vector<uint16_t> c;
            for (int r = first; r < last; ++r)
                for (int col = 0; col < v.columns(); ++col) c.push_back(v.cell(r, col));
            return c;
        };
        const std::vector<uint16_t> shown = cells();
        if (std::getenv("KOZ_SOAK_DUMP")) {
            for (int r = 0; r < v.rows(); ++r) std::fprintf(stderr, "%2d|%s|\n", r, platform_.row_text(r).c_str());
            std::fprintf(stderr, "--\n");
        }
        redraw_all(e_);
        ruler_mark_cursor(e_);
        show_cursor(e_);
        const std::vector<uint16_t> fresh = cells();
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == fresh[i]) continue;
            const int row = first + static_cast<int>(i / static_cast<size_t>(v.columns()));
            const int col = static_cast<int>(i % static_cast<size_t>(v.columns()));
            std::ostringstream bad;
            auto row_text = [&](const std::vector<uint16_t>& c) {
                std::string t;
                const size_t from = i - static_cast<size_t>(col);
                for (size_t k = from; k < from + static_cast<size_t>(v.columns()); ++k)
                    t.push_back(static_cast<char>(c[k] & 0x7F));
                return t;
            };
            bad << "stale cell at screen row " << row << " column " << col << ": shows 0x" << std::hex
                << shown[i] << ", a full redraw 0x" << fresh[i] << "\n  shown: |" << row_text(shown)
                << "|\n  fresh: |" << row_text(fresh) << "|";
            return bad.str();
        }
        return std::nullopt;
    }

    KozData data_ = default_koz_data();
    SoakPlatform platform_;
    Editor e_{platform_, data_.block, data_.terminal, data_.thin_font};
    NextAction next_;
    std::optional<std::string> failure_;
    bool ended_ = false;
};

// Replays from a fresh start; the first failure, if any.
std::optional<std::string> replay(const Fixture& fx, const std::vector<Action>& actions, bool with_save) {
    size_t i = 0;
    SoakRun run(fx, [&]() -> std::optional<Action> {
        if (i == actions.size()) return std::nullopt;
        return actions[i++];
    });
    if (run.failure()) return run.failure();
    if (with_save && !run.ended()) return run.check_save();
    return std::nullopt;
}

// Drops pieces of the sequence as long as it still fails: halves, quarters, ... single keys.
std::vector<Action> shrink(const Fixture& fx, std::vector<Action> actions, bool with_save) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (size_t chunk = actions.size() / 2; chunk >= 1; chunk /= 2) {
        for (size_t at = 0; at + chunk <= actions.size();) {
            if (std::chrono::steady_clock::now() > until) return actions;
            std::vector<Action> shorter(actions.begin(), actions.begin() + static_cast<long>(at));
            shorter.insert(shorter.end(), actions.begin() + static_cast<long>(at + chunk), actions.end());
            if (replay(fx, shorter, with_save))
                actions = std::move(shorter);
            else
                at += chunk;
        }
    }
    return actions;
}

std::string describe(const std::vector<Action>& actions) {
    std::ostringstream out;
    for (const Action& a : actions) {
        if (a.columns)
            out << std::dec << "[" << int(a.columns) << "x" << int(a.rows) << "] ";
        else
            out << std::hex << "0x" << int(a.code) << (a.burst ? "+ " : " ");
    }
    return out.str();
}

long env_number(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// One test per seed, so that ctest runs them side by side.
class Soak : public ::testing::TestWithParam<unsigned> {};

TEST_P(Soak, RandomKeysKeepTheBufferAndTheWindowRight) {
    // KOZ_SOAK_SEED runs that one seed (any number) in the first test instead.
    const long only_seed = env_number("KOZ_SOAK_SEED", -1);
    if (only_seed >= 0 && GetParam() != 1) GTEST_SKIP();
    const unsigned seed = only_seed >= 0 ? static_cast<unsigned>(only_seed) : GetParam();
    const std::vector<Fixture> all = fixtures();
    const Fixture& fx = all[seed % all.size()];
    std::mt19937 rng(seed);
    long left = env_number("KOZ_SOAK_KEYS", 20000);
    std::vector<Action> since_start;
    auto next = [&]() -> std::optional<Action> {
        if (left == 0) return std::nullopt;
        --left;
        since_start.push_back(random_action(rng));
        return since_start.back();
    };
    // KOZ_SOAK_REPLAY="0x20 0xb ..." replays printed keys on this seed's fixture (with
    // KOZ_SOAK_DUMP=1 to see every screen checked).
    if (const char* keys = std::getenv("KOZ_SOAK_REPLAY")) {
        std::vector<Action> actions;
        std::istringstream in(keys);
        for (std::string word; in >> word;)
            actions.push_back(Action{static_cast<uint8_t>(std::stoi(word, nullptr, 16)), 0, 0, word.back() == '+'});
        const auto bad = replay(fx, actions, false);
        EXPECT_FALSE(bad) << *bad;
        return;
    }
    std::optional<std::string> failure;
    bool at_save = false;
    for (;;) {
        since_start.clear();
        SoakRun run(fx, next);
        failure = run.failure();
        if (failure) break;
        // The keys quit the editor: start the fixture again.
        if (run.ended() && left > 0) continue;
        at_save = true;
        failure = run.check_save();
        break;
    }
    if (failure) {
        const std::vector<Action> shortest = shrink(fx, since_start, at_save);
        ADD_FAILURE() << "seed " << seed << " (fixture " << fx.name << "): " << *failure << "\n"
                      << "shortest failing keys (" << shortest.size() << "): " << describe(shortest)
                      << (at_save ? "then a save" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Range(1u, 13u));

}  // namespace
}  // namespace koz::test
