// A scripted Ui for flow tests: boxes hold plain strings, answers are set beforehand, and every
// call that reaches the user is recorded as one line of text, in order.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "flows/ui.h"

namespace corvanto {

namespace testing_support {

struct FakeUi {
  // Box contents.
  std::string folder;
  std::string before;
  std::string status;
  // Scripted answers.
  std::string localAppData;
  std::tm now{};
  bool answerYes = false;
  std::string savePath;            // what the save dialog returns; empty means cancelled
  std::uintptr_t openResult = 42;  // the shell's answer to opening the page
  std::vector<std::string> calls;  // "msgbox Title | body | 16", "status text", "repaint", ...
  std::vector<std::string> stages; // scan stages reported, in order

  Ui ui() {
    Ui u;
    u.msgbox = [this](const std::string& title, const std::string& text, int icon) {
      calls.push_back("msgbox " + title + " | " + text + " | " + std::to_string(icon));
    };
    u.askYesNo = [this](const std::string& title, const std::string& text) {
      calls.push_back("ask " + title + " | " + text);
      return answerYes;
    };
    u.getText = [this](UiBox box) {
      return box == UiBox::Folder ? folder : box == UiBox::Before ? before : status;
    };
    u.setText = [this](UiBox box, const std::string& text) {
      if (box == UiBox::Status) {
        status = text;
        calls.push_back("status " + text);
      } else {
        (box == UiBox::Folder ? folder : before) = text;
      }
    };
    u.fileDialog = [this](bool save, const std::string& title, const std::string& name,
                          const std::string& ext) {
      calls.push_back(std::string(save ? "save " : "open ") + title + " | " + name + " | " + ext);
      return savePath;
    };
    u.openPage = [this](const std::string& path) {
      calls.push_back("page " + path);
      return openResult;
    };
    u.repaint = [this] { calls.push_back("repaint"); };
    u.showExportButton = [this] { calls.push_back("show export"); };
    u.localAppData = [this] { return localAppData; };
    u.localTime = [this] { return now; };
    u.scanProgress = [this](std::string_view stage) { stages.emplace_back(stage); };
    u.runLong = RunInPlace;
    return u;
  }
};

// 5 November 2026, 10:20:30, as a local time.
inline std::tm SampleLocalTime() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 10;
  t.tm_mday = 5;
  t.tm_hour = 10;
  t.tm_min = 20;
  t.tm_sec = 30;
  return t;
}

} // namespace testing_support

} // namespace corvanto
