// The ADO stand-ins and their provider, on a file our writer makes: names
// that hold quotes, brackets and semicolons are read as names; every query
// outside what the provider reads, an unknown table and an unknown column
// give a clear error in the connection's Errors and run nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "dataaccess/ado.h"
#include "tests/database/support.h"
#include "jet/writer.h"

namespace {

using namespace dataaccess;
namespace wr = jet::write;
using dbtest::w;

// Builds the database in memory for the fixture and the connection test. Au_ID is passed as Null
// so that the writer numbers the rows itself; the expected ids 1 to 4 elsewhere follow the order
// of the add_row calls, so a row added in between shifts them.
std::vector<uint8_t> provider_file() {
  wr::DatabaseWriter db;
  auto& authors = db.add_table("Authors", {{"Au_ID", wr::ColumnType::Long, 0, true},
                                           {"Author", wr::ColumnType::Text, 50},
                                           {"Year Born", wr::ColumnType::Integer}});
  authors.add_row({wr::Null{}, std::string("Ann O'Neill"), int64_t(1950)});
  // This Null year is what the comparison test and the field test rely on: row 2 must fall out of
  // comparisons on [Year Born] and read as Null.
  authors.add_row({wr::Null{}, std::string("bob"), wr::Null{}});
  authors.add_row({wr::Null{}, std::string("Cleo"), int64_t(1930)});
  authors.add_row({wr::Null{}, std::string("Été"), int64_t(1990)});
  // The four one-row tables hold 1, 2, 3 and 4, so the value a query returns tells which table was
  // really read.
  db.add_table("O'Brien", {{"N", wr::ColumnType::Long}}).add_row({int64_t(1)});
  db.add_table("Qq_Bracket", {{"N", wr::ColumnType::Long}}).add_row({int64_t(2)});
  db.add_table("x;y", {{"N", wr::ColumnType::Long}}).add_row({int64_t(3)});
  db.add_table("Select", {{"N", wr::ColumnType::Long}}).add_row({int64_t(4)});
  // Amount stands first because rows() returns the first column. The currency is given in
  // ten-thousandths, so 12345 reads back as 1.2345.
  db.add_table("Mixed", {{"Amount", wr::ColumnType::Currency}, {"When", wr::ColumnType::DateTime},
                         {"Flag", wr::ColumnType::Boolean}, {"Blob", wr::ColumnType::Binary, 4},
                         {"Ratio", wr::ColumnType::Double}, {"Notes", wr::ColumnType::Memo}})
      .add_row({wr::Currency{12345}, wr::DateTime::from_civil(2001, 2, 3, 4, 5, 6), true,
                wr::Bytes{0xDE, 0xAD}, 0.5, std::string("memo text")});
  // Only the link is stored here; other.mdb is not made. A query on Far has to end in the error
  // about linked tables.
  db.add_linked_table("Far", "other.mdb", "Authors");
  std::vector<uint8_t> file = db.build();
  // Access refuses ']' in names, but a file may hold one: the catalog's
  // name "Qq_Bracket" becomes "Qq]Bracket".
  std::string from;  // as UTF-16, which the catalog's names use
  // A zero byte after each character gives little-endian UTF-16 for plain ASCII, so the ten
  // letters become a 20-byte pattern.
  for (char c : std::string("Qq_Bracket")) from += std::string{c, '\0'};
  int patched = 0;
  // Adding the pattern's length to i, rather than subtracting it from the file's size, keeps the
  // unsigned arithmetic right even for a file shorter than the pattern.
  for (size_t i = 0; i + from.size() <= file.size(); ++i)
    if (std::equal(from.begin(), from.end(), file.begin() + long(i))) {
      // The underscore is character 2, so its low byte lies at offset 4, and the zero at offset 5
      // stays. The name keeps its length, so nothing else in the file has to move.
      file[i + 4] = ']';
      ++patched;
    }
  // Zero would mean that the writer stores names in another form, and more than one that something
  // besides the catalog's name was changed. EXPECT is needed here, as ASSERT cannot be used in a
  // function that returns a value.
  EXPECT_EQ(patched, 1);
  return file;
}

class Provider : public ::testing::Test {
 protected:
  void SetUp() override {
    EXPECT_TRUE(testsupport::WriteBytes(folder.file("provider.mdb"), provider_file())) << folder.file("provider.mdb");
    conn.ConnectionString = L"Provider=Dorvane.MdbProvider.1;Data Source=\"" + folder.wfile("provider.mdb") + L"\"";
    conn.Open();
  }
  // Runs a query; the values of the first column of each row as text.
  std::vector<std::wstring> rows(const std::wstring& query, Variant parameter = Variant()) {
    ado::Command cmd;
    cmd.ActiveConnection = &conn;
    cmd.CommandText = query;
    if (!parameter.is_empty()) {
      auto p = cmd.CreateParameter(L"", ado::adInteger, ado::adParamInput, 3);
      p->Value = parameter;
      cmd.Parameters.Append(p);
    }
    auto rs = cmd.Execute();
    std::vector<std::wstring> out;
    for (; !rs->Eof(); rs->MoveNext()) out.push_back(rs->Fields().Item(size_t(0)).Value().to_text());
    rs->Close();
    return out;
  }
  // Runs a query that must fail; the failure, with the connection's one error.
  SourcedError failure(const std::wstring& query, Variant parameter = Variant()) {
    try {
      rows(query, parameter);
    } catch (const SourcedError& f) {
      return f;
    }
    ADD_FAILURE() << "ran: " << utf8(query);
    return SourcedError(0, L"", L"");
  }
  dbtest::TempFolder folder{"provider"};
  ado::Connection conn;
};

TEST_F(Provider, NamesInBracketsAreNamesWhateverTheyHold) {
  struct Case { const wchar_t* query; const wchar_t* first; };
  // A null first value marks a query that must fail. Inside brackets "]]" stands for one bracket,
  // so [Qq]]Bracket] names the patched table, and its lower-case form shows that case does not
  // matter.
  const Case cases[] = {
      {L"SELECT * FROM [O'Brien]", L"1"},
      {L"SELECT * FROM [Qq]]Bracket]", L"2"},
      {L"SELECT * FROM [qq]]bracket] WHERE N = 2", L"2"},
      {L"SELECT * FROM [x;y]", L"3"},
      {L"SELECT * FROM [x;y];", L"3"},
      {L"select * from [Select]", L"4"},
      {L"SELECT * FROM o'brien", nullptr},  // a plain name ends at the apostrophe
      {L"  SELECT\t*\r\nFROM   authors  ", L"1"},
      {L"SELECT*FROM[O'Brien]WHERE[N]=1", L"1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8(c.query));
    if (c.first) {
      // at(0) throws on an empty result, so a query that finds no row is reported instead of
      // reading past the vector.
      EXPECT_EQ(rows(c.query).at(0), c.first);
      // The failing o'brien case comes before two good ones, so a count of 0 there also shows that
      // a later successful command clears the earlier error.
      EXPECT_EQ(conn.Errors().Count(), 0u);
    } else {
      failure(c.query);
      EXPECT_EQ(conn.Errors().Count(), 1u);
    }
  }
}

TEST_F(Provider, AnythingElseIsAClearErrorAndRunsNothing) {
  struct Case { const wchar_t* query; int32_t number; const wchar_t* state; const wchar_t* says; };
  const int32_t in_command = int32_t(0x80040E14u), no_table = int32_t(0x80040E37u);
  const Case cases[] = {
      {L"SELECT * FROM Nowhere", no_table, L"42S02", L"'Nowhere' does not exist"},
      {L"SELECT * FROM [Authors ]", no_table, L"42S02", L"does not exist"},
      {L"SELECT * FROM Authors WHERE Nobody = 1", in_command, L"42S22", L"no column 'Nobody'"},
      {L"SELECT * FROM Authors WHERE [Year Born] = ?", int32_t(0x80040E10u), L"07002", L"parameter"},
      {L"SELECT * FROM [x;y]; DELETE FROM Authors", in_command, L"42000", L"goes on after its end"},
      {L"SELECT * FROM [O'Brien]' OR 1=1", in_command, L"42000", L"not closed"},
      {L"DELETE FROM Authors", in_command, L"42000", L"expected SELECT"},
      {L"SELECT Au_ID FROM Authors", in_command, L"42000", L"SELECT *"},
      {L"SELECT * FROM Authors WHERE Au_ID = 1 AND Au_ID = 2", in_command, L"42000", L"after its end"},
      {L"SELECT * FROM Authors ORDER BY Au_ID", in_command, L"42000", L"after its end"},
      {L"SELECT * FROM [Authors", in_command, L"42000", L"not closed"},
      {L"SELECT * FROM []", in_command, L"42000", L"empty name"},
      {L"SELECT * FROM Select", in_command, L"42000", L"reserved word"},
      {L"SELECT * FROM Authors WHERE Author = 'x", in_command, L"42000", L"not closed"},
      {L"SELECT * FROM Authors WHERE Author LIKE 'x'", in_command, L"42000", L"comparison"},
      {L"SELECT * FROM Authors WHERE Au_ID = Au_ID", in_command, L"42000", L"literal"},
      {L"SELECT * FROM Authors WHERE Au_ID = 'ten'", int32_t(0x80040E07u), L"22018", L"no number"},
      {L"SELECT * FROM Mixed WHERE Blob = 1", int32_t(0x80040E07u), L"22018", L"binary"},
      {L"SELECT * FROM Far", int32_t(0x80004005u), L"HY000", L"linked"},
      {L"", in_command, L"42000", L"expected SELECT"},
      {L"SELECT * FROM Authors WHERE Au_ID = 99999999999999999999", in_command, L"42000", L"too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8(c.query));
    const SourcedError f = failure(c.query);
    EXPECT_EQ(f.Number, c.number);
    EXPECT_EQ(f.Source, ado::provider_source);
    EXPECT_NE(f.Description.find(c.says), std::wstring::npos) << utf8(f.Description);
    ASSERT_EQ(conn.Errors().Count(), 1u);
    const ado::Error& e = conn.Errors().Item(0);
    EXPECT_EQ(e.Number, c.number);
    EXPECT_EQ(e.Description, f.Description);
    EXPECT_EQ(e.Source, ado::provider_source);
    EXPECT_EQ(e.SQLState, c.state);
    EXPECT_EQ(e.HelpFile, L"");
    EXPECT_EQ(e.HelpContext, 0);
    EXPECT_NE(e.NativeError, 0);
  }
  // the file is as it was: every table still reads whole
  EXPECT_EQ(rows(L"SELECT * FROM Authors").size(), 4u);
}

TEST_F(Provider, OneColumnComparedWithAParameterOrALiteral) {
  struct Case { const wchar_t* query; Variant parameter; std::vector<std::wstring> ids; };
  // The years are 1950, Null, 1930 and 1990, so "> 1940" leaves ids 1 and 4. The bound 2.5 must
  // give 3 and 4; cut to 2 it would let id 2 in. "Author < 'C'" takes bob, which a comparison by
  // character code would put after C, but not Cleo, which is longer than the bound.
  const Case cases[] = {
      {L"SELECT * FROM Authors WHERE Au_ID < ?", Variant::integer(3), {L"1", L"2"}},
      {L"SELECT * FROM Authors WHERE Au_ID >= ?", Variant::real(2.5), {L"3", L"4"}},
      {L"SELECT * FROM Authors WHERE Au_ID <> ?", Variant::text(L"2"), {L"1", L"3", L"4"}},
      {L"SELECT * FROM Authors WHERE [Year Born] > 1940", {}, {L"1", L"4"}},
      {L"SELECT * FROM Authors WHERE [Year Born] <= -5", {}, {}},
      {L"SELECT * FROM Authors WHERE [Year Born] = Null", {}, {}},  // Null matches nothing
      {L"SELECT * FROM Authors WHERE [Year Born] <> 1950", {}, {L"3", L"4"}},  // nor does a Null value
      {L"SELECT * FROM Authors WHERE Author = 'ann o''neill'", {}, {L"1"}},  // text without regard to case
      {L"SELECT * FROM Authors WHERE Author = \"BOB\"", {}, {L"2"}},
      {L"SELECT * FROM Authors WHERE Author = 'été'", {}, {L"4"}},
      {L"SELECT * FROM Authors WHERE Author < 'C'", {}, {L"1", L"2"}},
      {L"SELECT * FROM Mixed WHERE Flag = True", {}, {L"1.2345"}},
      {L"SELECT * FROM Mixed WHERE Flag = False", {}, {}},
      {L"SELECT * FROM Mixed WHERE Ratio = 0.5", {}, {L"1.2345"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8(c.query));
    const auto got = rows(c.query, c.parameter);
    // Whole vectors are compared, so the rows must also come in the order in which they were
    // stored.
    EXPECT_EQ(got, c.ids);
  }
}

TEST_F(Provider, FieldsCarryTheirAdoTypesSizesAndValues) {
  ado::Command cmd;
  cmd.ActiveConnection = &conn;
  cmd.CommandText = L"SELECT * FROM Authors";
  auto rs = cmd.Execute();
  ado::FieldList f = rs->Fields();
  ASSERT_EQ(f.Count(), 3u);
  struct Want { const wchar_t* name; int type; int32_t defined, precision, scale; };
  const Want want[] = {{L"Au_ID", ado::adInteger, 4, 10, 0},
                       {L"Author", ado::adVarWChar, 50, 255, 255},
                       {L"Year Born", ado::adSmallInt, 2, 5, 0}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(f.Item(i).Name(), want[i].name);
    EXPECT_EQ(f.Item(i).Type(), want[i].type);
    EXPECT_EQ(f.Item(i).DefinedSize(), want[i].defined);
    EXPECT_EQ(f.Item(i).Precision(), want[i].precision);
    EXPECT_EQ(f.Item(i).NumericScale(), want[i].scale);
  }
  EXPECT_EQ(f.Item(L"author").Value().as_text(), L"Ann O'Neill");
  EXPECT_EQ(f.Item(1).ActualSize(), 22);
  EXPECT_EQ(f.Item(1).OriginalValue(), f.Item(1).Value());
  EXPECT_TRUE(f.Item(0).Attributes() & ado::adFldFixed);
  EXPECT_FALSE(f.Item(1).Attributes() & ado::adFldFixed);
  rs->MoveNext();
  EXPECT_TRUE(f.Item(L"Year Born").Value().is_null());
  EXPECT_EQ(f.Item(L"Year Born").Value().to_text(), L"");
  EXPECT_EQ(f.Item(L"Year Born").ActualSize(), 0);
  // missing field: the object model's error, nothing in Errors
  try {
    f.Item(L"Nobody");
    ADD_FAILURE();
  } catch (const SourcedError& e) {
    EXPECT_EQ(e.Number, 3265);
    EXPECT_EQ(conn.Errors().Count(), 0u);
  }
  rs->MoveNext();
  rs->MoveNext();
  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());
  EXPECT_THROW(f.Item(0).Value(), SourcedError);  // no current record
  EXPECT_THROW(rs->MoveNext(), SourcedError);
  rs->Requery();
  EXPECT_FALSE(rs->Eof());
  EXPECT_EQ(f.Item(0).Value().as_integer(), 1);
  rs->Close();
  EXPECT_THROW(rs->Eof(), SourcedError);

  cmd.CommandText = L"SELECT * FROM Mixed";
  rs = cmd.Execute();
  const int types[] = {ado::adCurrency, ado::adDate, ado::adBoolean, ado::adVarBinary, ado::adDouble, ado::adLongVarWChar};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(rs->Fields().Item(i).Type(), types[i]) << i;
  EXPECT_EQ(rs->Fields().Item(size_t(0)).Value(), Variant::currency(12345));
  EXPECT_EQ(rs->Fields().Item(2).Value().to_text(), L"True");
  EXPECT_EQ(rs->Fields().Item(3).Value().to_text(), L"DEAD");
  EXPECT_EQ(rs->Fields().Item(5).Value().to_text(), L"memo text");
  EXPECT_EQ(rs->Fields().Item(5).DefinedSize(), 536870910);
}

TEST(Connection, OpensOnlyOurProviderAndNeverShowsThePassword) {
  dbtest::TempFolder folder("connection");
  // a folder name with ';', '=' and an apostrophe stays one path in quotes
  const auto odd = folder.path() / "a;Provider=x;Password=y;b'c";
  std::filesystem::create_directories(odd);
  EXPECT_TRUE(testsupport::WriteBytes(odd / "p.mdb", provider_file())) << odd / "p.mdb";
  std::wstring quoted;
  for (wchar_t c : w((odd / "p.mdb").string())) {
    if (c == L'"') quoted += c;
    quoted += c;
  }
  ado::Connection conn;
  conn.Open(L"Provider=Dorvane.MdbProvider.1;Data Source=\"" + quoted + L"\";User ID=reader;Password=s3cret!");
  EXPECT_TRUE(conn.is_open());
  const ado::PropertyList props = conn.Properties();
  bool saw_source = false, saw_password = false;
  for (size_t i = 0; i < props.Count(); ++i) {
    const ado::Property& p = props.Item(i);
    EXPECT_EQ(p.Value.to_text().find(L"s3cret"), std::wstring::npos) << utf8(p.Name);
    if (p.Name == L"Data Source") saw_source = p.Value.as_text() == w((odd / "p.mdb").string());
    if (p.Name == L"Password") saw_password = p.Value.to_text().empty();
    if (p.Name == L"User ID") {
      EXPECT_EQ(p.Value.as_text(), L"reader");
    }
  }
  EXPECT_TRUE(saw_source);
  EXPECT_TRUE(saw_password);
  EXPECT_THROW(conn.Open(), SourcedError);  // already open
  conn.Close();

  struct Case { std::wstring text; int32_t number; size_t errors; };
  const Case cases[] = {
      {L"Provider=Some.Other.Provider;Data Source=x.mdb", 3706, 0},
      {L"Provider=Dorvane.MdbProvider.1", int32_t(0x80004005u), 1},
      {L"Data Source=" + folder.wfile("missing.mdb"), int32_t(0x80004005u), 1},
      {L"Data Source=\"unclosed", int32_t(0x80004005u), 0},
  };
  for (const Case& c : cases) {
    ado::Connection other;
    try {
      other.Open(c.text);
      ADD_FAILURE() << utf8(c.text);
    } catch (const SourcedError& f) {
      EXPECT_EQ(f.Number, c.number) << utf8(c.text);
      EXPECT_EQ(other.Errors().Count(), c.errors) << utf8(c.text);
    }
    EXPECT_FALSE(other.is_open());
  }
  ado::Command cmd;  // no connection
  cmd.CommandText = L"SELECT * FROM Authors";
  EXPECT_THROW(cmd.Execute(), SourcedError);
  cmd.ActiveConnection = &conn;  // a closed one
  try {
    cmd.Execute();
    ADD_FAILURE();
  } catch (const SourcedError& f) {
    EXPECT_EQ(f.Number, 3709);
  }
}

}  // namespace
