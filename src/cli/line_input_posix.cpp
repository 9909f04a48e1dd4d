// Typed lines on POSIX systems: libedit edits the line on a terminal (arrow keys, a history of
// paths, Tab completion of paths); other input is read as it comes.
// Only POSIX calls and libedit's live here; no rule of the product is decided in this file.
#include <histedit.h>
#include <termcap.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "cli/console.h"
#include "cli/line_input.h"

namespace corvanto {

namespace {

constexpr std::size_t kMaxInputLine = 64 * 1024;
// Earlier paths kept for Up and Down, within one run.
constexpr int kHistorySize = 100;

// libedit on the terminal, with one history per kind of prompt: Up at a menu never offers a path.
struct Editor {
  EditLine* el = nullptr;
  History* choices = nullptr;
  History* paths = nullptr;
  std::string prompt; // the line libedit shows and redraws before the typed text

  ~Editor() {
    // Restores the terminal as libedit found it.
    if (el != nullptr) el_end(el);
    if (choices != nullptr) history_end(choices);
    if (paths != nullptr) history_end(paths);
  }
};

const char* promptOf(EditLine* el) {
  void* data = nullptr;
  el_get(el, EL_CLIENTDATA, &data);
  return static_cast<Editor*>(data)->prompt.c_str();
}

// Whether libedit can drive the terminal: it needs the terminal's description, and without one
// it would complain in English and fall back to a line it cannot edit anyway.
bool terminalDescribed() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::string(term) == "dumb") return false;
  char description[4096]; // the classic size of a termcap entry; the terminfo library ignores it
  return tgetent(description, term) == 1;
}

History* newHistory() {
  History* h = history_init();
  if (h == nullptr) return nullptr;
  HistEvent event;
  history(h, &event, H_SETSIZE, kHistorySize);
  history(h, &event, H_SETUNIQUE, 1); // the same path typed twice in a row is kept once
  return h;
}

std::unique_ptr<Editor> makeEditor() {
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1 || !terminalDescribed()) {
    return nullptr;
  }
  auto editor = std::make_unique<Editor>();
  editor->el = el_init("corvanto", stdin, stdout, stderr);
  editor->choices = newHistory();
  editor->paths = newHistory();
  if (editor->el == nullptr || editor->choices == nullptr || editor->paths == nullptr) {
    return nullptr;
  }
  EditLine* el = editor->el;
  el_set(el, EL_EDITOR, "emacs");
  // Ctrl+C during a prompt restores the terminal before the program ends.
  el_set(el, EL_SIGNAL, 1);
  el_set(el, EL_CLIENTDATA, editor.get());
  el_set(el, EL_PROMPT, promptOf);
  // Given as wide texts of static storage, which the editor keeps as they are: the narrow form
  // copies them and never frees the copies.
  el_wset(el, EL_ADDFN, L"corvanto-complete", L"completa la ruta", _el_fn_complete);
  return editor;
}

// The editor of this run, made at the first prompt; null when the terminal cannot be driven.
Editor* editor() {
  static const std::unique_ptr<Editor> made = makeEditor();
  return made.get();
}

std::optional<std::string> readEdited(Editor& e, std::string_view prompt, InputKind kind) {
  // The lines before the last are printed; libedit redraws only the last one as it edits.
  const std::size_t lastLine = prompt.rfind('\n');
  if (lastLine != std::string_view::npos) {
    WriteStream(StdStream::Out, prompt.substr(0, lastLine + 1));
    prompt.remove_prefix(lastLine + 1);
  }
  e.prompt = std::string(prompt);
  History* history = kind == InputKind::Path ? e.paths : e.choices;
  el_set(e.el, EL_HIST, ::history, history);
  el_set(e.el, EL_BIND, "^I", kind == InputKind::Path ? "corvanto-complete" : "ed-unassigned",
         nullptr);
  int count = 0;
  const char* read = el_gets(e.el, &count);
  if (read == nullptr || count <= 0) return std::nullopt;
  std::string line(read, static_cast<std::size_t>(count));
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
  if (line.size() > kMaxInputLine) line.resize(kMaxInputLine);
  if (!line.empty()) {
    HistEvent event;
    ::history(history, &event, H_ENTER, line.c_str());
  }
  return line;
}

} // namespace

std::optional<std::string> ReadTypedLine(std::string_view prompt, InputKind kind,
                                         StdStream stream) {
  if (stream == StdStream::Out) {
    if (Editor* e = editor(); e != nullptr) return readEdited(*e, prompt, kind);
  }
  WriteStream(stream, prompt);
  return ReadInputLine();
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home == nullptr ? std::string() : std::string(home);
}

} // namespace corvanto
