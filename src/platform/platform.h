// Everything the editor needs from DOS and the BIOS, behind one interface. The editor keeps DOS
// semantics (key codes, cells, DOS names, error returns); an implementation only carries them out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_types.h"
#include "platform/memory_arena.h"
#include "platform/video_memory.h"

namespace koz::platform {

class DosFileSystem;

struct DosDate {
    uint16_t year = 1980;
    uint8_t month = 1, day = 1, weekday = 2;  // weekday 0 = Sunday
};
// The scan code of the key that stands for a bracketed paste; no PC key has it.
inline constexpr uint8_t paste_scan = 0x7E;
// The Num Lock bit of the BIOS shift state.
inline constexpr uint8_t shift_num_lock = 0x20;

struct DosTime {
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- DOS process services
    virtual uint8_t dos_major_version() const { return 3; }  // 30h
    MemoryArena& memory() { return memory_; }                 // 48h / 49h / 4Ah
    bool ctrl_break() const { return ctrl_break_; }           // 33h
    void set_ctrl_break(bool on) { ctrl_break_ = on; }
    virtual DosDate date() const = 0;                         // 2Ah
    virtual DosTime time() const = 0;                         // 2Ch
    virtual DosFileSystem& files() = 0;                       // 19h 36h 3Ch-42h 47h 4Eh 4Fh 56h
    // 4Bh: run a program; only the command processor (any path ending in COMMAND.COM) exists.
    // tail " /C command" runs the command; an empty tail starts an interactive shell.
    virtual DosError exec(std::string_view program, std::string_view tail) = 0;

    // --- the printer device (handle 4)
    virtual bool printer_open() = 0;
    virtual uint16_t printer_write(const uint8_t* bytes, uint16_t count) = 0;  // bytes taken
    // False when the printer reported a failure (a print command that exited with failure).
    virtual bool printer_close() = 0;

    // --- BIOS keyboard (INT 16h)
    virtual bool bios_key_waiting() = 0;            // 01h
    virtual BiosKey bios_read_key() = 0;            // 00h: waits
    virtual uint8_t bios_shift_state() { return 0; }  // 02h: Num Lock (0x20) reads as off

    // --- DOS console
    virtual std::optional<uint8_t> console_input_nowait();  // 06h with 0xFF
    virtual uint8_t console_input();                        // 07h: waits; extended key = 0, then scan
    virtual void console_output(uint8_t byte) = 0;          // 06h
    void console_write(std::string_view bytes) {            // 09h (without the "$")
        for (char c : bytes) console_output(static_cast<uint8_t>(c));
    }

    // Block until a key or some other event may be there; a poll loop calls this instead of
    // spinning once it has nothing else to do. The scripted platform ends the run here when the
    // script has no keys left.
    virtual void wait_for_event() = 0;
    // True once after the terminal changed size (the BIOS values have already changed).
    virtual bool take_resize() { return false; }

    // --- BIOS video (INT 10h), video memory and the BIOS data area
    VideoMemory& video() { return video_; }
    bool ega_present() const { return true; }  // 12h BL=10h: an EGA-class adapter is always there

    // --- the terminal's paste and character input
    // A bracketed paste arrives among the keys as the key (0, paste_scan); the text as pasted,
    // bytes unchanged, is then taken here, oldest first.
    virtual std::string take_paste() { return {}; }
    // On: a typed character whose glyph is in the upper half of code page 437 arrives as a key
    // with that character code and scan code 0. Off (the default): it is dropped.
    virtual void accept_pc_characters(bool on) { (void)on; }
    // Called once when the program must end at once (a hang-up, a closed terminal, a signal
    // that ends it): writes every modified text to a recovery file and returns the lines to
    // show on standard error once the terminal is restored. Set by the program's main; the platform calls it from a wait, never from a
    // signal handler.
    std::function<std::vector<std::string>()> emergency_save;

protected:
    MemoryArena memory_;
    VideoMemory video_;
    bool ctrl_break_ = true;

private:
    std::optional<uint8_t> pending_scan_;  // second byte of an extended key on the console

public:
    // Waits ms milliseconds of real time, sleeping; the picture is brought up to date first.
    virtual void delay_ms(uint32_t ms);
    // The screen-mode keys on a terminal: ask it to take this many rows and columns (the xterm
    // window-size request). Many terminals ignore it; a change arrives as an ordinary resize.
    virtual void request_window_size(int /*rows*/, int /*columns*/) {}
    // As wait_for_event, but only until ms milliseconds after the newest key arrived: true when
    // a key or another event may be there, false when that time has passed (at once before
    // any key, and on a platform without a clock of its own, such as a script).
    virtual bool wait_for_event_after_key(uint32_t ms) {
        (void)ms;
        return false;
    }
};

}  // namespace koz::platform
