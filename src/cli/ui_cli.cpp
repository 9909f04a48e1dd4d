// The Ui of the command-line front end.
#include "cli/ui_cli.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/control_escape.h"
#include "base/dir_list.h"
#include "base/host.h"
#include "base/path_join.h"
#include "base/utf8.h"
#include "cli/cli_backup_key.h"
#include "cli/console.h"
#include "cli/line_input.h"
#include "cli/program_name.h"
#include "cli/shell_quote.h"
#include "cli/wrap.h"
#include "flows/flows.h"

namespace corvanto {

namespace {

// What every message and progress line of a command (not of the terminal screens) begins with.
constexpr const char* kMessagePrefix = "corvanto: ";

// False when the stream refused the text.
bool writeText(StdStream stream, std::string_view text) {
  return WriteStream(stream, TextForStream(stream, text) + "\n");
}

// A status the command line still holds: it goes to stderr as progress or as a message, or as
// the command's result once the command has succeeded (to stdout, unless stdout carries another
// result).
void releaseHeldStatus(CliSession& session, bool asResult) {
  if (!session.HeldStatus) return;
  const std::string text = std::move(*session.HeldStatus);
  session.HeldStatus.reset();
  if (!asResult) {
    writeText(StdStream::Err, (session.Interactive ? "" : kMessagePrefix) + text);
  } else if (session.StatusOnStderr) {
    writeText(StdStream::Err, text);
  } else if (!writeText(StdStream::Out, text)) {
    session.StdoutFailed = true;
  }
}

bool isYes(const std::string& answer) {
  for (const char* yes : {"s", "S", "si", "SI", "Si", "sí", "SÍ", "Sí", "y", "Y", "yes"}) {
    if (answer == yes) {
      return true;
    }
  }
  return false;
}

// The suggested name placed in the current folder, so the messages show a full path.
std::string inCurrentFolder(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) {
    return name;
  }
  return PathToUtf8(cwd / PathFromUtf8(name));
}

// The path handed to the desktop is absolute, so it can never be read as an option.
std::string absoluteForOpener(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(PathFromUtf8(path), ec);
  return ec ? "./" + path : PathToUtf8(abs);
}

std::string askSavePath(const CliSession& session, const std::string& title,
                        const std::string& suggested) {
  if (!session.Interactive) {
    return ReportPathFor(session.ReportPath, suggested);
  }
  const std::optional<std::string> line = ReadTypedLine(
      PrintableText(title + " [" + suggested + "]\n(Intro: nombre sugerido; Ctrl+D: cancelar)\n> "),
      InputKind::Path);
  if (!line) {
    return {};
  }
  return line->empty() ? suggested : ExpandHome(*line, HomeFolder());
}

std::string nextStepWords(NextStep step, const std::string& folder, const std::string& path,
                          bool backup) {
  // The command must work from any folder the user runs it in. Each command stands on a line of
  // its own, which is never broken to fit the terminal, so it can be copied whole.
  const std::string config = absoluteForOpener(folder);
  const std::string source = (backup ? "--backup " : "--config ") + ShellQuoted(config);
  switch (step) {
  case NextStep::AfterCapture:
    if (backup) {
      // The backup holds the state before the update: the audit reads the updated folder, or a
      // backup made after the update.
      return "Ya puedes actualizar Home Assistant. Después, audita con esta captura la carpeta "
             "CONFIG o una copia de seguridad nueva:\r\n  " +
             ProgramCommand("audit --config CARPETA --before " + ShellQuoted(path)) + "\r\n  " +
             ProgramCommand("audit --backup COPIA --before " + ShellQuoted(path)) +
             "\r\nGuarda una copia aparte si vas a cambiar de ordenador.";
    }
    return "Ya puedes actualizar Home Assistant. Después, audita con esta captura:\r\n  " +
           ProgramCommand("audit " + source + " --before " + ShellQuoted(path)) +
           "\r\nGuarda una copia aparte si vas a cambiar de ordenador.";
  case NextStep::AuditInstead:
    return "Para auditar la instalación actual:\r\n  " + ProgramCommand("audit " + source);
  case NextStep::OtherInventory:
    return "Indica el inventario correcto con --before u omite --before para una auditoría sin "
           "comparación.";
  }
  return {};
}

// The terminal screens' message box: printed, then it waits for Intro as a box waits for its
// button, since the next screen is drawn over it.
void showOnScreen(const std::string& title, const std::string& text) {
  writeText(StdStream::Out, "\n" + title + ": " + text);
  ReadTypedLine("(Intro: continuar) ", InputKind::Choice);
}

} // namespace

std::string ReportPathFor(const std::string& option, const std::string& suggested) {
  if (option.empty()) {
    return suggested;
  }
  // An existing folder receives the suggested name, as a save dialog opened in it would.
  if (ExaminePath(option) == PathKind::Directory) {
    return JoinClean(option, PathToUtf8(PathFromUtf8(suggested).filename()));
  }
  return option;
}

std::string PrintableText(std::string_view text) {
  return EscapeControls(text, LineBreaks::Keep);
}

std::string TextForStream(StdStream stream, std::string_view text) {
  const std::string printable = PrintableText(text);
  if (!IsTerminal(stream)) return printable;
  return WrapToWidth(printable, TerminalColumns(), CommandLinePrefix());
}

Ui MakeCliUi(CliSession& session) {
  Ui ui;
  ui.msgbox = [&session](const std::string& title, const std::string& text, int) {
    // A status that begins with the box's title says what the box says: only the box is shown.
    if (session.HeldStatus && session.HeldStatus->starts_with(title)) session.HeldStatus.reset();
    releaseHeldStatus(session, /*asResult=*/false);
    if (session.Interactive) {
      showOnScreen(title, text);
      return;
    }
    writeText(StdStream::Err, kMessagePrefix + title + ": " + text);
  };
  ui.askYesNo = [&session](const std::string& title, const std::string& text) {
    releaseHeldStatus(session, /*asResult=*/false);
    if (session.Answer) {
      writeText(StdStream::Err, title + ": " + text + "\n" + (*session.Answer ? "sí" : "no"));
      return *session.Answer;
    }
    if (!IsTerminal(StdStream::In) || !IsTerminal(StdStream::Err)) {
      writeText(StdStream::Err,
                title + ": " + text + "\nno (sin respuesta; usa --yes para continuar)");
      return false;
    }
    // The terminal screens ask on their own stream; a command asks beside its messages.
    const StdStream stream = session.Interactive ? StdStream::Out : StdStream::Err;
    const std::optional<std::string> line = ReadTypedLine(
        TextForStream(stream, title + ": " + text) + " [s/N] ", InputKind::Choice, stream);
    return line && isYes(*line);
  };
  ui.getText = [&session](UiBox box) {
    return box == UiBox::Folder   ? session.Folder
           : box == UiBox::Before ? session.Before
                                  : session.Status;
  };
  ui.setText = [&session](UiBox box, const std::string& text) {
    switch (box) {
    case UiBox::Folder:
      session.Folder = text;
      break;
    case UiBox::Before:
      session.Before = text;
      break;
    default:
      session.Status = text;
      // Held until it is known what it is: a status that is painted at once or replaced is
      // progress, one beside a message box is part of the message, the last one is the result
      // (which the terminal screens show in their status box).
      releaseHeldStatus(session, /*asResult=*/false);
      session.HeldStatus = text;
      break;
    }
  };
  ui.fileDialog = [&session](bool save, const std::string& title, const std::string& filename,
                             const std::string& ext) -> std::string {
    if (save) {
      const std::string chosen = askSavePath(session, title, inCurrentFolder(filename));
      return chosen.empty() ? chosen : WithDefaultExtension(chosen, ext);
    }
    if (!session.Interactive) {
      return {};
    }
    const std::optional<std::string> line =
        ReadTypedLine(PrintableText(title + ":\n> "), InputKind::Path);
    return line ? ExpandHome(*line, HomeFolder()) : std::string();
  };
  ui.openPage = [](const std::string& path) { return OpenWithDesktop(absoluteForOpener(path)); };
  ui.repaint = [&session] { releaseHeldStatus(session, /*asResult=*/false); };
  ui.showExportButton = [] {};
  ui.localAppData = [] { return LocalAppDataRoot(); };
  ui.localTime = [] { return LocalTimeNow(); };
  ui.scanProgress = [&session](std::string_view stage) {
    if (IsTerminal(StdStream::Err)) {
      writeText(StdStream::Err,
                (session.Interactive ? "" : kMessagePrefix) + std::string(stage) + "...");
    }
  };
  ui.runLong = RunInPlace;
  if (!session.Backup.empty()) {
    ui.backup = [&session] { return BackupChoice{session.Backup, CliBackupKey(session.KeyFile)}; };
  }
  if (session.Interactive) {
    // The screens keep the window's words and boxes, but say only what happened to the page.
    ui.reportSaved = [](const std::string& path) {
      const bool opened = OpenWithDesktop(absoluteForOpener(path)) > 32;
      showOnScreen("Informe guardado", "Informe guardado en:\n" + path + "\n\n" +
                                           (opened ? "Se abrirá en el navegador."
                                                   : "Abre este archivo con el navegador."));
    };
  } else {
    ui.nextStep = [&session](NextStep step, const std::string& config, const std::string& path) {
      return nextStepWords(step, config, path, !session.Backup.empty());
    };
    ui.reportSaved = [&session](const std::string& path) {
      // The status block already names the file; the browser is started only when asked for or
      // when someone sits at the terminal, and never waited on.
      const bool wanted =
          session.OpenReport || (IsTerminal(StdStream::In) && IsTerminal(StdStream::Out));
      if (wanted && OpenWithDesktop(absoluteForOpener(path)) <= 32) {
        writeText(StdStream::Err,
                  std::string(kMessagePrefix) +
                      "no se pudo abrir el navegador; abre el archivo tú mismo: " + path);
      }
    };
  }
  return ui;
}

void FinishStatus(CliSession& session, bool succeeded) {
  releaseHeldStatus(session, succeeded);
}

void DropHeldStatus(CliSession& session) {
  session.HeldStatus.reset();
}

} // namespace corvanto
