// Forms built from their design tables: geometry, notifications from inside group boxes, tab order
// and key handling, driven with real messages.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/TestDesign.h"

using namespace forms;

namespace {

// Laid out like the filename options dialog, with a nested group box.
TFormDesign NestedDesign() {
  TFormDesign d = testing_support::TestDesign("TNestedTest", "Nested", 432, 198, {
      {"BtnCancel", "", TButtonArgs{.Caption = "&Cancel", .Bounds = {272, 168, 75, 25}, .ModalResult = mrCancel}},
      {"BtnOk", "", TButtonArgs{.Caption = "&OK", .Bounds = {352, 168, 75, 25}, .Default = true, .ModalResult = mrOk}},
      {"GroupBox1", "", TGroupBoxArgs{"Options", {8, 4, 417, 157}}},
      {"Label1", "GroupBox1", TLabelArgs{"Game vendor", {8, 28, 81, 21}, TTextLayout::tlCenter}},
      {"EditVendor", "GroupBox1", TEditArgs{"", {96, 28, 309, 21}}},
      {"GroupBox2", "GroupBox1", TGroupBoxArgs{"Sample", {8, 104, 401, 45}}},
      {"EdtSample", "GroupBox2", TEditArgs{.Bounds = {8, 16, 381, 21}, .ReadOnly = true}},
      {"BtnDeep", "GroupBox2", TButtonArgs{"Deep", {8, 40, 40, 4}}},
      {"ChkDeep", "GroupBox2", TCheckBoxArgs{"Deep", {50, 40, 40, 4}}},
      {"ListProps", "GroupBox1", TListViewArgs{.Bounds = {8, 56, 200, 40},
                                               .Columns = {{"Property", 100}, {"Value", 250}},
                                               .Rows = {{"Game Name", {"<No file loaded>"}}, {"", {}}},
                                               .GridLines = true,
                                               .RowSelect = true,
                                               .MultiSelect = true}},
  });
  return d;
}

TBounds DesignedBounds(const TControlArgs& Args) {
  return std::visit([](const auto& a) { return a.Bounds; }, Args);
}

LOGFONTA FontOf(HWND Wnd) {
  LOGFONTA lf{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Wnd, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf;
}

}  // namespace

TEST(Form, WindowAndControlsStandWhereTheDesignPutsThem) {
  TForm form(NestedDesign());
  form.CreateHandle();
  RECT client;
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, 432);
  EXPECT_EQ(client.bottom, 198);
  EXPECT_EQ(form.Caption(), "Nested");
  RECT window;
  GetWindowRect(form.Handle(), &window);
  EXPECT_NEAR((window.left + window.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR((window.top + window.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);

  for (const TControlDesign& d : form.Design().Controls) {
    SCOPED_TRACE(d.Name);
    const TControl& c = form.Control<TControl>(d.Name);
    const HWND parent = d.Parent.empty() ? form.Handle() : form.Control<TControl>(d.Parent).Handle();
    EXPECT_EQ(GetParent(c.Handle()), parent);
    const TBounds want = DesignedBounds(d.Args), got = c.Bounds();
    EXPECT_EQ(got.Left, want.Left);
    EXPECT_EQ(got.Top, want.Top);
    EXPECT_EQ(got.Width, want.Width);
    EXPECT_EQ(got.Height, want.Height);
    const LOGFONTA font = FontOf(c.Handle());
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -11);  // 8 points at 96 dots per inch
  }
  EXPECT_THROW(form.Control<TEdit>("BtnOk"), rtl::Exception);
}

TEST(Form, NotificationsFromInsideGroupBoxesReachTheHandlers) {
  TForm form(NestedDesign());
  form.CreateHandle();
  std::vector<std::string> fired;
  auto log = [&](const char* What) { return [&fired, What](TObject&) { fired.push_back(What); }; };
  form.Control<TButton>("BtnDeep").OnClick = log("button");
  auto& check = form.Control<TCheckBox>("ChkDeep");
  check.OnClick = log("check");
  auto& sample = form.Control<TEdit>("EdtSample");
  sample.OnChange = log("change");

  SendMessageA(form.Control<TButton>("BtnDeep").Handle(), BM_CLICK, 0, 0);
  SendMessageA(check.Handle(), BM_CLICK, 0, 0);
  sample.SetText("Acme");
  sample.SetText("Acme");  // the same text is no change
  EXPECT_EQ(fired, (std::vector<std::string>{"button", "check", "change"}));
  EXPECT_TRUE(check.Checked());
  EXPECT_TRUE(sample.ReadOnly());

  // The list: design rows, and an in-place edit of the first column accepted through the group box.
  auto& list = form.Control<TListView>("ListProps");
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.ColumnCount(), 2);
  EXPECT_EQ(list.Caption(0), "Game Name");
  EXPECT_EQ(list.SubItem(0, 0), "<No file loaded>");
  EXPECT_EQ(list.Caption(1), "");
  EXPECT_EQ(list.SubItem(1, 0), "");
  list.SetSubItem(1, 0, "value");
  EXPECT_EQ(list.SubItem(1, 0), "value");
  EXPECT_THROW(list.SetSubItem(2, 0, "x"), rtl::EListError);
  const DWORD ex = static_cast<DWORD>(SendMessageA(list.Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  EXPECT_TRUE(ex & LVS_EX_GRIDLINES);
  EXPECT_TRUE(ex & LVS_EX_FULLROWSELECT);
  EXPECT_FALSE(GetWindowLongA(list.Handle(), GWL_STYLE) & LVS_SINGLESEL);

  form.Show();
  list.SetFocus();
  HWND editor = reinterpret_cast<HWND>(SendMessageA(list.Handle(), LVM_EDITLABELA, 0, 0));
  ASSERT_NE(editor, nullptr);
  SetWindowTextA(editor, "Renamed");
  form.Control<TEdit>("EditVendor").SetFocus();  // leaving the editor ends the edit
  Application().ProcessMessages();
  EXPECT_EQ(list.Caption(0), "Renamed");
}

TEST(Form, RadioButtonsOfOneParentFormAGroup) {
  TFormDesign d = testing_support::TestDesign("TRadioTest", "", 200, 120, {
      {"RadA", "", TRadioButtonArgs{"A", {8, 8, 100, 20}}},
      {"RadB", "", TRadioButtonArgs{"B", {8, 30, 100, 20}, true}},
      {"RadC", "", TRadioButtonArgs{"C", {8, 52, 100, 20}}},
      {"EdtAfter", "", TEditArgs{"", {8, 80, 100, 21}}},
  });
  TForm form(d);
  form.CreateHandle();
  int clicks = 0;
  auto& a = form.Control<TRadioButton>("RadA");
  auto& b = form.Control<TRadioButton>("RadB");
  auto& c = form.Control<TRadioButton>("RadC");
  a.OnClick = [&](TObject&) { ++clicks; };
  auto state = [&] {
    std::string s;
    for (TRadioButton* r : {&a, &b, &c}) {
      s += r->Checked() ? 'x' : '-';
      s += GetWindowLongA(r->Handle(), GWL_STYLE) & WS_TABSTOP ? 't' : ' ';
    }
    return s;
  };
  EXPECT_EQ(state(), "- xt- ");
  SendMessageA(a.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(state(), "xt- - ");
  EXPECT_EQ(clicks, 1);
  c.SetChecked(true);  // from code: no click
  EXPECT_EQ(state(), "- - xt");
  EXPECT_EQ(clicks, 1);
}

TEST(Form, TabOrderIsCreationOrderThroughGroupBoxes) {
  TFormDesign d = testing_support::TestDesign("TTabTest", "", 400, 300, {
      {"GroupBox1", "", TGroupBoxArgs{"Source", {4, 8, 392, 120}}},
      {"EdtSrc", "GroupBox1", TEditArgs{"2.jar", {8, 16, 300, 21}}},
      {"BtnLoad", "GroupBox1", TButtonArgs{"Load", {316, 16, 61, 21}}},
      {"GroupBox2", "GroupBox1", TGroupBoxArgs{"Info", {8, 44, 370, 70}}},
      {"ListProps", "GroupBox2", TListViewArgs{.Bounds = {8, 16, 350, 48}, .Columns = {{"Property", 100}}}},
      {"GroupBox3", "", TGroupBoxArgs{"Options", {4, 132, 392, 130}}},
      {"LblNote", "GroupBox3", TLabelArgs{"Note", {8, 16, 100, 20}}},
      {"RadA", "GroupBox3", TRadioButtonArgs{"A", {8, 40, 100, 20}}},
      {"RadB", "GroupBox3", TRadioButtonArgs{"B", {8, 60, 100, 20}, true}},
      {"EdtOff", "GroupBox3", TEditArgs{.Bounds = {8, 84, 100, 21}, .Enabled = false}},
      {"ChkOn", "GroupBox3", TCheckBoxArgs{"On", {120, 84, 100, 21}}},
      {"BtnGO", "", TButtonArgs{"GO!", {4, 268, 53, 25}}},
  });
  TForm form(d);
  form.Show();
  std::vector<std::string> visited;
  for (int i = 0; i < 8; ++i) {
    const TControl* focused = TControl::FromHandle(GetFocus());
    visited.push_back(focused ? focused->Name() : "?");
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    Application().ProcessMessages();
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"EdtSrc", "BtnLoad", "ListProps", "RadB", "ChkOn", "BtnGO", "EdtSrc",
                                               "BtnLoad"}));
}

TEST(Form, KeysReachThePreviewThenTheControlWhichMayRefuseThem) {
  TFormDesign d = testing_support::TestDesign("TKeyTest", "", 300, 100, {
      {"GroupBox1", "", TGroupBoxArgs{"Names", {4, 4, 292, 60}}},
      {"EditVendor", "GroupBox1", TEditArgs{"", {8, 20, 270, 21}}},
  });
  d.KeyPreview = true;
  TForm form(d);
  form.Show();
  auto& edit = form.Control<TEdit>("EditVendor");
  std::string seen;
  form.OnKeyPress = [&](TObject&, char& Key) {
    seen += 'f';
    seen += Key;
    if (Key == '#') Key = 0;  // the form swallows it: the edit never sees it
  };
  edit.OnKeyPress = [&](TObject& Sender, char& Key) {
    EXPECT_EQ(&Sender, &edit);
    seen += 'e';
    seen += Key;
    if (Key == ':') Key = 0;
  };
  const struct {
    const char* Path;
    std::function<void(char)> Type;
  } paths[] = {
      {"sent to the edit", [&](char C) { SendMessageA(edit.Handle(), WM_CHAR, static_cast<unsigned char>(C), 0); }},
      {"posted through the message loop",
       [&](char C) {
         PostMessageA(edit.Handle(), WM_CHAR, static_cast<unsigned char>(C), 0);
         Application().ProcessMessages();
       }},
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p.Path);
    edit.SetText("");
    seen.clear();
    for (char c : std::string("a:#;\xE9")) p.Type(c);
    EXPECT_EQ(edit.Text(), "a;\xE9");
    EXPECT_EQ(seen, "faeaf:e:f#f;e;f\xE9" "e\xE9");
  }
}
