// The help window's text as the user reads it: one line of 60 cells per
// window row, rows 3 to 22 (an empty line stands for 60 blanks). Written
// out here, apart from the code that draws it, for every test that checks it.
#pragma once

#include <array>
#include <string_view>

namespace xov::test_support {

inline constexpr std::array<std::string_view, 20> HelpText = {
    "",
    "                         Xov HELP:                          ",
    "",
    "  Use the arrow keys to select an item from the list. Gray  ",
    "  lines are files, while the white ones are directories.    ",
    "  Just to the right of the file names is noted the size of  ",
    "  the file in kilo-bytes. To the right of the directory     ",
    "  names is noted the number of directories and the number   ",
    "  of files in that directory.                               ",
    "",
    "  If you select a directory, the items in that directory    ",
    "  will be shown. If you select a file, its name and         ",
    "  description will be written to FILES.GET                  ",
    "  Alt-S F3 : Search          Back Left : Exit directory     ",
    "  Alt-A F5 : Search again    Right     : Enter directory    ",
    "  Alt-G F4 : Search all dirs Esc F10   : Quit               ",
    "  Alt-H F1 : Help            Ins       : Pick or unpick     ",
    "  Alt-P F9 : Pick list       Del       : Unpick             ",
    "  Alt-O F6 : Sort order      \xFB         : In FILES.GET       ",
    "  Alt-E    : Text as UTF-8, Latin-1 or code page 437        ",
};

}  // namespace xov::test_support
