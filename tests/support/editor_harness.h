// An editor on the scripted platform: type keys, run the main loop until it waits, look.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>

#include "config/installation_block.h"
#include "core/editor.h"
#include "core/startup.h"
#include "platform/scripted_platform.h"
#include "support/host_files.h"

namespace koz::test {

struct EditorHarness {
    KozData data = default_koz_data();
    platform::ScriptedPlatform platform;
    Editor e{platform, data.block, data.terminal, data.thin_font};

    EditorHarness() { data.block.not_installed = 0; }

    // Start-up and the first file; false when the program ended during start-up.
    bool start(const std::string& tail = "") {
        ended = false;
        try {
            if (!start_up(e, " " + tail + "\r")) return false;
            start_file(e);
        } catch (const ProgramExit&) {
            ended = true;
        }
        return !ended;
    }

    // Runs the main loop until it waits for a key that the script does not have, or the
    // program ends. True while the editor is still running.
    bool run() {
        try {
            main_loop(e);
        } catch (const platform::ScriptIdle&) {
        } catch (const ProgramExit&) {
            ended = true;
        }
        return !ended;
    }

    void type(const std::string& keys) { platform.type(keys); }
    void press(uint8_t code) { platform.push_code(code); }

    // Types the keys (or presses the key codes) and runs until the editor waits again.
    void keys(const std::string& typed) {
        type(typed);
        ASSERT_TRUE(run());
    }
    void press(std::initializer_list<uint8_t> codes) {
        for (uint8_t c : codes) press(c);
        ASSERT_TRUE(run());
    }

    void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream(platform.root() / name, std::ios::binary) << bytes;
    }
    // A file in the platform's folder, whole; empty when it cannot be read.
    std::string read_file(const std::string& name) const { return read_host_file(platform.root() / name); }

    // The text of the current file, packed pairs expanded, without the gap.
    std::string text() const {
        std::string s;
        const FileState& f = e.file;
        auto add = [&](uint32_t from, uint32_t to) {
            for (uint32_t p = from; p < to; ++p) {
                uint8_t c = f.text[p];
                if (c >= 0xA0) {
                    s.push_back(static_cast<char>(c & 0x7F));
                    s.push_back(' ');
                } else {
                    s.push_back(static_cast<char>(c));
                }
            }
        };
        add(f.text_start, f.before_end + 1);
        add(f.after_start, f.text_end + 1);
        return s;
    }

    std::string file_name() const { return e.file.file_name.data(); }

    bool ended = false;
};

}  // namespace koz::test
