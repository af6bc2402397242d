// Drives the real koz binary in a tmux pane: keys go in as a terminal sends them, the pane's
// text comes back. Every session runs on its own tmux server socket.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config/installation_block.h"
#include "support/host_files.h"

namespace koz::e2e {

inline std::string run_capture(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A scratch directory holding a copy of koz whose installation block the test may patch.
class Workspace {
public:
    Workspace() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kzXXXXXX").string();
        dir_ = mkdtemp(tmpl.data()) ? tmpl : "";
        std::filesystem::copy_file(KOZ_BINARY, dir_ / "koz");
        std::filesystem::permissions(dir_ / "koz", std::filesystem::perms::owner_all);
        patch([](InstallationBlock& b) { b.not_installed = 0; });
    }
    ~Workspace() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path koz() const { return dir_ / "koz"; }

    // Changes the block inside the copied binary, as the installer would.
    bool patch(const std::function<void(InstallationBlock&)>& change) {
        std::string image = test::read_host_file(koz());
        std::string key(block_key.begin(), block_key.end());
        size_t at = image.find(key);
        if (at == std::string::npos || image.find(key, at + 1) != std::string::npos) return false;
        InstallationBlock b;
        std::memcpy(&b, image.data() + at, sizeof b);
        change(b);
        std::memcpy(image.data() + at, &b, sizeof b);
        std::ofstream(koz(), std::ios::binary | std::ios::trunc) << image;
        return true;
    }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const { return test::read_host_file(dir_ / name); }

private:
    std::filesystem::path dir_;
};

class TmuxSession {
public:
    // Runs `command` in `dir` inside an 80x25 pane (by default). The pane stays after the
    // command ends so its last screen can still be read.
    TmuxSession(const std::filesystem::path& dir, const std::string& command, int cols = 80, int rows = 25)
        : socket_("koz-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter()++)) {
        tmux("new-session -d -s main -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
             " -c " + quote(dir.string()) + " " + quote(command));
        tmux("set-option -t main remain-on-exit on");
    }
    ~TmuxSession() { tmux("kill-server"); }

    std::string tmux(const std::string& args) const {
        return run_capture("tmux -L " + socket_ + " " + args + " 2>&1");
    }

    // Raw bytes, as a terminal sends them.
    void send(const std::string& bytes) const {
        std::string hex;
        char b[4];
        for (unsigned char c : bytes) {
            std::snprintf(b, sizeof b, "%02x ", c);
            hex += b;
        }
        tmux("send-keys -t main -H " + hex);
    }
    // A lone Esc: the editor decides after 50 ms of silence, so wait a little longer.
    void send_esc() const {
        send("\x1b");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }

    std::string screen() const { return tmux("capture-pane -p -t main"); }
    std::vector<std::string> rows() const {
        std::vector<std::string> r;
        std::string s = screen(), line;
        for (char c : s) {
            if (c == '\n') {
                r.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return r;
    }
    bool dead() const { return tmux("display-message -p -t main '#{pane_dead}'").rfind("1", 0) == 0; }
    int pid() const { return std::atoi(tmux("display-message -p -t main '#{pane_pid}'").c_str()); }
    void resize(int cols, int rows) const {
        tmux("resize-window -t main -x " + std::to_string(cols) + " -y " + std::to_string(rows));
    }

    // Polls until the condition holds (the screen settles) or the time runs out.
    bool wait_for(const std::function<bool()>& ok, int ms = 10000) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (ok()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ok();
    }
    bool wait_for_text(const std::string& text, int ms = 10000) const {
        return wait_for([&] { return screen().find(text) != std::string::npos; }, ms);
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::string socket_;
};

}  // namespace koz::e2e
