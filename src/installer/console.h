// The installer's console: teletype output and single keys without echo. Everything the
// menus and field editors do goes through this, so they run headless in tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koz::installer {

// Thrown by read_key when no key can ever come (the terminal or the script has ended).
struct ConsoleClosed {};

class Console {
public:
    virtual ~Console() = default;

    // Teletype output: bytes go out as given (CR LF end a line, 0x07 rings the bell).
    virtual void write(std::string_view bytes) = 0;
    // One character drawn in a PC video attribute (the colour chart).
    virtual void write_attributed(uint8_t ch, uint8_t attribute) = 0;
    // One key without echo. An extended key arrives as 0 followed by its scan code.
    virtual uint8_t read_key() = 0;
};

// Keys from a script, output kept as bytes: the console of the tests.
class ScriptedConsole : public Console {
public:
    explicit ScriptedConsole(std::string keys = {}) : keys_(std::move(keys)) {}

    void write(std::string_view bytes) override { output_.append(bytes); }
    void write_attributed(uint8_t ch, uint8_t attribute) override {
        output_ += static_cast<char>(ch);
        attributes_ += static_cast<char>(attribute);
    }
    uint8_t read_key() override {
        if (next_ >= keys_.size()) {
            exhausted_ = true;
            throw ConsoleClosed{};
        }
        return static_cast<uint8_t>(keys_[next_++]);
    }

    void type(std::string_view keys) { keys_.append(keys); }
    const std::string& output() const { return output_; }
    // The attribute of each write_attributed character, in order.
    const std::string& attributes() const { return attributes_; }
    bool exhausted() const { return exhausted_; }
    size_t keys_left() const { return keys_.size() - next_; }
    void clear_output() { output_.clear(); }

private:
    std::string keys_;
    size_t next_ = 0;
    std::string output_;
    std::string attributes_;
    bool exhausted_ = false;
};

}  // namespace koz::installer
