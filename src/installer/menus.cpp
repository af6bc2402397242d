// The main menu, the help screen, RESTORE DEFAULTS, the first-run screens, and the
// INSTALLATION and USER OPTIONS screens.
#include <array>
#include <string_view>

#include "installer/field_editors.h"
#include "installer/installer.h"

namespace koz::installer {

namespace {

// Printed whole each time the menu comes back; the last line leaves the cursor after the question,
// waiting for the key.
constexpr std::array<std::string_view, 9> main_menu_lines = {
    "---------------- KINSTALL MENU ----------------\r\n",
    "<I>nstallation             <M>acro keys\r\n",
    "<O>ption configuration     <F>unction keys\r\n",
    "<P>rinter installation     <G>raphic characters\r\n",
    "\r\n",
    "<S>AVE CHANGES             <R>ESTORE DEFAULTS\r\n",
    "<Q>UIT\r\n",
    "\r\n",
    "Choose option, or <H>elp: ",
};

constexpr std::string_view help_text =
    "\r\n\r\n"
    "KINSTALL HELP -- press ^C at any time to abort KINSTALL\r\n"
    "\r\n"
    "  KINSTALL is menu driven; however, there are several types\r\n"
    "of data entry in use:\r\n"
    "  LOGICAL values: simply enter \"Y\" or \"N\" (Yes/No).\r\n"
    "  DECIMAL values: enter a number from 0-255.\r\n"
    "  HEX (byte) values:  2 digits 0-F (don't omit lead zeros).\r\n"
    "  BYTE STRINGS:  Fixed length - just enter the required\r\n"
    "           number of HEX bytes, 2 digits each.\r\n"
    "                 Variable length - enter the HEX # of bytes\r\n"
    "           at the \"(\" prompt, up to the \"[max]\" value shown,\r\n"
    "           then the bytes themselves.\r\n"
    "  CHARACTERS: type the single character directly.\r\n"
    "  TEXT STRINGS: enter text, then <CR> to end.\r\n"
    "\r\n"
    "  For all items you can either press <CR> immediately to\r\n"
    "keep the current value, or enter a new value instead.\r\n"
    "(See KOZ.DOC for further explanation of patches and values.)\r\n";

constexpr std::string_view sign_on_text =
    "\r\n\r\n"
    "                     KOZ  -  the full-screen text editor\r\n"
    "\r\n"
    "  This copy of KOZ has not been installed yet.  KINSTALL describes\r\n"
    "  your computer to KOZ and sets your own defaults: options, printer,\r\n"
    "  macro keys, function keys and graphic characters.  The settings\r\n"
    "  are kept inside the KOZ program file itself; nothing is changed\r\n"
    "  until you choose <S>AVE CHANGES, and <Q>UIT leaves it as it was.\r\n"
    "\r\n"
    "  Questions, problems and suggestions: see README.md, which comes\r\n"
    "  with the KOZ sources.\r\n"
    "\r\n"
    "                            [Press ESC to continue]";

// Y copies the distribution block and saves at once; anything else changes nothing.
bool restore_defaults(Installer& k) {
    put(k,
        "\r\n\r\nRESTORE DEFAULTS:\r\n"
        "This will restore KOZ to its original distribution\r\n"
        "state: IBM PC, default options, generic printer,\r\n"
        "no key definitions, default graphics.\r\n"
        "\r\n"
        "Proceed? (Y/N) ");
    // menu_key upper-cases, so y also proceeds, and ^C here aborts the program as at any other key
    // prompt.
    if (menu_key(k) != 'Y') return false;
    // The whole working block is replaced, and the caller then returns save. The defaults are
    // therefore written without going back to the menu.
    k.working = default_block;
    put(k, "  Done.");
    return true;
}

void colour_chart(Installer& k) {
    put(k, crlf);
    // Covers attributes 0x00 to 0x7F, sixteen to a row over eight rows. Each is shown as its own
    // two hex digits in its own colours, and the blink bit 0x80 is left out.
    for (unsigned attribute = 0; attribute < 0x80; ++attribute) {
        if (attribute % 16 == 0) put(k, crlf);
        for (char digit : hex2(static_cast<uint8_t>(attribute)))
            k.console.write_attributed(static_cast<uint8_t>(digit), static_cast<uint8_t>(attribute));
        put(k, " ");
    }
    put(k, crlf);
}

// The outer loop prints the menu, and the inner loop reads keys until one runs a screen. Then it
// waits for Esc and goes round to print the menu again.
MenuResult main_menu(Installer& k) {
    for (;;) {
        put(k, "\r\n\r\n\r\n");
        for (std::string_view line : main_menu_lines) put(k, line);
        for (bool shown_again = false; !shown_again;) {
            switch (menu_key(k)) {
                case 'I': installation_screen(k); break;
                case 'O': options_screen(k); break;
                case 'P': printer_menu(k); break;
                case 'M': macro_keys_menu(k); break;
                case 'F': function_keys_menu(k); break;
                case 'G': graphics_screen(k); break;
                case 'H': help_screen(k); break;
                case 'S': return MenuResult::save;
                case 'R':
                    // Any answer but Y falls through to the Esc wait and a fresh menu, with
                    // nothing changed.
                    if (restore_defaults(k)) return MenuResult::save;
                    break;
                case 'Q': put(k, crlf); return MenuResult::quit;
                default: continue;  // ignored: the next key is a new choice
            }
            press_esc_for_menu(k);
            shown_again = true;
        }
    }
}

}  // namespace

// Prints the help only; main_menu then waits for Esc before showing the menu again.
void help_screen(Installer& k) { put(k, help_text); }

void installation_screen(Installer& k) {
    InstallationBlock& b = k.working;
    put(k, "\r\n\r\nINSTALLATION:");
    prompt(k, "Clock speed (80=8MHz):");
    edit_hex(k, b.clock_speed);
    prompt(k, "IS THIS AN IBM PC COMPATIBLE:");
    edit_logical(k, b.ibm_compatible);
    // Uses the answer just given, so N leads straight to the non-IBM fields.
    if (!is_yes(b.ibm_compatible)) {
        put(k, "\r\n\r\n NON-IBM PARAMETERS:");
        prompt(k, "Viewable columns:");
        edit_decimal(k, b.screen_columns);
        prompt(k, "Viewable lines:");
        edit_decimal(k, b.screen_lines);
        prompt(k, "Enable fast scroll:");
        edit_logical(k, b.fast_scroll);
        prompt(k, "Horizontal scroll delay:");
        edit_hex(k, b.hscroll_delay);
        // Returning here leaves the colour, font and snow fields untouched on a non-IBM setup. The
        // IBM path likewise never shows the column, line and scroll fields.
        return;
    }
    colour_chart(k);
    prompt(k, "Normal text color:");
    edit_hex(k, b.normal_color);
    prompt(k, "Header color:");
    edit_hex(k, b.header_color);
    prompt(k, "Highlight color:");
    edit_hex(k, b.highlight_color);
    prompt(k, "Use KOZ thin font in EGA mode:");
    edit_logical(k, b.thin_font);
    prompt(k, "Snow removal:");
    edit_logical(k, b.snow_removal);
}

void options_screen(Installer& k) {
    InstallationBlock& b = k.working;
    put(k, "\r\n\r\nUSER OPTIONS:");
    prompt(k, "Create BAKup files:");
    edit_logical(k, b.make_backups);
    prompt(k, "Use EOF marker:");
    edit_logical(k, b.use_eof_marker);
    prompt(k, "Default file mode (W/A/N):");
    edit_character(k, b.default_file_mode);
    prompt(k, "Auto mode select filetype 1:");
    edit_text(k, b.auto_type1);
    put(k, "  Mode:  ");
    edit_character(k, b.auto_mode1);
    prompt(k, "Auto mode select filetype 2:");
    edit_text(k, b.auto_type2);
    put(k, "  Mode:  ");
    edit_character(k, b.auto_mode2);
    prompt(k, "Drive to find COMMAND.COM:");
    edit_character(k, b.command_drive);
    // The five Y/N defaults share one prompt-and-edit loop. The pointers lead into the working
    // block, so each edit lands there directly.
    const std::array<std::pair<std::string_view, uint8_t*>, 5> defaults = {{
        {"Default insert on:", &b.default_insert},
        {"Default ruler on:", &b.default_ruler},
        {"Default HCR display on:", &b.default_hcr_display},
        {"Default hyphenation on:", &b.default_hyphenation},
        {"Default case-insensitive search:", &b.default_ignore_case},
    }};
    for (auto [text, field] : defaults) {
        prompt(k, text);
        edit_logical(k, *field);
    }
    prompt(k, "Left margin col:");
    edit_decimal(k, b.left_margin);
    prompt(k, "Right margin col:");
    edit_decimal(k, b.right_margin);
    prompt(k, "Suppress header by default:");
    edit_logical(k, b.suppress_header);
    prompt(k, "Scroll overlap:");
    edit_decimal(k, b.scroll_overlap);
    prompt(k, "Ring bell on error:");
    edit_logical(k, b.bell_on_error);
    prompt(k, "BS (^H) deletes to left:");
    edit_logical(k, b.bs_deletes_left);
    prompt(k, "DEL deletes to right:");
    edit_logical(k, b.del_deletes_right);
    // Shown and entered as the spacing; stored as the mask one less.
    prompt(k, "Fixed tab display spacing:");
    // Example: a mask of 7 shows as 8, and entering 4 stores 3. uint8_t arithmetic wraps, so a
    // mask of 0xFF shows as 0 and entering 0 stores 0xFF.
    uint8_t spacing = static_cast<uint8_t>(b.tab_spacing_mask + 1);
    edit_decimal(k, spacing);
    b.tab_spacing_mask = static_cast<uint8_t>(spacing - 1);
    put(k, "\r\nVariable tab columns:\r\n");
    // The first four tab columns go on one line and the last four on the next, each value edited
    // on its own.
    edit_decimal_list(k, std::span(b.variable_tabs).first<4>());
    put(k, crlf);
    edit_decimal_list(k, std::span(b.variable_tabs).last<4>());
    prompt(k, "Show time as AM/PM:");
    edit_logical(k, b.time_ampm);
    prompt(k, "Show date as Day,Month:");
    edit_logical(k, b.date_day_month);

    put(k, "\r\n\r\nMODIFY DEFAULT CHARACTERS? (Y/N)");
    // Any key but Y (or y) skips the character fields below and leaves them as they were; the key
    // is not echoed.
    if (menu_key(k) != 'Y') return;
    prompt(k, "Wildcard character:");
    edit_character(k, b.wildcard_char);
    prompt(k, "Code for block marker:");
    edit_hex(k, b.block_marker_code);
    prompt(k, "Toggle codes 1-6:");
    edit_fixed_bytes(k, b.toggle_codes);
    prompt(k, "Switch codes 1-6:");
    edit_fixed_bytes(k, b.switch_codes);
}

MenuResult run_menus(Installer& k) {
    try {
        // Runs only while the working block's not_installed is yes. Clearing it changes only the
        // working copy, so the change reaches the file only through a save.
        if (is_yes(k.working.not_installed)) {
            put(k, sign_on_text);
            // With false, ^C does not abort on the sign-on screen; only Esc continues.
            wait_for_esc(k, false);
            put(k, "\r\n\r\nComputer installation required...");
            installation_screen(k);
            // Cleared only after the screen returns. A ^C inside installation_screen therefore
            // leaves it set, and the next run shows the first-run screens again.
            k.working.not_installed = logical_false;
            press_esc_for_menu(k);
        }
        return main_menu(k);
    } catch (const Aborted&) {
        // run_kinstall writes only on save, so both abort paths leave the file as it was.
        return MenuResult::aborted;
    } catch (const ConsoleClosed&) {
        // No key can come any more: end as ^C does, with nothing written.
        put(k, " * Aborted *\r\n");
        return MenuResult::aborted;
    }
}

}  // namespace koz::installer
