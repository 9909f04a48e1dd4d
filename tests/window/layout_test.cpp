// The main window's scale, placement, control table, layout and access keys, and the file
// dialogs' filter text.
#include "window/dialog_text.h"
#include "window/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "flows/screen_texts.h"

namespace corvanto {

TEST(WindowPlacement, LaptopScreenGivesTheCentredScaledWindow) {
  const WindowPlacement p = computeWindowPlacement(1366, 768);
  EXPECT_NEAR(p.Scale, 688.0 / 650.0, 1e-12);
  EXPECT_EQ(p.Width, 994);
  EXPECT_EQ(p.Height, 688);
  EXPECT_EQ(p.X, 186);
  EXPECT_EQ(p.Y, 40);
}

TEST(WindowPlacement, ScaleStaysBetweenItsBounds) {
  struct Case {
    int w, h;
    double scale;
  };
  const Case cases[] = {
      {3840, 2160, 1.25}, // large screen: never above 1.25
      {800, 600, 0.8},    // small screen: never below 0.8
      {0, 0, 1.25},       // unknown size does not lower it
      {-5, 0, 1.25},      {1920, 0, 1.25},
      {980, 2000, 1.0}, // the width alone decides: (980 - 40) / 940
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(computeUiScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST(WindowPlacement, At96DpiTheScaleIsTheLayoutScale) {
  for (const int dpi : {96, 0, -1}) {
    const WindowPlacement p = computeWindowPlacement(1366, 768, dpi);
    EXPECT_EQ(p.Scale, p.UiScale) << dpi;
    EXPECT_NEAR(p.UiScale, 688.0 / 650.0, 1e-12) << dpi;
    EXPECT_EQ(p.Width, 994) << dpi;
    EXPECT_EQ(p.Height, 688) << dpi;
  }
  EXPECT_EQ(scaleForDpi(1.0584615384615386, 96), 1.0584615384615386);
}

TEST(WindowPlacement, ScaledScreenGetsTheLayoutOfItsLogicalSizeAtItsDensity) {
  struct Case {
    int w, h, dpi;
    double uiScale;
    int width, height, x, y;
  };
  const Case cases[] = {
      // 1920 x 1080 at 150 %: logical 1280 x 720, so the laptop scale (640 / 650) times 1.5.
      {1920, 1080, 144, 640.0 / 650.0, 1388, 960, 266, 60},
      // 2880 x 1620 at 150 %: logical 1920 x 1080 allows the largest scale, 1.25 x 1.5.
      {2880, 1620, 144, 1.25, 1762, 1218, 559, 201},
      // 1920 x 1080 at 125 %: logical 1536 x 864.
      {1920, 1080, 120, 784.0 / 650.0, 1417, 980, 251, 50},
      // 3840 x 2160 at 200 %: the 1920 x 1080 layout at twice the pixels.
      {3840, 2160, 192, 1.25, 2350, 1625, 745, 267},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.dpi));
    const WindowPlacement p = computeWindowPlacement(c.w, c.h, c.dpi);
    EXPECT_NEAR(p.UiScale, c.uiScale, 1e-12);
    EXPECT_NEAR(p.Scale, c.uiScale * c.dpi / 96.0, 1e-12);
    EXPECT_EQ(p.Width, c.width);
    EXPECT_EQ(p.Height, c.height);
    EXPECT_EQ(p.X, c.x);
    EXPECT_EQ(p.Y, c.y);
    // The window keeps the margins of the unscaled layout, in pixels of this density.
    EXPECT_LE(p.Height, c.h - 80 * c.dpi / 96);
  }
}

TEST(WindowPlacement, WindowLargerThanTheScreenStartsAtTheCorner) {
  const WindowPlacement p = computeWindowPlacement(640, 480);
  EXPECT_EQ(p.Width, 752); // trunc(940 * 0.8)
  EXPECT_EQ(p.Height, 520);
  EXPECT_EQ(p.X, 0);
  EXPECT_EQ(p.Y, 0);
}

TEST(WindowPlacement, ScaledUnitsAreTruncatedTowardsZero) {
  EXPECT_EQ(scaleUnits(16, 1.0584615384615386), 16);
  EXPECT_EQ(scaleUnits(-16, 1.25), -20);
  EXPECT_EQ(scaleUnits(415, 0.8), 332);
  EXPECT_EQ(scaleUnits(763, 1.0584615384615386), 807);
}

TEST(WindowControls, GroupsAndIdsMatchTheScreens) {
  int intro = 0, work = 0, always = 0;
  std::set<int> ids;
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const ControlSpec& c = kControls[i];
    EXPECT_EQ(static_cast<std::size_t>(c.Place), i) << c.Text;
    intro += c.Group == ControlGroup::Intro;
    work += c.Group == ControlGroup::Work;
    always += c.Group == ControlGroup::Always;
    if (c.Id != 0) {
      EXPECT_TRUE(ids.insert(c.Id).second) << "id " << c.Id << " used twice";
    }
  }
  EXPECT_EQ(intro, 4);
  EXPECT_EQ(work, 17);
  EXPECT_EQ(always, 2);
  EXPECT_EQ(ids, (std::set<int>{101, 102, 103, 105, 106, 107, 108, 109, 110, 111, 112, 301, 302,
                                303, 304, 305}));
}

namespace {

constexpr unsigned long kTabStopStyle = 0x00010000;

// The controls a screen shows (apart from the stop button and the progress bar, which stand in
// while an action runs) and the layout's shape for it.
struct ScreenCase {
  const char* Name;
  LayoutShape Shape;
  std::vector<Slot> Shown;
};

std::vector<ScreenCase> screenCases(double width, double height) {
  using enum Slot;
  const std::vector<Slot> work = {
      Brand,      Tagline, ChangeAnswer, ChooseBackup, FolderLabel,   FolderEdit, Browse,
      PriorLabel, Go,      Export,       Help,         StatusHeading, StatusEdit};
  std::vector<Slot> audit = work;
  audit.insert(audit.end(), {BeforeEdit, Import});
  std::vector<Slot> latest = audit;
  latest.insert(latest.end(), {UseLatest, LatestLabel});
  return {
      {"question",
       {width, height, true, false, false},
       {Brand, Tagline, Question, AnswerNo, AnswerYes, IntroHint}},
      {"capture", {width, height, false, false, false}, work},
      {"audit", {width, height, false, true, false}, audit},
      {"audit with the newest capture", {width, height, false, true, true}, latest},
  };
}

bool apart(const UnitRect& a, const UnitRect& b) {
  return a.X + a.Width <= b.X || b.X + b.Width <= a.X || a.Y + a.Height <= b.Y ||
         b.Y + b.Height <= a.Y;
}

} // namespace

// At the smallest client area, the one the window opens with and a maximised one, every control
// a screen shows lies inside the client area with room for its text, and none covers another
// (the stop button stands in the export button's place; the progress bar in a row of its own).
TEST(WindowLayout, EveryScreenFitsFromTheMinimumToAMaximisedWindow) {
  const struct {
    double Width, Height;
  } sizes[] = {{kMinClientUnitsWide, kMinClientUnitsHigh},
               {924, 619},
               {kWindowUnitsWide, kWindowUnitsHigh},
               {1900.5, 1040.25}};
  for (const auto& size : sizes) {
    for (const ScreenCase& screen : screenCases(size.Width, size.Height)) {
      SCOPED_TRACE(std::string(screen.Name) + " at " + std::to_string(size.Width) + "x" +
                   std::to_string(size.Height));
      const auto rects = LayOutControls(screen.Shape);
      std::vector<Slot> shown = screen.Shown;
      if (!screen.Shape.Question) shown.push_back(Slot::Progress);
      for (const Slot slot : shown) {
        const UnitRect& r = rects[static_cast<std::size_t>(slot)];
        const char* text = controlAt(slot).Text;
        EXPECT_GE(r.X, 20) << text;
        EXPECT_GE(r.Y, 10) << text;
        EXPECT_LE(r.X + r.Width, size.Width - 10) << text;
        EXPECT_LE(r.Y + r.Height, size.Height - 10) << text;
        EXPECT_GE(r.Height, 16) << text;
        for (const Slot other : shown)
          if (other != slot) {
            EXPECT_TRUE(apart(r, rects[static_cast<std::size_t>(other)]))
                << text << " covers " << controlAt(other).Text;
          }
      }
      const auto at = [&rects](Slot s) { return rects[static_cast<std::size_t>(s)]; };
      EXPECT_EQ(at(Slot::Stop).X, at(Slot::Export).X);
      EXPECT_EQ(at(Slot::Stop).Width, at(Slot::Export).Width);
      if (!screen.Shape.Question) {
        // Buttons keep a width their texts fit in; the status box keeps a few lines.
        EXPECT_GE(at(Slot::Go).Width, 320);
        EXPECT_GE(at(Slot::Export).Width, 230);
        EXPECT_GE(at(Slot::StatusEdit).Height, 100);
      }
    }
  }
}

TEST(WindowLayout, LargerWindowsWidenTheBoxesAndKeepTheButtonsAtTheRight) {
  const LayoutShape normal{kWindowUnitsWide, kWindowUnitsHigh, false, true, true};
  LayoutShape wide = normal;
  wide.WidthUnits += 400;
  wide.HeightUnits += 300;
  const auto a = LayOutControls(normal);
  const auto b = LayOutControls(wide);
  const auto at = [](const auto& rects, Slot s) { return rects[static_cast<std::size_t>(s)]; };
  for (const Slot box : {Slot::FolderEdit, Slot::BeforeEdit, Slot::StatusEdit, Slot::Progress})
    EXPECT_EQ(at(b, box).Width, at(a, box).Width + 400) << controlAt(box).Text;
  EXPECT_EQ(at(b, Slot::StatusEdit).Height, at(a, Slot::StatusEdit).Height + 300);
  for (const Slot button : {Slot::Browse, Slot::Import, Slot::Help, Slot::ChooseBackup}) {
    EXPECT_EQ(at(b, button).Width, at(a, button).Width) << controlAt(button).Text;
    EXPECT_EQ(at(b, button).X, at(a, button).X + 400) << controlAt(button).Text;
  }
  // A client area below the minimum is laid out at the minimum.
  const auto least = LayOutControls({kMinClientUnitsWide, kMinClientUnitsHigh, false, true, true});
  const auto below = LayOutControls({300, 200, false, true, true});
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    EXPECT_EQ(below[i].Width, least[i].Width) << kControls[i].Text;
    EXPECT_EQ(below[i].Height, least[i].Height) << kControls[i].Text;
  }
}

// The capture screen has no before-inventory row: its action row and status box move up, so the
// capture's summary shows down to its next step without scrolling.
TEST(WindowLayout, RowsAScreenDoesNotShowTakeNoRoom) {
  const auto capture = LayOutControls({kWindowUnitsWide, kWindowUnitsHigh, false, false, false});
  const auto audit = LayOutControls({kWindowUnitsWide, kWindowUnitsHigh, false, true, false});
  const auto latest = LayOutControls({kWindowUnitsWide, kWindowUnitsHigh, false, true, true});
  const auto y = [](const auto& rects, Slot s) { return rects[static_cast<std::size_t>(s)].Y; };
  EXPECT_LT(y(capture, Slot::Go), y(audit, Slot::Go));
  EXPECT_LT(y(audit, Slot::Go), y(latest, Slot::Go));
  EXPECT_EQ(capture[static_cast<std::size_t>(Slot::BeforeEdit)].Width, 0);
  EXPECT_EQ(audit[static_cast<std::size_t>(Slot::UseLatest)].Width, 0);
  // About eleven lines of the status font (16 units, about 20 a line) on the capture screen.
  EXPECT_GE(capture[static_cast<std::size_t>(Slot::StatusEdit)].Height, 220);
}

// Tab and Shift+Tab stop at every button and box in the order of the table (top to bottom, left to
// right on each screen), and at nothing else.
TEST(WindowControls, TabStopsAreTheButtonsAndBoxesInReadingOrder) {
  std::vector<Slot> stops;
  for (const ControlSpec& c : kControls)
    if ((c.Style & kTabStopStyle) != 0) stops.push_back(c.Place);
  using enum Slot;
  EXPECT_EQ(stops,
            (std::vector<Slot>{AnswerNo, AnswerYes, ChangeAnswer, ChooseBackup, FolderEdit, Browse,
                               BeforeEdit, Import, UseLatest, Go, Stop, Export, Help, StatusEdit}));
  for (const ScreenCase& screen : screenCases(kWindowUnitsWide, kWindowUnitsHigh)) {
    const auto rects = LayOutControls(screen.Shape);
    const UnitRect* previous = nullptr;
    for (const Slot slot : stops) {
      if (std::find(screen.Shown.begin(), screen.Shown.end(), slot) == screen.Shown.end()) continue;
      const UnitRect& r = rects[static_cast<std::size_t>(slot)];
      if (previous != nullptr) {
        EXPECT_TRUE(r.Y > previous->Y || (r.Y >= previous->Y - 8 && r.X > previous->X))
            << screen.Name << ": " << controlAt(slot).Text;
      }
      previous = &r;
    }
  }
}

// Every button and labelled box has an Alt + letter key, marked in its text with "&"; the keys of
// one screen differ; the text a person reads stays the terminal's text.
TEST(WindowControls, AccessKeysAreMarkedAndDifferOnEachScreen) {
  namespace t = screen_texts;
  const std::vector<std::vector<const char*>> screens = {
      {t::kAnswerNo, t::kAnswerYes},
      {t::kChangeAnswer, kChooseBackupButton, t::kFolderLabel, t::kBrowse, t::kCaptureAction,
       t::kExport, t::kStop, t::kHelp, t::kStatusHeading},
      {t::kChangeAnswer, kChooseBackupButton, t::kFolderLabel, t::kBrowse, t::kAuditPrior,
       t::kImport, t::kUseLatest, t::kAuditAction, t::kStop, t::kHelp, t::kStatusHeading},
  };
  for (const auto& texts : screens) {
    std::set<char> keys;
    for (const char* text : texts) {
      const std::string shown = WithAccessKey(text);
      EXPECT_EQ(VisibleText(shown), text);
      const char key = AccessKeyOf(shown);
      EXPECT_NE(key, 0) << text;
      EXPECT_TRUE(keys.insert(key).second) << "key " << key << " twice, at " << text;
    }
  }
  for (const ControlSpec& c : kControls)
    if (std::string_view(c.ClassName) == "BUTTON" && c.Place != Slot::Go) {
      EXPECT_NE(AccessKeyOf(WithAccessKey(c.Text)), 0) << c.Text;
    }
  // A text without a key is only escaped, so its "&" shows as itself.
  EXPECT_EQ(WithAccessKey("Copias & informes"), "Copias && informes");
  EXPECT_EQ(VisibleText("Copias && informes"), "Copias & informes");
  EXPECT_EQ(AccessKeyOf("Copias && informes"), 0);
  EXPECT_EQ(AccessKeyOf("A&yuda"), 'Y');
  EXPECT_EQ(VisibleText(WithAccessKey(t::kIntroHint)), t::kIntroHint);
}

// The key dialog opens over the window: at every scale it fits inside the window's own size
// (with room for its frame), and its items sit inside it without covering one another.
TEST(KeyDialog, FitsTheWindowAndHoldsItsItemsApart) {
  // A caption and borders at the largest scale tested, in pixels.
  constexpr int kFrameAllowance = 80;
  const KeyDialogItem items[] = {kKeyTextRect, kKeyFieldRect, kKeyAcceptRect, kKeyCancelRect};
  for (const double scale : {0.8, 688.0 / 650.0, 1.25, scaleForDpi(640.0 / 650.0, 144),
                             scaleForDpi(1.25, 144), scaleForDpi(1.25, 192)}) {
    SCOPED_TRACE(scale);
    const auto px = [scale](int units) { return scaleUnits(units, scale); };
    EXPECT_LE(px(kKeyDialogWidth) + kFrameAllowance, px(kWindowUnitsWide));
    EXPECT_LE(px(kKeyDialogHeight) + kFrameAllowance, px(kWindowUnitsHigh));
    for (std::size_t i = 0; i < std::size(items); ++i) {
      const KeyDialogItem& a = items[i];
      EXPECT_GT(a.X, 0);
      EXPECT_GT(a.Y, 0);
      EXPECT_LT(px(a.X) + px(a.Width), px(kKeyDialogWidth)) << i;
      EXPECT_LT(px(a.Y) + px(a.Height), px(kKeyDialogHeight)) << i;
      for (std::size_t j = i + 1; j < std::size(items); ++j) {
        const KeyDialogItem& b = items[j];
        const bool apartX = px(a.X) + px(a.Width) <= px(b.X) || px(b.X) + px(b.Width) <= px(a.X);
        const bool apartY = px(a.Y) + px(a.Height) <= px(b.Y) || px(b.Y) + px(b.Height) <= px(a.Y);
        EXPECT_TRUE(apartX || apartY) << i << " covers " << j;
      }
    }
  }
}

TEST(BackupChoice, StandsWhileTheFolderBoxShowsExactlyItsPath) {
  const struct {
    const char *Chosen, *Box;
    bool Stands;
  } cases[] = {
      {"C:\\copias\\ha.tar", "C:\\copias\\ha.tar", true},
      {"C:\\copias\\ha.tar", "C:\\copias\\ha.ta", false},   // a character deleted
      {"C:\\copias\\ha.tar", "C:\\copias\\ha.tar ", false}, // one typed
      {"C:\\copias\\ha.tar", "\\\\ha\\config", false},      // a folder chosen with Examinar
      {"C:\\copias\\ha.tar", "", false},
      {"", "", false}, // none chosen: an empty box is no backup
      {"", "C:\\copias\\ha.tar", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BackupStillChosen(c.Chosen, c.Box), c.Stands) << c.Chosen << " | " << c.Box;
}

TEST(BackupChoice, StatusNamesTheBackupAndHowToGoBack) {
  const std::string path = "\\\\servidor\\copias\\Copia automática 2026.11.tar";
  const std::string status = BackupStatusText(path);
  EXPECT_NE(status.find("copia de seguridad en lugar de la carpeta:\r\n" + path + "\r\n"),
            std::string::npos)
      << status;
  EXPECT_NE(status.find("Examinar"), std::string::npos) << status;
  // The status box breaks lines only at "\r\n".
  for (std::size_t at = status.find('\n'); at != std::string::npos; at = status.find('\n', at + 1))
    EXPECT_EQ(status[at - 1], '\r') << at;
  const std::wstring filter = fileDialogFilter(kBackupExtension);
  EXPECT_EQ(filter.substr(0, filter.find(L'\0')), L"Archivos TAR (*.tar)");
}

TEST(FileDialogFilter, ListsTheExtensionFirstAndAllFilesSecond) {
  const std::wstring json = fileDialogFilter("json");
  const std::wstring want = std::wstring(L"Archivos JSON (*.json)") + L'\0' + L"*.json" + L'\0' +
                            L"Todos los archivos (*.*)" + L'\0' + L"*.*" + L'\0' + L'\0';
  EXPECT_EQ(json, want);
  const std::wstring html = fileDialogFilter("html");
  EXPECT_EQ(html.substr(0, html.find(L'\0')), L"Archivos HTML (*.html)");
}

} // namespace corvanto
