// The file drop receiver on the stand-in window, fed real drop handles through the message queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/DropHandle.h"
#include "components/StandIn.h"
#include "forms/Application.h"
#include "forms/Robot.h"

using namespace components;
using namespace testing_support;

namespace {

constexpr POINT Point{37, 51};

// The counts and points start at -1, which no drop in these tests delivers, so a handler that
// never ran cannot look like one that did.
struct TDropSeen {
  int FileCalls = 0;
  int FilesCalls = 0;
  std::string File;
  std::vector<std::string> Files;
  int Count = -1;
  POINT FilePoint{-1, -1};
  POINT FilesPoint{-1, -1};
  std::vector<std::string> Order;  // "window", "file", "files"
};

// Drops go through the fixture's Dropper, and what its handlers receive is noted in a TDropSeen.
// Order joins the handlers' calls with the window's own log, to show who came first.
class DropFilesTest : public StandInTest {
protected:
  // Both events are cleared first, so a case does not inherit the handlers of the one before. The
  // handlers keep a reference to Seen: it must live until the last drop that they are to receive.
  void Listen(TDropSeen& Seen, bool File, bool Files) {
    Dropper->OnDropFile = nullptr;
    Dropper->OnDropFiles = nullptr;
    if (File)
      Dropper->OnDropFile = [this, &Seen](forms::TObject& Sender, POINT P, const std::string& Path) {
        EXPECT_EQ(&Sender, Dropper.get());
        NoteWindow(Seen);
        ++Seen.FileCalls;
        Seen.File = Path;
        Seen.FilePoint = P;
        Seen.Order.push_back("file");
      };
    if (Files)
      Dropper->OnDropFiles = [this, &Seen](forms::TObject& Sender, POINT P, const rtl::TStringList& Paths, int Count) {
        EXPECT_EQ(&Sender, Dropper.get());
        NoteWindow(Seen);
        ++Seen.FilesCalls;
        Seen.Files.assign(Paths.begin(), Paths.end());
        Seen.Count = Count;
        Seen.FilesPoint = P;
        Seen.Order.push_back("files");
      };
  }
  // Whether the window's own procedure had the drop before the handler ran.
  void NoteWindow(TDropSeen& Seen) {
    // Only the first handler of a drop can add "window", and only if the window's latest message
    // is the drop. With no event assigned nothing calls this, so the expected order is empty
    // although the window did get the message.
    if (Seen.Order.empty() && !Form().Seen.empty() && Form().Seen.back().Msg == WM_DROPFILES)
      Seen.Order.push_back("window");
  }
  // The message is posted and then pumped, so the handlers have finished when this returns. The
  // receiver is expected to release the handle; without one it stays with the caller.
  void Drop(HDROP Handle) {
    PostMessageA(Wnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(Handle), 0);
    forms::Application().ProcessMessages();
  }
};

}  // namespace

TEST_F(DropFilesTest, EveryDropPassesTheWindowThenFiresTheAssignedEventsAndIsReleased) {
  const std::vector<std::string> paths = {"C:\\games\\first.jar", "C:\\games\\second.jar", "D:\\third"};
  const struct {
    const char* Name;
    bool File, Files;
    std::vector<std::string> Order;
  } cases[] = {
      {"both events", true, true, {"window", "file", "files"}},
      {"single-file event only", true, false, {"window", "file"}},
      {"all-files event only", false, true, {"window", "files"}},
      {"no event", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDropSeen seen;
    Listen(seen, c.File, c.Files);
    // The window outlives the cases, and its log must hold just this drop for the size check
    // below.
    Form().Seen.clear();
    HDROP drop = MakeDropHandle(paths, Point);
    Drop(drop);
    ASSERT_EQ(Form().Seen.size(), 1u);
    EXPECT_EQ(Form().Seen[0].W, reinterpret_cast<WPARAM>(drop));
    EXPECT_EQ(seen.Order, c.Order);
    EXPECT_EQ(seen.FileCalls, c.File ? 1 : 0);
    EXPECT_EQ(seen.FilesCalls, c.Files ? 1 : 0);
    if (c.File) {
      EXPECT_EQ(seen.File, paths[0]);
      EXPECT_EQ(seen.FilePoint.x, Point.x);
      EXPECT_EQ(seen.FilePoint.y, Point.y);
    }
    if (c.Files) {
      EXPECT_EQ(seen.Files, paths);
      EXPECT_EQ(seen.Count, 3);
      EXPECT_EQ(seen.FilesPoint.x, Point.x);
      EXPECT_EQ(seen.FilesPoint.y, Point.y);
    }
    // Holds for the last case too: the handle is released even when no event is assigned.
    EXPECT_TRUE(DropHandleReleased(drop));
  }
}

// A path gets a buffer of MAX_PATH, 260 characters with the terminator, so 259 remain.
TEST_F(DropFilesTest, PathsLongerThan259CharactersArriveCut) {
  const struct {
    size_t Length, Arrives;
  } cases[] = {{259, 259}, {260, 259}, {300, 259}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    // The prefix takes 3 characters, so Length is that of the whole path: 300 is 3 + 297, of which
    // the first 259 arrive. The short path after it must come through whole.
    const std::string path = "C:\\" + std::string(c.Length - 3, 'a');
    TDropSeen seen;
    Listen(seen, true, true);
    Drop(MakeDropHandle({path, "C:\\short.jar"}, Point));
    EXPECT_EQ(seen.File, path.substr(0, c.Arrives));
    EXPECT_EQ(seen.Files, (std::vector<std::string>{path.substr(0, c.Arrives), "C:\\short.jar"}));
  }
}

TEST_F(DropFilesTest, OtherMessagesReachTheWindowsOwnProcedureWithItsAnswer) {
  EXPECT_EQ(SendMessageA(Wnd(), TStandIn::WM_PROBE, 5, 9), 1005);
  ASSERT_EQ(Form().Seen.size(), 1u);
  EXPECT_EQ(Form().Seen[0].W, 5u);
  EXPECT_EQ(Form().Seen[0].L, 9);
  // And a message the toolkit answers: the caption.
  char text[32] = {};
  EXPECT_EQ(SendMessageA(Wnd(), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 6);
  EXPECT_STREQ(text, "Voxlet");
}

TEST_F(DropFilesTest, AHandlersExceptionIsReportedTheDropReleasedAndTheWindowGoesOn) {
  Dropper->OnDropFile = [](forms::TObject&, POINT, const std::string&) { throw rtl::Exception("Disque plein"); };
  int more = 0;
  Dropper->OnDropFiles = [&](forms::TObject&, POINT, const rtl::TStringList&, int) { ++more; };
  std::string text;
  // The robot must be waiting before the drop: the report is modal and holds Drop until somebody
  // closes it.
  TRobot robot([&](TRobot& r) {
    HWND box = r.WaitForMessageBox(ReportTitle);
    text = WindowText(GetDlgItem(box, 0xFFFF));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  HDROP drop = MakeDropHandle({"C:\\a.jar"}, Point);
  Drop(drop);
  ASSERT_EQ(robot.Finish(), "");
  // The report adds the full stop to the exception's text.
  EXPECT_EQ(text, "Disque plein.");
  EXPECT_EQ(more, 0);  // the drop ended with the error
  EXPECT_TRUE(DropHandleReleased(drop));
  EXPECT_EQ(SendMessageA(Wnd(), TStandIn::WM_PROBE, 1, 0), 1001);
}

TEST_F(DropFilesTest, DestructionPutsTheStyleBackAndDropsAreRefused) {
  // Both hooks of the fixture go first, so that the style read next is the window's own, without
  // the receiver's flag.
  SystemOnTop1.reset();
  Dropper.reset();
  const LONG before = GetWindowLongA(Wnd(), GWL_EXSTYLE);
  ASSERT_FALSE(before & WS_EX_ACCEPTFILES);
  int fired = 0;
  {
    TDropFiles dropper(Form());
    dropper.OnDropFile = [&](forms::TObject&, POINT, const std::string&) { ++fired; };
    EXPECT_EQ(GetWindowLongA(Wnd(), GWL_EXSTYLE), before | WS_EX_ACCEPTFILES);
  }
  EXPECT_EQ(GetWindowLongA(Wnd(), GWL_EXSTYLE), before);
  // A drop that still arrives reaches only the window, which leaves the handle alone.
  HDROP drop = MakeDropHandle({"C:\\a.jar"}, Point);
  Drop(drop);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(Form().Seen.size(), 1u);
  EXPECT_FALSE(DropHandleReleased(drop));
  // Nobody released this handle, so the test does.
  DragFinish(drop);
}

// Each component subclasses the window on its own: either may go first, and what is left, the
// window included, goes on answering.
TEST_F(DropFilesTest, HooksLetGoInEitherOrder) {
  for (const bool dropperFirst : {true, false}) {
    SCOPED_TRACE(dropperFirst ? "drop receiver first" : "always-on-top item first");
    ShellDlg.reset();
    SystemOnTop1.reset();
    Dropper.reset();
    // Both rounds attach in the same order, receiver first. Letting go of the receiver first
    // therefore removes the older hook from under the newer one, and the other round removes the
    // newer one first.
    Dropper = std::make_unique<TDropFiles>(Form());
    SystemOnTop1 = std::make_unique<TSystemOnTop>(Form());
    // Undoes what the item's command did in the round before, so that Topmost below can only come
    // from this round.
    SetWindowPos(Wnd(), HWND_NOTOPMOST, -1, -1, -1, -1, SWP_NOMOVE | SWP_NOSIZE);
    // A second receiver on the same window would not be told from the first: refused.
    EXPECT_THROW(TDropFiles{Form()}, rtl::Exception);

    TDropSeen seen;
    Listen(seen, true, false);
    if (dropperFirst) {
      Dropper.reset();
      SendMessageA(Wnd(), WM_SYSCOMMAND, TSystemOnTop::ItemCommand, 0);
      EXPECT_TRUE(Topmost(Wnd()));
    } else {
      SystemOnTop1.reset();
      Drop(MakeDropHandle({"C:\\a.jar"}, Point));
      EXPECT_EQ(seen.FileCalls, 1);
    }
    EXPECT_EQ(SendMessageA(Wnd(), TStandIn::WM_PROBE, 2, 0), 1002);
    Dropper.reset();
    SystemOnTop1.reset();
    EXPECT_EQ(SendMessageA(Wnd(), TStandIn::WM_PROBE, 3, 0), 1003);
  }
}
