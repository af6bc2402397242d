/*
 * The test platform's out-of-line members. The constructor makes a fresh temporary directory that
 * the file system uses as root, and the destructor removes it again. Keys, including extended
 * codes and a marker key for each paste, go through one queue, while paste texts wait in their own
 * queue. Delays move a simulated clock instead of sleeping. An empty key queue raises ScriptIdle,
 * which ends a run under test instead of blocking it.
 */
#include "platform/scripted_platform.h"

#include <cstdlib>
#include <system_error>

namespace koz::platform {

namespace {
// mkdtemp fills in the trailing XXXXXX in place, which is why the template is a writable string;
// that filled-in name is returned.
std::filesystem::path make_temp_root() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "koz-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary directory");
    return tmpl;
}
}  // namespace

ScriptedPlatform::ScriptedPlatform(int columns, int rows)
    : root_(make_temp_root()), fs_(std::make_unique<DosFileSystem>(root_, root_)) {
    video_.set_terminal_size(columns, rows);
}

// fs_ is dropped before its directory is removed. Errors from the removal go into ec, so the
// destructor never throws.
ScriptedPlatform::~ScriptedPlatform() {
    fs_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

// For example, 0x41 becomes character 'A' with scan 0, and 0xC8 becomes character 0 with scan
// 0x48.
void ScriptedPlatform::push_code(uint8_t code) {
    if (code < 0x80)
        push_key({code, 0});
    else
        push_key({0, static_cast<uint8_t>(code & 0x7F)});
}

void ScriptedPlatform::type(std::string_view text) {
    for (char c : text) push_code(static_cast<uint8_t>(c));
}

void ScriptedPlatform::resize_terminal(int columns, int rows) {
    video_.set_terminal_size(columns, rows);
    resized_ = true;
}

bool ScriptedPlatform::take_resize() {
    bool r = resized_;
    resized_ = false;
    return r;
}

std::string ScriptedPlatform::row_text(int row) const {
    std::string s;
    for (int c = 0; c < video_.columns(); ++c) s.push_back(static_cast<char>(video_.cell(row, c) & 0xFF));
    return s;
}

std::vector<uint8_t> ScriptedPlatform::row_attrs(int row) const {
    std::vector<uint8_t> a;
    for (int c = 0; c < video_.columns(); ++c) a.push_back(static_cast<uint8_t>(video_.cell(row, c) >> 8));
    return a;
}

DosError ScriptedPlatform::exec(std::string_view program, std::string_view tail) {
    exec_log_.push_back(std::string(program) + "|" + std::string(tail));
    return exec_result_;
}

uint16_t ScriptedPlatform::printer_write(const uint8_t* bytes, uint16_t count) {
    printer_.append(reinterpret_cast<const char*>(bytes), count);
    printer_writes_.push_back(count);
    return count;
}

// The loop ends only when a key is queued, because wait_for_event throws ScriptIdle on an empty
// queue.
BiosKey ScriptedPlatform::bios_read_key() {
    while (keys_.empty()) wait_for_event();
    BiosKey k = keys_.front();
    keys_.pop_front();
    return k;
}

// The paste_scan key marks where the paste falls among the queued keys; take_paste hands back the
// oldest text.
void ScriptedPlatform::paste(std::string text) {
    push_key({0, paste_scan});
    pastes_.push_back(std::move(text));
}

std::string ScriptedPlatform::take_paste() { return take_oldest(pastes_); }

void ScriptedPlatform::wait_for_event() {
    if (keys_.empty()) throw ScriptIdle{};
}

void ScriptedPlatform::delay_ms(uint32_t ms) {
    delayed_ms_ += ms;
    constexpr uint64_t day_ms = 24ull * 60 * 60 * 1000;
    // For example, 23:59:59.99 plus 20 ms gives 86,400,010 ms, which wraps modulo a day to 10 ms,
    // so the clock reads 00:00:00.01.
    uint64_t t = ((time_.hour * 60ull + time_.minute) * 60 + time_.second) * 1000 +
                 time_.hundredths * 10ull + ms;
    t %= day_ms;
    time_.hundredths = static_cast<uint8_t>(t / 10 % 100);
    time_.second = static_cast<uint8_t>(t / 1000 % 60);
    time_.minute = static_cast<uint8_t>(t / 60000 % 60);
    time_.hour = static_cast<uint8_t>(t / 3600000);
    if (on_delay) on_delay();
}

}  // namespace koz::platform
