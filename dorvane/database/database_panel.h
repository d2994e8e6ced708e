// The database panel of the main window: Open MDB on Form1, and the panel
// Picture6 with the table list of a found Access file (List2, its count,
// Select and Close) and the report list of the two ADO reports (List3, its
// line count, Database Information and Database Properties).
#pragma once
#include <string>

#include "automation/replaceable.h"
#include "dorvane/database/report_list.h"
#include "dorvane/database/reports.h"
#include "toolkit/toolkit.h"

namespace dorvane {

// A report list on a list box of a form. A long report stays responsive: at
// most every yieldInterval ms of writing lines or reading rows (a query that
// reads many rows and lists few) it yields to the event loop, which also
// repaints the list (its redraw is suspended while lines arrive). Once
// the program ends or the list's form is unloaded, every call fails, so the
// report stops (a window made anew meanwhile, as a refresh does, is not the
// one the report began in). The last kReserve entries of the list's capacity are kept
// for the error reports: the first line that would take them fails with
// error 7, and the lines after it (the error reports) find room.
class ListBoxLines : public database::LineList {
 public:
  static constexpr int kReserve = 200;
  explicit ListBoxLines(tk::ListBox& list, unsigned yieldInterval = 100);
  void Clear() override;
  void AddItem(const std::wstring& line) override;
  size_t ListCount() const override;
  // Yields when the interval has passed; fails once the report must stop.
  void RowRead() override;
  // True once the program has ended or the list's window is gone.
  bool Stopped() const;

 private:
  void checkAlive() const;
  bool yieldIfDue();  // true when it yielded
  tk::ListBox& list_;
  HWND window_;
  unsigned interval_;
  DWORD lastYield_;
  int count_;
  bool overflowed_ = false;
};

class DatabasePanel : tk::FormPart {
 public:
  // Adds the rows to the form's table (the form must hold Text3, the
  // selected-path box, and Label31, the hidden selected entry of List1) and
  // attaches the handlers.
  explicit DatabasePanel(tk::Form& form);

  tk::CommandButton& Command17;  // Open MDB, on the form
  tk::PictureBox& Picture6;      // the panel, hidden at start
  tk::Label& Label34;            // report-count label
  tk::ListBox& List3;            // report list
  tk::Label& Label30;            // table-count label
  tk::ListBox& List2;            // table list, two columns
  tk::CommandButton& Command18;  // Select
  tk::CommandButton& Command20;  // Database Information
  tk::CommandButton& Command21;  // Database Properties
  tk::CommandButton& Command19;  // Close

  // The folder that holds ADODEMO.MDB: the application folder (Form1's
  // application-path box, or the program's folder), unless a UseReportFolder
  // names another (an empty text: the application folder).
  std::wstring folder() const;
  // The texts of the last failed report; they outlive it.
  const database::LastErrorTexts& lastError() const { return last_; }

 private:
  void command17Click();
  void command18Click();
  void command19Click();
  void command20Click();
  void command21Click();
  template <class Report>
  void runReport(Report report);

  tk::TextBox& Text3_;   // Form1's selected-path box
  tk::Label& Label31_;   // Form1's hidden selected entry of List1
  database::LastErrorTexts last_;
  bool reporting_ = false;
};

// Test seams of the panel (scoped, nestable). While a UseReportFolder lives,
// the reports look for ADODEMO.MDB in its folder; while a UseReportYield
// lives, a report yields every `ms` milliseconds instead of every 100.
struct ReportFolder {
  std::wstring path;
};
using UseReportFolder = automation::Replaceable<ReportFolder>::Use;
struct ReportYield {
  unsigned ms = 100;
};
using UseReportYield = automation::Replaceable<ReportYield>::Use;

}  // namespace dorvane
