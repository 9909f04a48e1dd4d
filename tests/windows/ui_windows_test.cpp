// The interface primitives on real controls: texts cross the UTF-8/UTF-16 boundary exactly, and
// the window's Ui reaches the right boxes.
#include "window/primitives.h"

#include <gtest/gtest.h>

#include <string>

#include "windows/display.h"

namespace corvanto {

namespace {

// A hidden top-level window with three edit boxes and a hidden button, destroyed at the end.
class Controls : public testing::Test {
protected:
  void SetUp() override {
    if (WindowsCannotBeShown())
      GTEST_SKIP() << "no display for windows (tools/test-windows.sh starts one)";
    main_ = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(main_, nullptr);
    folder_ = child(L"EDIT", 0);
    before_ = child(L"EDIT", 0);
    status_ = child(L"EDIT", ES_MULTILINE);
    button_ = CreateWindowExW(0, L"BUTTON", L"x", WS_CHILD, 0, 0, 10, 10, main_, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  void TearDown() override {
    if (main_ != nullptr) DestroyWindow(main_);
  }
  HWND child(const wchar_t* cls, DWORD style) {
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, main_,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  }

  HWND main_ = nullptr;
  HWND folder_ = nullptr;
  HWND before_ = nullptr;
  HWND status_ = nullptr;
  HWND button_ = nullptr;
};

} // namespace

TEST_F(Controls, EmptyControlGivesTheEmptyText) {
  EXPECT_EQ(getText(folder_), "");
  setText(folder_, "x");
  setText(folder_, "");
  EXPECT_EQ(getText(folder_), "");
  EXPECT_EQ(getText(nullptr), "");
}

TEST_F(Controls, TextsCrossTheBoundaryAsUtf8) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Carpeta CONFIG · ñ €", "Carpeta CONFIG · ñ €"},
      {"C:\\datos\\informe_marketplace_20261105_103000.html",
       "C:\\datos\\informe_marketplace_20261105_103000.html"},
      {"emoji \xF0\x9F\x98\x80 fuera del plano básico",
       "emoji \xF0\x9F\x98\x80 fuera del plano básico"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                                        // an invalid byte becomes U+FFFD
      {std::string("antes\0despues", 13), "antes"}, // passed up to the NUL
      {"línea 1\r\nlínea 2", "línea 1\r\nlínea 2"},
  };
  for (const Case& c : cases) {
    setText(status_, c.in);
    EXPECT_EQ(getText(status_), c.out);
  }
}

TEST_F(Controls, LongTextIsReadWhole) {
  // Far beyond any fixed path buffer; the status box holds reports of this size.
  std::string text;
  for (int i = 0; text.size() < 6000; ++i)
    text += "línea " + std::to_string(i) + "\r\n";
  setText(status_, text);
  EXPECT_EQ(getText(status_), text);
}

TEST_F(Controls, WindowUiReachesEachBox) {
  const Ui ui = MakeWindowUi({.MainWnd = main_,
                              .FolderEdit = folder_,
                              .BeforeEdit = before_,
                              .StatusEdit = status_,
                              .ExportButton = button_});
  setText(folder_, "C:\\config");
  setText(before_, "C:\\antes.json");
  EXPECT_EQ(ui.getText(UiBox::Folder), "C:\\config");
  EXPECT_EQ(ui.getText(UiBox::Before), "C:\\antes.json");

  ui.setText(UiBox::Status, "Analizando...");
  EXPECT_EQ(getText(status_), "Analizando...");
  EXPECT_EQ(getText(folder_), "C:\\config");

  // The window stays hidden, so the button's own visibility style is what tells.
  const auto shown = [&] { return (GetWindowLongW(button_, GWL_STYLE) & WS_VISIBLE) != 0; };
  EXPECT_FALSE(shown());
  ui.showExportButton();
  EXPECT_TRUE(shown());
}

} // namespace corvanto
