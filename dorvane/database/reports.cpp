// The ADO reports. Up to the creation of the connection a failure gives the
// general error report alone; from the connection string on, the ADO error
// report of the connection and then the general error report.
#include "dorvane/database/reports.h"

#include <memory>
#include <new>

#include "dataaccess/ado.h"
#include "dorvane/database/prop.h"

namespace dorvane::database {

using namespace dataaccess;

const wchar_t information_query[] = L"SELECT * FROM Authors WHERE Au_ID < ?";

std::wstring report_database_path(const std::wstring& app_folder) { return app_folder + L"\\ADODEMO.MDB"; }

std::wstring report_connection_string(const std::wstring& app_folder) {
  // The path goes in quotes (doubled inside), so a folder holding ';' or
  // '=' cannot add keywords of its own.
  std::wstring quoted;
  for (wchar_t c : report_database_path(app_folder)) {
    if (c == L'"') quoted += c;
    quoted += c;
  }
  return std::wstring(L"Provider=") + ado::provider_name + L";Data Source=\"" + quoted +
         L"\";User ID=;Password=";
}

namespace {

const wchar_t tab[] = L"\t";

// The three texts of whatever is being handled.
void texts_of_current_failure(LastErrorTexts& last) {
  try {
    throw;
  } catch (const SourcedError& f) {
    last = {decimal(f.Number), f.Source, f.Description};
  } catch (const std::bad_alloc&) {
    last = {L"7", L"Dorvane", L"Out of memory"};
  } catch (...) {
    last = {L"5", L"Dorvane", L"Invalid procedure call or argument"};
  }
}

// The objects of one report; released in reverse order, failures ignored.
struct ReportObjects {
  std::unique_ptr<ado::Connection> connection;
  std::unique_ptr<ado::Command> command;
  std::shared_ptr<ado::Parameter> parameter;
  std::shared_ptr<ado::Recordset> recordset;

  void release() {
    recordset.reset();
    parameter.reset();
    command.reset();
    connection.reset();  // an open connection closes with its object
  }
  void open(const std::wstring& app_folder) {
    connection->ConnectionString = report_connection_string(app_folder);
    connection->Open(L"", L"", L"", ado::adOptionUnspecified);
  }
};

// The lines of one report on their way to the list, their text counted:
// the line that would take it past the limit fails with error 7 "Out of
// memory", as a full list fails, and is not written. The error reports go
// to the list itself.
class BoundedLines : public LineList {
 public:
  BoundedLines(LineList& list, size_t limit) : list_(list), limit_(limit) {}
  void Clear() override {
    list_.Clear();
    bytes_ = 0;
  }
  void AddItem(const std::wstring& line) override {
    const size_t bytes = 2 * line.size();
    if (bytes > limit_ - bytes_) throw SourcedError(7, L"Dorvane", L"Out of memory");
    list_.AddItem(line);
    bytes_ += bytes;
  }
  size_t ListCount() const override { return list_.ListCount(); }
  void RowRead() override { list_.RowRead(); }

 private:
  LineList& list_;
  const size_t limit_;
  size_t bytes_ = 0;
};

void general_failure(LineList& list, LastErrorTexts& last, ReportObjects& o) {
  texts_of_current_failure(last);
  try {
    Prop::general_error_report(list, last.number, last.source, last.description);
  } catch (...) {
  }
  o.release();
}

void ado_failure(LineList& list, LastErrorTexts& last, ReportObjects& o) {
  texts_of_current_failure(last);
  try {
    Prop::ado_error_report(list, *o.connection);
    Prop::general_error_report(list, last.number, last.source, last.description);
  } catch (...) {
  }
  o.release();
}

void property_dump(LineList& list, const ado::PropertyList& properties) {
  for (size_t i = 0; i < properties.Count(); ++i) {
    const ado::Property& p = properties.Item(i);
    list.AddItem(tab + (L"Name = " + p.Name));
    list.AddItem(tab + (L"       Type = " + Prop::type_description(int16_t(p.Type))));
    list.AddItem(tab + (L"       Value = " + p.Value.to_text()));
    list.AddItem(tab + (L"       Attributes = " + Prop::attribute_words(p.Attributes)));
  }
}

// One report: the list cleared, heading's first lines, the connection made
// (a failure so far gives the general error report alone), then opened and
// body's lines, "*** Success! ***" and both closed (a failure from the
// opening on gives the ADO error report too). The objects are released in
// either case.
// `list` counts the report's text on its way to `out`, where the error
// reports go.
template <class Heading, class Body>
void run_report(LineList& out, BoundedLines& list, const std::wstring& app_folder, LastErrorTexts& last,
                Heading heading, Body body) {
  ReportObjects o;
  try {
    list.Clear();
    heading();
    o.connection = std::make_unique<ado::Connection>();
    o.connection->set_row_read([&list] { list.RowRead(); });
  } catch (...) {
    general_failure(out, last, o);
    return;
  }
  try {
    o.open(app_folder);
    body(o);
    list.AddItem(L"*** Success! ***");
    o.recordset->Close();
    o.connection->Close();
  } catch (...) {
    ado_failure(out, last, o);
    return;
  }
  o.release();
}

}  // namespace

void database_information(LineList& out, const std::wstring& app_folder, LastErrorTexts& last, int32_t parameter,
                          size_t text_limit) {
  BoundedLines list(out, text_limit);
  const auto heading = [&list] {
    list.AddItem(L"Opening Access Database ADODEMO.MDB...");
    list.AddItem(tab + std::wstring(L"...Assumes ADODEMO.MDB is in the same directory"));
    list.AddItem(tab + std::wstring(L"...With Error Handling Using Connection Object"));
  };
  run_report(out, list, app_folder, last, heading, [&](ReportObjects& o) {
    list.AddItem(tab + std::wstring(L"...Parameterized Command Object"));
    o.command = std::make_unique<ado::Command>();
    o.command->ActiveConnection = o.connection.get();
    o.command->CommandText = information_query;
    o.parameter = o.command->CreateParameter(L"", ado::adInteger, ado::adParamInput, 3);
    o.parameter->Value = Variant::integer(parameter);
    o.command->Parameters.Append(o.parameter);
    o.recordset = o.command->Execute(ado::adOptionUnspecified);
    list.AddItem(tab + std::wstring(L"...Forward-Only Recordset"));
    list.AddItem(L"Dumping contents of each record...");
    if (!o.recordset->Eof()) {
      // The fields follow the current record, so they are looked up once,
      // at the first record, as the loop would first look them up.
      const ado::FieldList fields = o.recordset->Fields();
      const ado::Field first = fields.Item(0), second = fields.Item(1), born = fields.Item(L"Year Born");
      std::wstring line;  // one buffer for every record's line
      while (!o.recordset->Eof()) {
        line.assign(tab);
        line += first.Value().to_text();
        line += L" | ";
        line += second.Value().to_text();
        line += L" | ";
        line += born.Value().to_text();
        list.AddItem(line);
        o.recordset->MoveNext();
      }
    }
    list.AddItem(L"Dumping properties of each column in the recordset...");
    o.recordset->Requery(ado::adOptionUnspecified);
    const ado::FieldList fields = o.recordset->Fields();
    for (size_t i = 0; i < fields.Count(); ++i) {
      const ado::Field f = fields.Item(i);
      list.AddItem(L"    Field #" + decimal(int64_t(i)));
      list.AddItem(tab + (L"Actual Size  = " + decimal(f.ActualSize())));
      list.AddItem(tab + (L"Attributes   = " + decimal(f.Attributes())));
      list.AddItem(tab + (L"Defined Size = " + decimal(f.DefinedSize())));
      list.AddItem(tab + (L"Name         = " + f.Name()));
      list.AddItem(tab + (L"NumericScale = " + decimal(f.NumericScale())));
      list.AddItem(tab + (L"OriginalValue= " + f.OriginalValue().to_text()));
      list.AddItem(tab + (L"Precision    = " + decimal(f.Precision())));
      list.AddItem(tab + (L"Type         = " + decimal(f.Type())));
      list.AddItem(tab + (L"Value        = " + f.Value().to_text()));
    }
  });
}

void database_properties(LineList& out, const std::wstring& app_folder, LastErrorTexts& last, size_t text_limit) {
  BoundedLines list(out, text_limit);
  run_report(out, list, app_folder, last, [] {}, [&](ReportObjects& o) {
    const std::wstring before = L"*** *** *** *** *** Dumping contents of the Properties Collection for the ";
    const std::wstring after = L" object *** *** *** *** ***";
    list.AddItem(before + L"Connection" + after);
    property_dump(list, o.connection->Properties());
    o.command = std::make_unique<ado::Command>();
    o.command->ActiveConnection = o.connection.get();
    o.command->CommandText = L"SELECT * FROM Authors";
    o.recordset = o.command->Execute(ado::adOptionUnspecified);
    list.AddItem(before + L"Command" + after);
    property_dump(list, o.command->Properties());
    list.AddItem(before + L"Recordset" + after);
    property_dump(list, o.recordset->Properties());
    list.AddItem(before + L"Field" + after);
    property_dump(list, o.recordset->Fields().Item(0).Properties());
  });
}

void database_information(LineList& list, const std::wstring& app_folder, LastErrorTexts& last, int32_t parameter) {
  database_information(list, app_folder, last, parameter, report_text_limit);
}

void database_properties(LineList& list, const std::wstring& app_folder, LastErrorTexts& last) {
  database_properties(list, app_folder, last, report_text_limit);
}

}  // namespace dorvane::database
