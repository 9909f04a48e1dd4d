// The layout of the main window: its scale and placement on the screen, the table of its controls
// in creation order (the order Tab visits them), where each goes for a client area of a given size
// on a given screen, and the access keys of their texts. Plain data and arithmetic, so the layout
// is checked on every platform.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace corvanto {

// The window's size in layout units when it opens; every coordinate below is in the same units.
inline constexpr int kWindowUnitsWide = 940;
inline constexpr int kWindowUnitsHigh = 650;

// The smallest client area the window can be shrunk to: every control of every screen keeps its
// whole text there, also in fonts wider than Segoe UI (Wine's, at 150 %), and the status box a
// few lines.
inline constexpr int kMinClientUnitsWide = 820;
inline constexpr int kMinClientUnitsHigh = 580;

// The factor applied to every window and control coordinate for a screen of `screenWidth` ×
// `screenHeight` pixels: 1.25 at most, lowered so the window fits the screen with a margin, and
// never below 0.8. A size that is not positive (unknown) does not lower it.
double computeUiScale(int screenWidth, int screenHeight);

// A layout coordinate in pixels: multiplied by the scale and truncated towards zero.
int scaleUnits(int units, double uiScale);

// The pixel density the layout is defined at; a screen scaled to 150 % has 144 dots per inch.
inline constexpr int kBaseDpi = 96;

// The factor from layout units to pixels on a screen of `dpi` dots per inch: `uiScale` at the
// system's scaling. At 96 it is `uiScale` itself; a density that is not positive counts as 96.
double scaleForDpi(double uiScale, int dpi);

// Where the main window goes on a screen of `screenWidth` × `screenHeight` pixels at `dpi`:
// `UiScale` is chosen as at 96 dpi for the screen's size in 96-dpi units, `Scale` is that at the
// screen's density, and the window is `Scale` times the layout, centred (at 0 on an axis the
// window does not fit).
struct WindowPlacement {
  double UiScale = 1.0;
  double Scale = 1.0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};
WindowPlacement computeWindowPlacement(int screenWidth, int screenHeight, int dpi = kBaseDpi);

// On which screens a control is shown: all three, the opening question, or the capture and
// audit screens.
enum class ControlGroup { Always, Intro, Work };

// Every control of the window, in creation order: the order Tab and Shift+Tab follow on each
// screen (top to bottom, left to right). Also the index of a control in kControls.
enum class Slot {
  Brand,
  Tagline,
  Question,
  AnswerNo,
  AnswerYes,
  IntroHint,
  ChangeAnswer,
  ChooseBackup, // reads a backup file in place of the folder
  FolderLabel,
  FolderEdit,
  Browse,
  PriorLabel,
  BeforeEdit,
  Import,
  UseLatest,   // puts the newest capture of this computer in the before-inventory box
  LatestLabel, // when that capture was saved
  Go,
  Stop, // in the place of the export button while a capture or an audit runs
  Export,
  Help,
  Progress, // shown only while a long step runs
  StatusHeading,
  StatusEdit,
};
inline constexpr std::size_t kSlotCount = static_cast<std::size_t>(Slot::StatusEdit) + 1;

// Command ids of the buttons and ids of the boxes.
inline constexpr int kCmdBrowse = 101;
inline constexpr int kCmdImport = 102;
inline constexpr int kCmdGo = 103;
inline constexpr int kCmdHelp = 105;
inline constexpr int kCmdAnswerNo = 106;
inline constexpr int kCmdAnswerYes = 107;
inline constexpr int kCmdChangeAnswer = 108;
inline constexpr int kCmdExport = 109;
inline constexpr int kCmdStop = 110;
inline constexpr int kCmdChooseBackup = 111;
inline constexpr int kCmdUseLatest = 112;
inline constexpr int kIdFolderEdit = 301;
inline constexpr int kIdBeforeEdit = 302;
inline constexpr int kIdStatusEdit = 303;
inline constexpr int kIdProgressBar = 304;
inline constexpr int kIdLatestLabel = 305;

// One child control. Styles are the Win32 values, given beside the WS_CHILD | WS_VISIBLE that
// every control gets; the class name and text are UTF-8 (the text as the terminal shows it too:
// the window adds its access key, see WithAccessKey).
struct ControlSpec {
  Slot Place;
  const char* ClassName;
  const char* Text;
  unsigned long Style;
  unsigned long ExStyle;
  int Id;
  ControlGroup Group;
};

// The controls in creation order; kControls[i].Place is Slot i.
extern const std::array<ControlSpec, kSlotCount> kControls;

inline const ControlSpec& controlAt(Slot slot) {
  return kControls[static_cast<std::size_t>(slot)];
}

// A rectangle in layout units.
struct UnitRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// What decides where the controls go: the client area in layout units and what the screen shows.
struct LayoutShape {
  double WidthUnits = kWindowUnitsWide;
  double HeightUnits = kWindowUnitsHigh;
  bool Question = true;   // the opening question; otherwise the capture or the audit screen
  bool BeforeRow = false; // the before-inventory box and its import button
  bool LatestRow = false; // the newest capture of this computer and its button
};

// Where each control goes. Text boxes and labels widen with the window, buttons keep their size
// (those of the right-hand column stay at the right edge) and the status box takes the height
// left. A client area smaller than the minimum is laid out at the minimum (the window clips it).
// Rows of controls the screen does not show take no room; their rectangles are empty.
std::array<UnitRect, kSlotCount> LayOutControls(const LayoutShape& shape);

// The text of a control as the window shows it: its access key (Alt + the letter) marked with
// "&" before the letter, any "&" of the text itself doubled. Texts without an access key are only
// escaped.
std::string WithAccessKey(std::string_view text);

// The text as a person reads it on the control: the marks of WithAccessKey taken away.
std::string VisibleText(std::string_view shown);

// The letter of a shown text's access key, in upper case; 0 when it has none.
char AccessKeyOf(std::string_view shown);

// The dialog that asks for the key of an encrypted backup, in the same units (its client area;
// the frame is added around it): an explanation, the masked key field and two buttons.
inline constexpr int kKeyDialogWidth = 580, kKeyDialogHeight = 262;
struct KeyDialogItem {
  int X, Y, Width, Height;
};
inline constexpr KeyDialogItem kKeyTextRect = {20, 16, 540, 130};
inline constexpr KeyDialogItem kKeyFieldRect = {20, 156, 540, 29};
inline constexpr KeyDialogItem kKeyAcceptRect = {290, 209, 130, 33};
inline constexpr KeyDialogItem kKeyCancelRect = {430, 209, 130, 33};

} // namespace corvanto
