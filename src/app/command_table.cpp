// Principles of operation. The table is data: one row per command, in a
// fixed order, rows with the same first letter next to each other (the first
// of them wins an abbreviation). Each row says how far the command word may
// be shortened, how many arguments it takes, when it may run (port, DTR,
// target, mode), what the shell does around it (no register read, secret
// arguments, not logged, hidden from HELP, ends the program, reached by "?")
// and which handler runs it; its syntax and help paragraph drive HELP. A 08h
// byte in a help paragraph starts a new indented line.
#include "app/command_table.h"

#include <array>

#include "app/exit_command.h"
#include "dosutil/dos_utilities.h"
#include "image/crc_command.h"
#include "image/edit_command.h"
#include "image/load_verify_commands.h"
#include "image/readout_commands.h"
#include "image/unasm_command.h"
#include "program/program_command.h"
#include "serial/echo_wait_override_commands.h"
#include "serial/link_commands.h"
#include "shell/help_command.h"
#include "shell/script_commands.h"
#include "target/device_commands.h"
#include "target/fresh_command.h"
#include "target/get_put_port_commands.h"
#include "target/key_command.h"
#include "target/memory_map_commands.h"
#include "target/register_commands.h"
#include "target/status_command.h"
#include "target/time_command.h"
#include "terminal/capture_buffer.h"
#include "terminal/send_command.h"
#include "terminal/terminal_mode.h"

namespace zav {

namespace {

// The flag sets the rows use: P port, D DTR, T target, C command mode, M terminal mode,
// L the target is prepared without the register read (the command works on a locked part).
constexpr uint16_t PM = NEEDS_PORT | IN_TERMINAL_MODE;
// Rows using CM need no port and run in both modes: cd, cls, com, dir, do, dos, exit, help,
// logoff, logto, quit, remark and type.
constexpr uint16_t CM = IN_COMMAND_MODE | IN_TERMINAL_MODE;
// Port but no DTR: dtr, echo, out1, override, pgmode, reload, speed and wait.
constexpr uint16_t PCM = NEEDS_PORT | IN_COMMAND_MODE | IN_TERMINAL_MODE;
// Only run uses PDCM on its own; PDTCM and PDTCML are built on it, so a flag added here reaches
// every row that needs the target.
constexpr uint16_t PDCM = NEEDS_PORT | NEEDS_DTR | IN_COMMAND_MODE | IN_TERMINAL_MODE;
// The set for rows that need a prepared target with its register read; lock, unlock and put_port
// take PDTCML instead.
constexpr uint16_t PDTCM = PDCM | NEEDS_TARGET;
// Used by lock, unlock and put_port only.
constexpr uint16_t PDTCML = PDTCM | SKIPS_REGISTER_READ;
// Used by term alone, the only command row without IN_TERMINAL_MODE.
constexpr uint16_t PC = NEEDS_PORT | IN_COMMAND_MODE;

// The capture row takes PM, as do debug, zav and send: these four lack IN_COMMAND_MODE, and
// capture, debug and zav also carry USES_NO_LINE.
constexpr char kHelpCapture[] =
    "Keep the data received in terminal mode in memory. When capture is switched off, or "
    "the program ends, the captured data may be saved to a file. Without ON or OFF the "
    "setting is toggled.";
// cd may be shortened to two letters, dir only to three, going by the second column of their rows.
constexpr char kHelpCd[] =
    "Show the current directory when no path is given, otherwise change to that path and "
    "then show the new current directory.";
constexpr char kHelpCls[] = "Clear the screen, or the terminal window in terminal mode.";
// com is a CM row, so it runs with no port selected; its syntax offers ports 1 to 4.
constexpr char kHelpCom[] =
    "Select the COM port that connects to the target board. Each port keeps its own speed "
    "and line settings while the program runs.";
// The crc row spells out its own syntax instead of kRangeSyntax, so it offers no >file_name.
constexpr char kHelpCrc[] =
    "Have the target compute the CRC16 of its memory from the first address to the second "
    "and show it. The addresses default to the whole memory range.";
constexpr char kHelpDebug[] =
    "Switch the debug display of terminal mode on or off. While it is on, received "
    "characters that cannot be printed are shown as two hexadecimal digits in angle "
    "brackets.";
constexpr char kHelpDir[] =
    "List the entries of the current directory, or of the given directory or file "
    "pattern, five names to a line.";
constexpr char kHelpDisplay[] =
    "Show target memory as hexadecimal bytes and ASCII characters, from the first address "
    "to the second. Add >file_name to write the listing to a file.";
// do and dos share a start; dos may be shortened only to three letters, do to two.
constexpr char kHelpDo[] =
    "Run the command lines of a script file one after another, as if each were typed at "
    "the prompt.";
constexpr char kHelpDos[] = "Start a DOS command shell. Type EXIT in it to come back.";
// dtr needs a port but not DTR itself (PCM), as does pgmode; run needs DTR asserted (PDCM).
constexpr char kHelpDtr[] =
    "Switch the DTR line of the COM port on or off. With DTR on the target runs its loader, "
    "with DTR off its own program. Without ON or OFF the line is toggled.";
// dump may be shortened to one letter, display only to three.
constexpr char kHelpDump[] =
    "List target memory as Intel HEX records, from the first address to the second. Add "
    ">file_name to write the records to a file.";
// Each doubled backslash in the source is a single backslash in the printed text.
constexpr char kHelpEcho[] =
    "Send the data following the word ECHO out the com port. Use \\ and a three digit octal "
    "number for special characters.  \\n will output a carriage return.";
constexpr char kHelpEdit[] =
    "Change target memory. With an address and data bytes the bytes are written from that "
    "address on; otherwise the bytes are shown one at a time to be changed.";
// The exit and quit rows share ExitCommand, ENDS_PROGRAM, a shortest form of one letter and an
// empty syntax; only the word and the help text differ.
constexpr char kHelpExit[] =
    "Leave the program and return to DOS. The COM port is released and the log file is "
    "closed.";
// fill takes a value before the optional addresses, unlike crc, display and dump.
constexpr char kHelpFill[] =
    "Fill target memory with the value, from the first address to the second. The "
    "addresses default to the whole memory range.";
constexpr char kHelpFresh[] =
    "Put the target part into freshness storage mode, in which it keeps its memory while "
    "powered down. An optional count delays the request.";
constexpr char kHelpGet[] = "Read the four ports of the target part and show their values.";
// The help row alone carries ANSWERS_QUESTION_MARK, so "?" reaches it.
constexpr char kHelpHelp[] =
    "List the commands, or describe the command named. HELP * describes every command, a "
    "page at a time.";
constexpr char kHelpInclude[] =
    "Set the range of memory over which the target computes and keeps its CRC.";
// The key row alone carries SECRET_ARGUMENTS, so the shell treats what follows the word as secret.
constexpr char kHelpKey[] =
    "Load the program encryption key into the target part: a string of hexadecimal digits, "
    "up to five characters in quotes, or RANDOM for a random key.";
// The zav row sits between key and load; as the only row starting with z, it breaks no run of
// same-letter rows.
constexpr char kHelpZav[] = "Leave terminal mode and return to the command prompt.";
// load comes first of the l rows (load, lock, logoff, logto), so with its shortest form of one
// letter it wins the abbreviation l.
constexpr char kHelpLoad[] = "Load an Intel HEX file into the memory of the target part.";
constexpr char kHelpLock[] = "Set the security lock bit of the target part.";
// logoff alone is NOT_LOGGED; logoff and logto may be shortened only to four letters, where the
// two words still differ.
constexpr char kHelpLogoff[] = "Stop logging command lines and close the log file.";
constexpr char kHelpLogto[] = "Copy every command line typed from now on into the named log file.";
constexpr char kHelpMcon[] = "Write the value to the MCON register of the target part.";
// The modem and out1 rows carry HIDDEN_FROM_HELP, so HELP hides these two texts.
constexpr char kHelpModem[] = "Switch the modem bit of the target part on or off.";
constexpr char kHelpOut1[] = "Switch the OUT1 line of the COM port on or off.";
constexpr char kHelpOverride[] =
    "Switch off the check that DTR is asserted before commands for the target are run. "
    "Without ON or OFF the setting is toggled.";
// Each \x08 stands as its own literal because a hex escape runs on over any hex digits that follow
// it; split off, the escape ends where its literal does.
constexpr char kHelpPartition[] =
    "Set the memory partition with the requested value."
    "\x08"
    "  QZ8300FP and its derivatives, partitions are:"
    "\x08"
    "    0000 0800 1000 1800 2000 2800 3000 3800"
    "\x08"
    "    4000 4800 5000 5800 6000 6800 7000 8000"
    "\x08"
    "  QZ8301/2FP and its derivatives, partitions are:"
    "\x08"
    "    0000 1000 2000 3000 4000 5000 6000 7000"
    "\x08"
    "    8000 9000 A000 B000 C000 D000 E000 FFFF.";
constexpr char kHelpPes[] =
    "Keep the PES bit of MCON set before every command while this is on. Without ON or OFF "
    "the setting is toggled.";
constexpr char kHelpPgmode[] =
    "Put the target into its loader: DTR is dropped and then asserted again.";
// The program row names /edit as an optional second word after the file name.
constexpr char kHelpProgram[] =
    "Program the target part in one sequence as its configuration file says: unlock, "
    "range, partition, key, load, verify and lock. Add /edit to change the configuration "
    "first.";
constexpr char kHelpPutPort[] = "Write the value to the numbered port of the target part.";
constexpr char kHelpQuit[] = "Leave the program and return to DOS, as EXIT does.";
// Breaks into indented lines with \x08 literals, as kHelpPartition does.
constexpr char kHelpRange[] =
    "The memory range is set. Allowed range values are:"
    "\x08"
    "  QZ8301/2FP and derivatives:"
    "\x08"
    "    Variable partitions: 8k | 16k | 32k | 64k"
    "\x08"
    "    Fixed partitions: 32k 64k | 64k 32k | 64k 64k | 128k"
    "\x08"
    "  QZ8300FP and derivatives: 8k | 32k";
constexpr char kHelpRead[] = "Read the registers of the target part and show them.";
constexpr char kHelpReload[] =
    "Set the speed of the COM port by its divisor: the baud rate is 115200 divided by the "
    "reload value.";
// The remark row may be shortened to three letters, the rem that its syntax column names.
constexpr char kHelpRemark[] = "A comment, mostly for scripts: the rest of the line is ignored.";
constexpr char kHelpRun[] = "Let the target run its own program: DTR is dropped.";
constexpr char kHelpSend[] = "Send a file to the target through the COM port in terminal mode.";
constexpr char kHelpSpeed[] =
    "Set the baud rate of the COM port. Only rates that divide 115200 exactly are possible.";
constexpr char kHelpStatus[] =
    "Show the COM port settings, the model and loader version of the target part and its "
    "memory layout.";
constexpr char kHelpTerm[] =
    "Enter terminal mode: keys go to the target and what it sends is shown. Press ESC for "
    "a command prompt, End to send a break, and ctrl-\\ for ctrl-break (ctrl-C goes to the "
    "target).";
// time takes one word, one of the four its syntax lists.
constexpr char kHelpTime[] =
    "Use the clock chip of the evaluation board: SET it from the PC clock, READ it, or "
    "switch its oscillator ON or OFF.";
constexpr char kHelpType[] = "Show the contents of a text file.";
constexpr char kHelpUnasm[] =
    "List target memory as 8051 assembly language, from the first address to the second. "
    "Add >file_name to write the listing to a file.";
constexpr char kHelpUnlock[] = "Clear the security lock bit of the target part.";
constexpr char kHelpVerify[] =
    "Compare the memory of the target part with an Intel HEX file and report the "
    "differences.";
// wait is a PCM row with USES_NO_LINE, like override.
constexpr char kHelpWait[] =
    "Delay this number 55 millisecond time periods. Any keyboard character will abort the "
    "wait command. (This is only an approximate delay.)";
constexpr char kHelpWrite[] = "Write the value to the named register of the target part.";

// Shared by the display, dump and unasm rows, so a change here alters the HELP syntax of all
// three.
constexpr char kRangeSyntax[] = "[from_address [to_address]] [>file_name]";

// clang-format off
constexpr std::array<CommandEntry, 53> kCommandTable = {{
    {"capture",   2,  -1, PM | USES_NO_LINE,          CaptureCommand,   "[ON | OFF]", kHelpCapture},
    {"cd",        2,  -1, CM,                         CdCommand,        "[path]", kHelpCd},
    {"cls",       2,   0, CM,                         ClsCommand,       "", kHelpCls},
    {"com",       2,   1, CM,                         ComCommand,       "1 | 2 | 3 | 4", kHelpCom},
    {"crc",       1,  -2, PDTCM,                      CrcCommand,       "[from_address [to_address]]", kHelpCrc},
    {"debug",     2,   0, PM | USES_NO_LINE,          DebugCommand,     "", kHelpDebug},
    {"dir",       3,  -1, CM,                         DirCommand,       "[path]", kHelpDir},
    {"display",   3,  -4, PDTCM,                      DisplayCommand,   kRangeSyntax, kHelpDisplay},
    {"do",        2,   1, CM,                         DoCommand,        "script_name", kHelpDo},
    {"dos",       3,   0, CM,                         DosCommand,       "", kHelpDos},
    {"dtr",       2,  -1, PCM,                        DtrCommand,       "[ON | OFF]", kHelpDtr},
    {"dump",      1,  -4, PDTCM,                      DumpCommand,      kRangeSyntax, kHelpDump},
    {"echo",      2, -33, PCM,                        EchoCommand,      "data", kHelpEcho},
    {"edit",      2, -33, PDTCM,                      EditCommand,      "[address [data_bytes]]", kHelpEdit},
    {"exit",      1,   0, CM | ENDS_PROGRAM,          ExitCommand,      "", kHelpExit},
    {"fill",      1,  -3, PDTCM,                      FillCommand,      "value [from_address [to_address]]", kHelpFill},
    {"fresh",     2,  -1, PDTCM,                      FreshCommand,     "[ Wait_Count ]", kHelpFresh},
    {"get",       1,   0, PDTCM,                      GetCommand,       "", kHelpGet},
    {"help",      1,  -1, CM | ANSWERS_QUESTION_MARK, HelpCommand,      "[command_name] | [*]", kHelpHelp},
    {"include",   1,   1, PDTCM,                      IncludeCommand,   "range", kHelpInclude},
    {"key",       2,   1, PDTCM | SECRET_ARGUMENTS,   KeyCommand,       "hex_digit_string | \"ASCII_chars\" | random", kHelpKey},
    {"zav",       1,   0, PM | USES_NO_LINE,          ZavCommand,       "", kHelpZav},
    {"load",      1,   1, PDTCM,                      LoadCommand,      "file_name", kHelpLoad},
    {"lock",      3,   0, PDTCML,                     LockCommand,      "", kHelpLock},
    {"logoff",    4,   0, CM | NOT_LOGGED,            LogoffCommand,    "", kHelpLogoff},
    {"logto",     4,   1, CM,                         LogtoCommand,     "file_name", kHelpLogto},
    {"mcon",      1,   1, PDTCM,                      MconCommand,      "value", kHelpMcon},
    {"modem",     1,  -1, PDTCM | HIDDEN_FROM_HELP,   ModemCommand,     "[ON | OFF]", kHelpModem},
    {"out1",      2,  -1, PCM | HIDDEN_FROM_HELP,    Out1Command,      "[ON | OFF]", kHelpOut1},
    {"override",  2,  -1, PCM | USES_NO_LINE,         OverrideCommand,  "[ON | OFF]", kHelpOverride},
    {"partition", 1,   1, PDTCM,                      PartitionCommand, "address", kHelpPartition},
    {"pes",       2,  -1, PDTCM,                      PesCommand,       "[ON | OFF]", kHelpPes},
    {"pgmode",    2,   0, PCM,                        PgmodeCommand,    "", kHelpPgmode},
    {"program",   2,  -2, PDTCM,                      ProgramCommand,   "file_name [/edit]", kHelpProgram},
    {"put_port",  2,   2, PDTCML,                     PutPortCommand,   "port_number value", kHelpPutPort},
    {"quit",      1,   0, CM | ENDS_PROGRAM,          ExitCommand,      "", kHelpQuit},
    {"range",     2,  -3, PDTCM,                      RangeCommand,     "range_value", kHelpRange},
    {"read",      1,   0, PDTCM,                      ReadCommand,      "", kHelpRead},
    {"reload",    3,   1, PCM,                        ReloadCommand,    "reload_value", kHelpReload},
    {"remark",    3, -33, CM,                         RemarkCommand,    "everything after 'rem' will be ignored", kHelpRemark},
    {"run",       2,   0, PDCM,                       RunCommand,       "", kHelpRun},
    {"send",      2,   1, PM,                         SendCommand,      "file_name", kHelpSend},
    {"speed",     2,   1, PCM,                        SpeedCommand,     "baud_rate", kHelpSpeed},
    {"status",    1,   0, PDTCM,                      StatusCommand,    "", kHelpStatus},
    {"term",      1,   0, PC,                         TermCommand,      "", kHelpTerm},
    {"time",      2,   1, PDTCM,                      TimeCommand,      "(SET | READ | ON | OFF)", kHelpTime},
    {"type",      2,   1, CM,                         TypeCommand,      "file_name", kHelpType},
    {"unasm",     1,  -4, PDTCM,                      UnasmCommand,     kRangeSyntax, kHelpUnasm},
    {"unlock",    3,   0, PDTCML,                     UnlockCommand,    "", kHelpUnlock},
    {"verify",    1,   1, PDTCM,                      VerifyCommand,    "file_name", kHelpVerify},
    {"wait",      2,   1, PCM | USES_NO_LINE,         WaitCommand,      "number-of-55-millisecond-time-periods", kHelpWait},
    {"write",     1,   2, PDTCM,                      WriteCommand,     "register_name value", kHelpWrite},
    {"",          0,   0, 0,                          nullptr,          "", ""},
}};
// clang-format on

}  // namespace

// The span covers all 53 rows, the last with an empty name, no flags and a null handler, so any
// walk over it meets that row too.
std::span<const CommandEntry> CommandTable() {
  return kCommandTable;
}

}  // namespace zav
