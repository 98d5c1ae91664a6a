// The main window's design: its settings and every control, in the tab order within each parent.
#include "app/Main.h"

namespace app {

using namespace forms;

forms::TFormDesign FrmMainDesign() {
  TFormDesign d;
  d.ClassName = "TFrmMain";
  d.Caption = "Voxlet";
  d.ClientWidth = 422;
  d.ClientHeight = 482;
  d.BorderStyle = TBorderStyle::bsSingle;
  d.BorderIcons = biSystemMenu | biMinimize;
  d.Position = TPosition::poScreenCenter;
  const std::string none = "<No file loaded>";
  d.Controls = {
      {"GroupBox1", "", TGroupBoxArgs{"Source file", {4, 8, 413, 173}}},
      {"EdtSrc", "GroupBox1", TEditArgs{.Text = "2.jar", .Bounds = {8, 16, 329, 21}}},
      {"BtnLoad", "GroupBox1", TButtonArgs{.Caption = "Load", .Bounds = {344, 16, 61, 21}}},
      {"GroupBox2", "GroupBox1", TGroupBoxArgs{"File info", {8, 44, 397, 121}}},
      {"ListProps", "GroupBox2",
       TListViewArgs{.Bounds = {8, 16, 381, 97},
                     .Columns = {{"Property", 100}, {"Value", 250}},
                     .Rows = {{"Game Name", {none}}, {"Vendor", {none}}, {"Game Version", {none}},
                              {"File Size", {none}}, {"", {}}},
                     .GridLines = true,
                     .RowSelect = true,
                     .MultiSelect = true}},

      {"GroupBox3", "", TGroupBoxArgs{"Rip", {4, 184, 413, 137}}},
      {"ChkMID", "GroupBox3", TCheckBoxArgs{"Midi files (*.mid)", {16, 20, 140, 25}, true}},
      {"ChkAMR", "GroupBox3", TCheckBoxArgs{"Amr audio (*.amr)", {16, 48, 140, 25}, true}},
      {"ChkMP3", "GroupBox3", TCheckBoxArgs{"MPEG-3 audio (*.mp3)", {16, 76, 140, 25}, false}},
      {"ChkWAV", "GroupBox3", TCheckBoxArgs{"Wave audio (*.wav)", {16, 104, 140, 25}, false}},
      {"ChkPNG", "GroupBox3", TCheckBoxArgs{"PNG graphic (*.png)", {172, 20, 140, 25}, true}},
      {"ChkGIF", "GroupBox3", TCheckBoxArgs{"GIF graphic (*.gif)", {172, 48, 140, 25}, false}},
      {"ChkJPG", "GroupBox3", TCheckBoxArgs{"JPEG image (*.jpg)", {172, 76, 140, 25}, false}},
      {"ChkBMP", "GroupBox3", TCheckBoxArgs{"Birmaps (*.bmp)", {172, 104, 140, 25}, false}},
      {"BtnAudio", "GroupBox3", TButtonArgs{.Caption = "Audio only", .Bounds = {316, 20, 75, 25}}},
      {"BtnImages", "GroupBox3", TButtonArgs{.Caption = "Images only", .Bounds = {316, 48, 75, 25}}},
      {"BtnBoth", "GroupBox3", TButtonArgs{.Caption = "Both", .Bounds = {316, 76, 75, 25}}},
      {"BtnNone", "GroupBox3", TButtonArgs{.Caption = "None", .Bounds = {316, 104, 75, 25}}},

      {"GroupBox4", "", TGroupBoxArgs{"Options", {4, 324, 413, 153}}},
      {"GroupBox5", "GroupBox4", TGroupBoxArgs{"Output folder", {8, 16, 333, 121}}},
      {"RadSpecify", "GroupBox5",
       TRadioButtonArgs{"Use this folder and create subfolders automatically", {8, 64, 310, 25}, false}},
      {"RadSource", "GroupBox5",
       TRadioButtonArgs{"Use source folder and create subfolders for each category", {8, 40, 310, 25}, false}},
      {"RadZip", "GroupBox5",
       TRadioButtonArgs{"Create a ZIP file inlcuding all files and prompt to save", {8, 16, 310, 25}, true}},
      {"EdtSpecify", "GroupBox5", TEditArgs{.Text = "C:\\Temp", .Bounds = {8, 92, 285, 21}, .Enabled = false}},
      {"BtnBrowseFolder", "GroupBox5", TButtonArgs{.Caption = "...", .Bounds = {304, 92, 23, 21}, .Enabled = false}},
      {"BtnGO", "GroupBox4", TButtonArgs{.Caption = "GO!", .Bounds = {348, 112, 53, 25}}},
      {"Button1", "GroupBox4", TButtonArgs{.Caption = "About", .Bounds = {348, 20, 53, 25}}},
  };
  return d;
}

}  // namespace app
