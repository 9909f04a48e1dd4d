// The Ui of the command-line front end: message boxes on stderr as "Title: text", the status box
// on stdout, the save dialog answered by a path option, the yes/no question asked on a terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "flows/ui.h"

namespace corvanto {

// What the command line (or the terminal screens) put in the boxes and answer for the dialogs.
struct CliSession {
  std::string Folder; // the configuration folder box
  // A backup file read instead of the folder (--backup), and the file holding its key
  // (--key-file; otherwise the key comes from the environment or the terminal).
  std::string Backup;
  std::string KeyFile;
  std::string Before; // the before-inventory box
  std::string Status; // the status box, as last set
  // The save dialog's answer; empty means the suggested name in the current folder.
  std::string ReportPath;
  // The answer to a yes/no question given in advance (--yes / --no).
  std::optional<bool> Answer;
  // Terminal screens: dialogs and questions are asked on the terminal, and the status box is
  // printed under its heading.
  bool Interactive = false;
  // The saved report is opened in the browser even without an interactive terminal (--open).
  bool OpenReport = false;
  // The status box goes to stderr, because stdout carries a result of its own (--json -).
  bool StatusOnStderr = false;
  // Set when something could not be written to stdout; the command then fails.
  bool StdoutFailed = false;
  // Outside the terminal screens: the last status, not yet printed (see FinishStatus).
  std::optional<std::string> HeldStatus;
};

// Ends a command's use of the session's Ui: the status still held is the command's result on
// stdout when it succeeded, a message on stderr when it did not.
void FinishStatus(CliSession& session, bool succeeded);

// Where the report goes for a --report value: the suggested path when the option is empty, the
// suggested file name inside the folder when it names an existing folder, else the option.
std::string ReportPathFor(const std::string& option, const std::string& suggested);

// A Ui over `session`, which must outlive it.
Ui MakeCliUi(CliSession& session);

// `text` made safe to print, the one escaping of everything the command line shows: "\r\n" becomes
// "\n", and control characters other than line feed and tab (which could steer a terminal) and the
// controls of bidirectional text are written as visible escapes (EscapeControls).
std::string PrintableText(std::string_view text);

// One line read from stdin without its line end, at most 64 KiB kept; nothing at end of input.
std::optional<std::string> ReadInputLine();

} // namespace corvanto
