#pragma once
// A report-style list view: columns, rows of a caption and sub-items.
#include <string>
#include <vector>

#include "forms/Control.h"

namespace forms {

struct TListColumn {
  std::string Caption{};
  int Width = 50;
};

struct TListRow {
  std::string Caption{};
  std::vector<std::string> SubItems{};  // the cells of the second column on
};

struct TListViewArgs {
  TBounds Bounds{};
  std::vector<TListColumn> Columns{};
  std::vector<TListRow> Rows{};
  bool GridLines = false;
  bool RowSelect = false;    // a click selects the whole row
  bool MultiSelect = false;
  bool ReadOnly = false;     // otherwise the first column's text can be edited in place
  bool Enabled = true;
};

class TListView : public TControl {
public:
  TListView(TForm& Form, std::string Name, HWND Parent, const TListViewArgs& Args);

  int RowCount() const;
  int AddRow(const TListRow& Row);
  std::string Caption(int Row) const;
  void SetCaption(int Row, const std::string& Value);
  // Index 0 is the second column's cell.
  std::string SubItem(int Row, int Index) const;
  void SetSubItem(int Row, int Index, const std::string& Value);
  int ColumnCount() const;

  LRESULT Notify(NMHDR& Header) override;

private:
  std::string CellText(int Row, int Column) const;
  void SetCellText(int Row, int Column, const std::string& Value);
};

}  // namespace forms
