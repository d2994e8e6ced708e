// ADO's objects on the Access file engine, with our own provider.
#include "dataaccess/ado.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <optional>

#include "jet/jet.h"

namespace dataaccess::ado {

// Open accepts this name or the same name without the ".1" ending, and stores this full form in
// either case.
const wchar_t provider_name[] = L"Dorvane.MdbProvider.1";
const wchar_t provider_source[] = L"Dorvane MDB Provider";

namespace {

// Marks errors raised by misuse(); errors that go through Session::fail carry provider_source
// instead, so a caller can tell the two apart by Source.
const wchar_t object_source[] = L"DataAccess.ADO";

// HRESULTs of the provider's errors, as a caller sees them.
constexpr int32_t e_fail = int32_t(0x80004005u);
// Serves both a query that does not parse and a WHERE column that the table lacks; the SQLState
// tells them apart.
constexpr int32_t errors_in_command = int32_t(0x80040E14u);
constexpr int32_t no_table = int32_t(0x80040E37u);
constexpr int32_t parameter_missing = int32_t(0x80040E10u);
constexpr int32_t cannot_convert = int32_t(0x80040E07u);

// Numbers of the object model's own errors.
constexpr int32_t item_not_found = 3265;
constexpr int32_t no_current_record = 3021;
constexpr int32_t object_closed = 3704;
constexpr int32_t object_open = 3705;
constexpr int32_t no_provider = 3706;
constexpr int32_t connection_unusable = 3709;

[[noreturn]] void misuse(int32_t number, const std::wstring& description) {
  throw SourcedError(number, object_source, description);
}

// Compares by the engine's own name rule, so provider names match in the same way as table and
// column names.
bool same_name(const std::wstring& a, const std::wstring& b) {
  return jet::name_equal(utf16(a), utf16(b));
}

}  // namespace

struct Session {
  bool open = false;
  std::shared_ptr<jet::Database> db;
  ErrorList errors;
  std::wstring provider, data_source, user_id;
  std::function<void()> row_read;  // see Connection::set_row_read

  // Puts a provider error into Errors, then throws it.
  [[noreturn]] void fail(int32_t number, const std::wstring& description, const wchar_t* sql_state,
                         int32_t native = 0) {
    Error e;
    e.Number = number;
    e.Description = description;
    e.Source = provider_source;
    e.NativeError = native;
    e.SQLState = sql_state;
    errors.add(e);
    throw SourcedError(number, provider_source, description);
  }
};

// Indexes count from 0, so with two errors 0 and 1 are valid and 2 throws 3265.
const Error& ErrorList::Item(size_t index) const {
  if (index >= items_.size()) misuse(item_not_found, L"There is no error number " + decimal(int64_t(index)) + L" in the collection.");
  return items_[index];
}

const Property& PropertyList::Item(size_t index) const {
  if (index >= items_.size()) misuse(item_not_found, L"There is no property number " + decimal(int64_t(index)) + L" in the collection.");
  return items_[index];
}

// ---------------------------------------------------------------------------
// Connection

namespace {

// A string of nothing but blanks gives an empty one: a stops at b, and the second loop then has
// nothing to do.
std::wstring trim(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::iswspace(s[a])) ++a;
  while (b > a && std::iswspace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::wstring lower(std::wstring s) {
  for (wchar_t& c : s) c = wchar_t(std::towlower(c));
  return s;
}

// Keyword=value pairs separated by ';'. A value in quotes keeps its ';'
// and blanks; the quote character doubled stands for itself.
std::vector<std::pair<std::wstring, std::wstring>> parse_connection_string(const std::wstring& s) {
  // Pairs keep their order and duplicates stay in the list; it is Open's loop that lets the last
  // one win.
  std::vector<std::pair<std::wstring, std::wstring>> out;
  size_t i = 0;
  while (i < s.size()) {
    const size_t eq = s.find(L'=', i);
    const size_t semi = s.find(L';', i);
    // True when the part from i to the next ';' has no '='. In "a;b=c" the first ';' is at 1 and
    // the '=' at 3, so "a" is refused. Blank parts are skipped, which is why ";;" and a closing
    // ';' do no harm.
    if (eq == std::wstring::npos || (semi != std::wstring::npos && semi < eq)) {
      if (!trim(s.substr(i, semi == std::wstring::npos ? std::wstring::npos : semi - i)).empty())
        misuse(e_fail, L"The connection string has a part without '=': '" +
                           trim(s.substr(i, semi - i)) + L"'.");
      if (semi == std::wstring::npos) break;
      i = semi + 1;
      continue;
    }
    // Keys are lowered and trimmed because Open compares them with lower-case literals: " Data
    // Source " becomes "data source".
    std::wstring key = lower(trim(s.substr(i, eq - i)));
    size_t j = eq + 1;
    while (j < s.size() && std::iswspace(s[j])) ++j;
    std::wstring value;
    // A quote counts only as the first character of the value that is not blank; further on it is
    // an ordinary character.
    if (j < s.size() && (s[j] == L'"' || s[j] == L'\'')) {
      const wchar_t q = s[j];
      // Starts after the opening quote and leaves j just past the closing one. For "a;""b" in
      // double quotes it collects a and ;, sees two quotes and keeps one, then adds b, so the
      // value is a;"b.
      for (++j;; ++j) {
        if (j >= s.size()) misuse(e_fail, L"A quoted value of the connection string is not closed.");
        if (s[j] == q) {
          if (j + 1 < s.size() && s[j + 1] == q) { value += q; ++j; continue; }
          ++j;
          break;
        }
        value += s[j];
      }
      while (j < s.size() && std::iswspace(s[j])) ++j;
      // Only blanks may stand between the closing quote and the ';', so 'x' y is an error and no
      // text is silently dropped.
      if (j < s.size() && s[j] != L';') misuse(e_fail, L"Text follows a quoted value of the connection string.");
    } else {
      // An unquoted value runs to the next ';' and may itself contain '=', since only the first
      // '=' of a part divides key from value.
      const size_t end = s.find(L';', j);
      value = trim(s.substr(j, end == std::wstring::npos ? std::wstring::npos : end - j));
      j = end == std::wstring::npos ? s.size() : end;
    }
    out.emplace_back(key, value);
    // j is at a ';' or at the end of the string here, so this steps over the separator without
    // passing the end.
    i = j < s.size() ? j + 1 : j;
  }
  return out;
}

}  // namespace

// The session exists from construction on, so is_open, Errors and set_row_read work before the
// first Open.
Connection::Connection() : session_(std::make_shared<Session>()) {}
Connection::~Connection() = default;

bool Connection::is_open() const { return session_->open; }
// The callback lives in the session and advance() looks it up at each row, so a change also
// reaches recordsets that are already open. An empty function turns it off.
void Connection::set_row_read(std::function<void()> callback) { session_->row_read = std::move(callback); }
const ErrorList& Connection::Errors() const { return session_->errors; }

// Checks the string and provider name first, then opens the file, and turns each kind of engine
// error into one entry in Errors. The session counts as open only once the database object exists,
// so a failed Open can simply be tried again.
void Connection::Open(const std::wstring& connection_string, const std::wstring& user_id,
                      const std::wstring& password, int32_t) {
  (void)password;  // never kept: the provider opens files read only
  Session& s = *session_;
  if (s.open) misuse(object_open, L"The connection is already open.");
  s.errors.Clear();
  // An empty argument means that the ConnectionString member set earlier is used; a given one
  // replaces that member, even if the open then fails.
  if (!connection_string.empty()) ConnectionString = connection_string;
  std::wstring provider, source, user;
  for (const auto& [key, value] : parse_connection_string(ConnectionString)) {
    if (key == L"provider") provider = value;
    else if (key == L"data source") source = value;
    else if (key == L"user id") user = value;
  }
  // A missing provider is accepted, as there is only one to choose; any other name is refused
  // before the file is touched.
  if (!provider.empty() && !same_name(provider, provider_name) &&
      !same_name(provider, L"Dorvane.MdbProvider")) {
    misuse(no_provider, L"The provider '" + provider + L"' is not available; Access files open with the provider '" +
                            provider_name + L"'.");
  }
  // Set before the file is opened, so Properties reports the attempted source and user even after
  // a failure.
  s.provider = provider_name;
  s.data_source = source;
  // The user_id argument takes precedence over a "User ID" in the connection string.
  s.user_id = user_id.empty() ? user : user_id;
  if (source.empty()) s.fail(e_fail, L"The connection string names no Data Source.", L"08001", 3044);
  try {
    s.db = std::make_shared<jet::Database>(jet::Database::open(utf8(source)));
  } catch (const jet::Error& e) {
    const std::wstring detail = wide(jet::from_utf8(e.what()));
    // The cases need no break, because fail() never returns.
    switch (e.kind()) {
      case jet::Error::Kind::NotFound:
        s.fail(e_fail, L"Could not find the file '" + source + L"'.", L"08001", 3024);
      case jet::Error::Kind::Protected:
        s.fail(e_fail, L"The file '" + source + L"' cannot be opened: " + detail + L".", L"28000", 3031);
      case jet::Error::Kind::Io:
        s.fail(e_fail, L"The file '" + source + L"' cannot be read: " + detail + L".", L"08001", 3051);
      default:
        s.fail(e_fail, L"Unrecognized database format '" + source + L"': " + detail + L".", L"08001", 3343);
    }
  } catch (const std::bad_alloc&) {
    s.fail(e_fail, L"Out of memory while opening '" + source + L"'.", L"HY001", 7);
  }
  s.open = true;
}

void Connection::Close() {
  Session& s = *session_;
  if (!s.open) misuse(object_closed, L"The connection is closed.");
  s.open = false;
  // Drops only the session's share of the database. A recordset holds its own, so one that is
  // already open can go on reading after this.
  s.db.reset();
}

PropertyList Connection::Properties() const {
  const Session& s = *session_;
  PropertyList p;
  p.add(L"Provider Name", adBSTR, Variant::text(provider_name), adPropRead);
  p.add(L"Provider Friendly Name", adBSTR, Variant::text(L"Dorvane provider for Access database files"), adPropRead);
  p.add(L"Provider Version", adBSTR, Variant::text(L"01.00.0000"), adPropRead);
  p.add(L"Data Source", adBSTR, Variant::text(s.data_source), adPropRead | adPropWrite);
  p.add(L"User ID", adBSTR, Variant::text(s.user_id), adPropRead | adPropWrite);
  // The password is never kept, so its value is never shown.
  p.add(L"Password", adBSTR, Variant(), adPropWrite);
  p.add(L"Mode", adInteger, Variant::integer(1), adPropRead);  // read only
  p.add(L"Read-Only Data Source", adBoolean, Variant::boolean(true), adPropRead);
  p.add(L"Connect Timeout", adInteger, Variant::integer(15), adPropRead | adPropWrite);
  p.add(L"Locale Identifier", adInteger, Variant::integer(1033), adPropRead | adPropWrite);
  // The properties below come from the file itself, so they appear only while the connection is
  // open; the number of properties therefore changes with Open and Close.
  if (s.open && s.db) {
    const jet::DatabaseInfo& info = s.db->info();
    const bool jet4 = info.format == jet::Format::Jet4;
    int64_t tables = 0;
    // Counts only tables with no attribute flag set, so the figure can be lower than the number of
    // table definitions.
    for (const jet::TableDef& t : s.db->table_defs())
      if (t.attributes == 0) ++tables;
    p.add(L"File Format", adBSTR, Variant::text(jet4 ? L"Jet 4 (Access 2000 to 2003)" : L"Jet 3 (Access 97)"), adPropRead);
    p.add(L"Page Size", adInteger, Variant::integer(info.page_size), adPropRead);
    p.add(L"Page Count", adInteger, Variant::integer(info.page_count), adPropRead);
    p.add(L"Code Page", adSmallInt, Variant::integer(info.code_page), adPropRead);
    p.add(L"Sort Order", adInteger, Variant::integer(info.sort_order), adPropRead);
    p.add(L"Table Count", adInteger, Variant::integer(tables), adPropRead);
  }
  p.add(L"Query Language", adBSTR,
        Variant::text(L"SELECT * FROM table [WHERE column comparison (? | literal)]"), adPropRead);
  return p;
}

// ---------------------------------------------------------------------------
// Command and parameters

void ParameterList::Append(std::shared_ptr<Parameter> p) {
  // Item and Execute dereference the stored pointers without a test, so a null must be kept out
  // here.
  if (!p) misuse(item_not_found, L"No parameter to append.");
  items_.push_back(std::move(p));
}

Parameter& ParameterList::Item(size_t index) const {
  if (index >= items_.size()) misuse(item_not_found, L"There is no parameter number " + decimal(int64_t(index)) + L".");
  return *items_[index];
}

// Only builds the parameter; it takes part in a query once it is given to Parameters.Append. The
// list then shares the object, so a Value changed through the caller's pointer is what the next
// Execute reads.
std::shared_ptr<Parameter> Command::CreateParameter(const std::wstring& name, int type, int direction,
                                                    int32_t size, Variant value) const {
  auto p = std::make_shared<Parameter>();
  p->Name = name;
  p->Type = type;
  p->Direction = direction;
  p->Size = size;
  p->Value = std::move(value);
  return p;
}

PropertyList Command::Properties() const {
  PropertyList p;
  p.add(L"Command Time Out", adInteger, Variant::integer(30), adPropRead | adPropWrite);
  p.add(L"Maximum Rows", adInteger, Variant::integer(0), adPropRead | adPropWrite);
  p.add(L"Parameter Count", adInteger, Variant::integer(int64_t(Parameters.Count())), adPropRead);
  // Execute sets executed_ once table and comparand are settled, so a query refused before that
  // leaves this as it was.
  p.add(L"Prepared", adBoolean, Variant::boolean(executed_), adPropRead);
  p.add(L"Bookmarks", adBoolean, Variant::boolean(false), adPropRead);
  p.add(L"Fetch Backwards", adBoolean, Variant::boolean(false), adPropRead);
  p.add(L"Scroll Backwards", adBoolean, Variant::boolean(false), adPropRead);
  p.add(L"Updatability", adInteger, Variant::integer(0), adPropRead);
  p.add(L"Command Text", adBSTR, Variant::text(CommandText), adPropRead | adPropWrite);
  return p;
}

// ---------------------------------------------------------------------------
// Recordset

namespace {

// How a filter compares the values of a column.
enum class Category { Number, Text, Other };

// What the objects make of each column type: how a filter compares its
// values, and what a field of it reports. `own` takes the column's own
// value (its size; a Text column's length in characters; a Numeric column's
// precision and scale); ADO gives 255 as the precision and scale of a type
// that has none.
constexpr int own = -1;
constexpr int32_t long_size = 536870910;  // the defined size of memo and OLE fields

// One row of the table below. The own mark (-1) in a size, precision or scale is replaced with the
// column's own figure by the Field methods.
struct TypeFacts {
  jet::ColumnType type;
  Category category;
  int ado_type;
  int32_t defined_size;
  int precision, scale;
};

constexpr TypeFacts kTypeFacts[] = {
    {jet::ColumnType::Boolean, Category::Number, adBoolean, 2, 255, 255},
    {jet::ColumnType::Byte, Category::Number, adUnsignedTinyInt, own, 3, 0},
    {jet::ColumnType::Integer, Category::Number, adSmallInt, own, 5, 0},
    {jet::ColumnType::Long, Category::Number, adInteger, own, 10, 0},
    {jet::ColumnType::Currency, Category::Number, adCurrency, own, 19, 4},
    {jet::ColumnType::Single, Category::Number, adSingle, own, 7, 255},
    {jet::ColumnType::Double, Category::Number, adDouble, own, 15, 255},
    {jet::ColumnType::DateTime, Category::Number, adDate, own, 0, 255},
    {jet::ColumnType::Binary, Category::Other, adVarBinary, own, 255, 255},
    {jet::ColumnType::Text, Category::Text, adVarWChar, own, 255, 255},
    {jet::ColumnType::Ole, Category::Other, adLongVarBinary, long_size, 255, 255},
    {jet::ColumnType::Memo, Category::Text, adLongVarWChar, long_size, 255, 255},
    {jet::ColumnType::Guid, Category::Other, adGUID, own, 255, 255},
    {jet::ColumnType::Numeric, Category::Number, adNumeric, 19, own, own},
    {jet::access_object_data, Category::Number, adVarBinary, own, 255, 255},
};

// A type the engine does not name is shown as its bytes.
constexpr TypeFacts kUnknownType = {jet::unknown_type.type, Category::Number, adVarBinary, own, 255, 255};

// Every type of the engine's table has its row here, in the same order.
constexpr bool covers_engine_types() {
  constexpr size_t n = sizeof kTypeFacts / sizeof kTypeFacts[0];
  if (n != sizeof jet::column_types / sizeof jet::column_types[0]) return false;
  for (size_t i = 0; i < n; ++i)
    if (kTypeFacts[i].type != jet::column_types[i].type) return false;
  return true;
}
static_assert(covers_engine_types(), "a column type of jet/file_format.h has no ADO row");

// Searches the table in order. The reference is to a constant that lives as long as the program,
// so callers may keep it.
const TypeFacts& facts(jet::ColumnType t) {
  for (const TypeFacts& f : kTypeFacts)
    if (f.type == t) return f;
  return kUnknownType;
}

Category category(jet::ColumnType t) { return facts(t).category; }

std::wstring guid_text(const std::vector<uint8_t>& b) { return wide(jet::from_utf8(jet::format_guid(b))); }

// Builds the 128-bit magnitude from four 32-bit words, highest word (index 3) first. Words {12345,
// 0, 0, 0} with scale 2 give 12345 / 100 = 123.45. A double holds 53 bits of precision, so very
// long decimals are compared rounded.
double decimal_value(const jet::Decimal& d) {
  double m = 0;
  for (int w = 3; w >= 0; --w) m = m * 4294967296.0 + d.magnitude[w];
  m /= std::pow(10.0, d.scale);
  return d.negative ? -m : m;
}

Variant variant_of(const jet::Value& v) {
  using K = jet::Value::Kind;
  switch (v.kind) {
    case K::Null: return Variant::null();
    case K::Boolean: return Variant::boolean(v.integer != 0);
    case K::Integer: return Variant::integer(v.integer);
    // Passed on as the raw integer, in ten-thousandths: 12.5 is 125000. Both number_of functions
    // divide by 10000 for that reason.
    case K::Currency: return Variant::currency(v.integer);
    case K::Single: case K::Double: return Variant::real(v.real);
    case K::DateTime: return Variant::date(v.real);
    case K::Text: return Variant::text(wide(v.text));
    case K::Binary: return Variant::binary(v.bytes);
    case K::Guid: return Variant::text(guid_text(v.bytes));
    // Goes out as text and not through decimal_value, because a double cannot hold every digit of
    // a 128-bit magnitude.
    case K::Decimal: return Variant::text(wide(jet::from_utf8(jet::format_decimal(v.decimal))));
  }
  return Variant::null();
}

// A number for comparison: Jet's True is -1.
std::optional<double> number_of(const Variant& v) {
  // The kinds must be scaled as in the overload for jet::Value, or the two sides of a filter would
  // not meet. With True as -1 on both sides, comparing a Boolean column with -1 finds the True
  // rows and comparing it with 1 finds none.
  switch (v.kind()) {
    case Variant::Kind::Integer: return double(v.as_integer());
    case Variant::Kind::Currency: return double(v.as_integer()) / 10000.0;
    case Variant::Kind::Bool: return v.as_integer() ? -1.0 : 0.0;
    case Variant::Kind::Double: case Variant::Kind::Date: return v.as_double();
    case Variant::Kind::Text: {
      const std::string s = utf8(v.as_text());
      char* end = nullptr;
      const double d = std::strtod(s.c_str(), &end);
      // The whole text must be a number: "12.5" gives 12.5, while "12x" and the empty string give
      // nothing, which Execute reports as a conversion error.
      if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
      return d;
    }
    default: return std::nullopt;
  }
}

// The row's side of a comparison. Null, text, binary and GUID values give no number, and matches()
// then drops the row.
std::optional<double> number_of(const jet::Value& v) {
  using K = jet::Value::Kind;
  switch (v.kind) {
    case K::Boolean: return v.integer ? -1.0 : 0.0;
    case K::Integer: return double(v.integer);
    case K::Currency: return double(v.integer) / 10000.0;
    case K::Single: case K::Double: case K::DateTime: return v.real;
    case K::Decimal: return decimal_value(v.decimal);
    default: return std::nullopt;
  }
}

// Compares character by character after folding, then by length, so "ab" comes before "abc". The
// order is that of the folded code units, not that of the file's sort order.
int compare_text(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = jet::fold_name_char(a[i]), y = jet::fold_name_char(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// c is negative, zero or positive as the column's value lies below, at or above the comparand. For
// 3 < 5 the caller passes -1, so Less, LessEqual and NotEqual hold.
bool holds(Query::Op op, int c) {
  switch (op) {
    case Query::Op::Equal: return c == 0;
    case Query::Op::NotEqual: return c != 0;
    case Query::Op::Less: return c < 0;
    case Query::Op::LessEqual: return c <= 0;
    case Query::Op::Greater: return c > 0;
    case Query::Op::GreaterEqual: return c >= 0;
  }
  return false;
}

}  // namespace

// The one state behind a Recordset and the FieldList and Field objects taken from it, which is why
// they all follow the same current row. Members are destroyed in reverse order, so the cursor goes
// before its table and the table before its database.
struct RecordsetState {
  std::shared_ptr<Session> session;
  std::shared_ptr<jet::Database> db;  // kept while the recordset is open
  std::optional<jet::Table> table;
  std::optional<jet::RowCursor> cursor;
  Query query;
  // Means something only when query.filtered is set; Execute then puts the column's index here.
  size_t filter_column = 0;
  Variant comparand;  // Null: no row matches
  // Execute prepares the comparand once, as a number or as text by the column's category, so that
  // matches() need not convert it for each row.
  std::optional<double> comparand_number;
  std::u16string comparand_text;
  bool open = true;
  // Starts true, so no row counts as current until advance() has found one.
  bool eof = true;
  // Counts rows fetched from the cursor, including those that the filter drops; Requery sets it
  // back to 0.
  int64_t rows_read = 0;

  void need_open() const {
    if (!open) misuse(object_closed, L"The recordset is closed.");
  }
  const std::vector<jet::Column>& columns() const { return table->columns(); }
  const jet::Value& current(size_t column) const {
    // Must come before the eof test: Close also sets eof, and a closed recordset should be
    // reported as closed, not as at its end.
    need_open();
    if (eof) misuse(no_current_record, L"There is no current record: the recordset is at its end.");
    return cursor->value(column);
  }

  bool matches() const {
    if (!query.filtered) return true;
    const jet::Value& v = cursor->value(filter_column);
    // Null matches nothing, not even with NotEqual: a row whose column is Null is left out of "<>
    // 5" as well.
    if (v.is_null() || comparand.is_null()) return false;
    if (category(columns()[filter_column].type) == Category::Text)
      return holds(query.op, compare_text(v.text, comparand_text));
    const std::optional<double> x = number_of(v);
    // Reached for a column type the engine does not name: it ranks as a number in kUnknownType,
    // but a value that is no number matches nothing.
    if (!x) return false;
    // Has a value here: for a column in this category, Execute either fills it or fails, and a
    // Null comparand has already returned above.
    const double y = *comparand_number;
    return holds(query.op, *x < y ? -1 : (*x > y ? 1 : 0));
  }

  // Moves to the next row that passes the condition, or to the end.
  void advance() {
    try {
      while (cursor->next()) {
        ++rows_read;
        // Runs for each row read, matching or not, so a long search through rows that do not match
        // still calls back regularly.
        if (session->row_read) {
          try {
            session->row_read();
          } catch (...) {
            // An exception from the callback ends the scan at a row not yet tested against the
            // filter. Marking the end keeps that row from being taken as current; Requery can
            // start again.
            eof = true;
            throw;
          }
        }
        if (matches()) {
          eof = false;
          return;
        }
      }
    } catch (const jet::Error& e) {
      eof = true;
      session->fail(e_fail, L"The table '" + wide(table->name()) + L"' cannot be read: " +
                                wide(jet::from_utf8(e.what())) + L".", L"HY000", 3343);
    }
    eof = true;
  }
};

// Parses the text, finds the table, settles the comparand, then reads up to the first matching
// row. Faults in the query or its parameter thus show here and not in the middle of a scan, and
// the row callback may run before this returns.
std::shared_ptr<Recordset> Command::Execute(int32_t) {
  if (!ActiveConnection || !ActiveConnection->is_open())
    misuse(connection_unusable, L"The command has no open connection to run on.");
  std::shared_ptr<Session> session = ActiveConnection->session();
  session->errors.Clear();
  Query q;
  try {
    q = parse_query(CommandText);
  } catch (const QueryError& e) {
    // The native error carries the place of the fault: position 14 gives 3014, and positions past
    // 999 all give 3999.
    session->fail(errors_in_command, L"The provider cannot run the query: " + e.message +
                                         L". It runs SELECT * FROM a table, optionally WHERE one column "
                                         L"is compared with a parameter (?) or a literal.",
                  L"42000", 3000 + int32_t(std::min<size_t>(e.position, 999)));
  }
  auto rs = std::make_shared<RecordsetState>();
  rs->session = session;
  // This share keeps the database alive for the recordset if the connection is closed meanwhile.
  rs->db = session->db;
  rs->query = q;
  try {
    const jet::TableDef* def = nullptr;
    for (const jet::TableDef& t : rs->db->table_defs())
      if (jet::name_equal(t.name, utf16(q.table))) def = &t;
    // fail() does not return, so def points to a table from here on.
    if (!def) session->fail(no_table, L"The table '" + q.table + L"' does not exist.", L"42S02", 3078);
    if (def->linked())
      session->fail(e_fail, L"The table '" + q.table + L"' is linked from another database, which this provider does not open.",
                    L"HY000", 3055);
    rs->table.emplace(rs->db->table(*def));
  } catch (const jet::Error& e) {
    session->fail(e_fail, L"The table '" + q.table + L"' cannot be read: " + wide(jet::from_utf8(e.what())) + L".",
                  L"HY000", 3343);
  }
  if (q.filtered) {
    const auto& cols = rs->table->columns();
    size_t k = 0;
    while (k < cols.size() && !jet::name_equal(cols[k].name, utf16(q.column))) ++k;
    if (k == cols.size())
      session->fail(errors_in_command, L"The table '" + q.table + L"' has no column '" + q.column + L"'.", L"42S22", 3070);
    rs->filter_column = k;
    if (q.parameter) {
      // Only the first parameter is read and any others are ignored. A value never set (Empty) is
      // an error, while Null is accepted and selects no rows.
      if (Parameters.Count() == 0 || Parameters.Item(0).Value.is_empty())
        session->fail(parameter_missing, L"No value given for the query's parameter.", L"07002", 3061);
      rs->comparand = Parameters.Item(0).Value;
    } else {
      rs->comparand = q.literal;
    }
    // A Null comparand skips these checks, so even a binary column then gives an empty recordset
    // instead of an error.
    if (!rs->comparand.is_null()) {
      const Category c = category(cols[k].type);
      if (c == Category::Text) {
        // A value that is not text is compared by its text form, so a text column is ordered as
        // text: "10" comes before "9".
        if (rs->comparand.kind() != Variant::Kind::Text)
          rs->comparand_text = utf16(rs->comparand.to_text());
        else
          rs->comparand_text = utf16(rs->comparand.as_text());
      } else if (c == Category::Number) {
        // Text is accepted if it reads wholly as a number, so a parameter holding "12" works on a
        // Long column.
        rs->comparand_number = number_of(rs->comparand);
        if (!rs->comparand_number)
          session->fail(cannot_convert, L"The value compared with '" + q.column + L"' is no number.", L"22018", 3464);
      } else {
        session->fail(cannot_convert, L"The column '" + q.column + L"' holds binary data, which cannot be compared.",
                      L"22018", 3464);
      }
    }
  }
  rs->cursor.emplace(rs->table->rows());
  executed_ = true;
  // Stands on the first match, so that Eof and the fields can be used at once, without a MoveNext.
  rs->advance();
  return std::make_shared<Recordset>(rs);
}

bool Recordset::Eof() const {
  state_->need_open();
  return state_->eof;
}

void Recordset::MoveNext() {
  state_->need_open();
  // Moving on from the last row is allowed and sets Eof; only a further move from there is an
  // error.
  if (state_->eof) misuse(no_current_record, L"There is no current record: the recordset is at its end.");
  state_->session->errors.Clear();
  state_->advance();
}

// Goes back to the start with the table and comparand settled by Execute. Later changes to the
// command's text or parameters have no effect here; they need a new Execute.
void Recordset::Requery(int32_t) {
  state_->need_open();
  state_->session->errors.Clear();
  state_->cursor->restart();
  state_->rows_read = 0;
  state_->advance();
}

// A second Close throws 3704. The table definition stays, so a Field taken earlier can still give
// its name and type, but no longer its value.
void Recordset::Close() {
  state_->need_open();
  state_->open = false;
  state_->cursor.reset();
  state_->eof = true;
}

FieldList Recordset::Fields() const {
  state_->need_open();
  return FieldList(state_);
}

PropertyList Recordset::Properties() const {
  state_->need_open();
  PropertyList p;
  p.add(L"Table Name", adBSTR, Variant::text(wide(state_->table->name())), adPropRead);
  p.add(L"Column Count", adInteger, Variant::integer(int64_t(state_->columns().size())), adPropRead);
  // Grows as the recordset moves and includes rows the filter dropped, whereas the next property
  // is the count recorded in the table.
  p.add(L"Rows Read", adInteger, Variant::integer(state_->rows_read), adPropRead);
  p.add(L"Recorded Row Count", adInteger, Variant::integer(state_->table->recorded_row_count()), adPropRead);
  p.add(L"Forward Only", adBoolean, Variant::boolean(true), adPropRead);
  p.add(L"Bookmarks", adBoolean, Variant::boolean(false), adPropRead);
  p.add(L"Fetch Backwards", adBoolean, Variant::boolean(false), adPropRead);
  p.add(L"Scroll Backwards", adBoolean, Variant::boolean(false), adPropRead);
  p.add(L"Updatability", adInteger, Variant::integer(0), adPropRead);
  p.add(L"Maximum Rows", adInteger, Variant::integer(0), adPropRead);
  return p;
}

size_t FieldList::Count() const {
  rs_->need_open();
  return rs_->columns().size();
}

Field FieldList::Item(size_t index) const {
  rs_->need_open();
  if (index >= rs_->columns().size())
    misuse(item_not_found, L"There is no field number " + decimal(int64_t(index)) + L" in the recordset.");
  // The Field holds the shared state and a column index, not a value, so it shows the new row
  // after each MoveNext.
  return Field(rs_, index);
}

// Returns the first column that matches by the engine's name rule; misuse() does not return, so no
// return is needed after the loop.
Field FieldList::Item(const std::wstring& name) const {
  rs_->need_open();
  const auto& cols = rs_->columns();
  for (size_t k = 0; k < cols.size(); ++k)
    if (jet::name_equal(cols[k].name, utf16(name))) return Field(rs_, k);
  misuse(item_not_found, L"There is no field named '" + name + L"' in the recordset.");
}

// ---------------------------------------------------------------------------
// Field

Variant Field::Value() const { return variant_of(rs_->current(column_)); }

// Reads the column definition and not the row, so it needs neither an open recordset nor a current
// record.
std::wstring Field::Name() const { return wide(rs_->columns()[column_].name); }

int Field::Type() const { return facts(rs_->columns()[column_].type).ado_type; }

// The size the column can hold, whatever the row: always 536870910 for a memo and 2 for a Boolean.
// For Text it is a length in characters, worked out for the file's format.
int32_t Field::DefinedSize() const {
  const jet::Column& c = rs_->columns()[column_];
  const int32_t size = facts(c.type).defined_size;
  if (size != own) return size;
  return c.type == jet::ColumnType::Text ? c.text_length(rs_->db->info().format) : c.size;
}

// The size of the current row's value, so it needs a current record. Text counts two bytes a
// character, so "abc" gives 6 where DefinedSize counts characters. Null gives 0, and kinds other
// than text and binary give the defined size.
int32_t Field::ActualSize() const {
  const jet::Value& v = rs_->current(column_);
  if (v.is_null()) return 0;
  switch (v.kind) {
    // The cap is applied before the cast, so a huge value gives INT32_MAX and not a negative size.
    case jet::Value::Kind::Text: return int32_t(std::min<size_t>(v.text.size() * 2, INT32_MAX));
    case jet::Value::Kind::Binary: return int32_t(std::min<size_t>(v.bytes.size(), INT32_MAX));
    default: return DefinedSize();
  }
}

int32_t Field::Attributes() const {
  const jet::Column& c = rs_->columns()[column_];
  int32_t a = 0;
  if (c.fixed()) a |= adFldFixed;
  // An autonumber column is not shown as nullable even if its definition allows Null; the
  // ISNULLABLE property gives the definition's flag as it is.
  if (c.nullable() && !c.autonumber()) a |= adFldIsNullable | adFldMayBeNull;
  if (c.type == jet::ColumnType::Memo || c.type == jet::ColumnType::Ole) a |= adFldLong;
  return a;
}

// Only Numeric columns bring their own precision and scale; a Long gives 10 and 0, and a Text
// column gives 255 for both.
int Field::Precision() const {
  const jet::Column& c = rs_->columns()[column_];
  const int precision = facts(c.type).precision;
  return precision == own ? c.precision : precision;
}

int Field::NumericScale() const {
  const jet::Column& c = rs_->columns()[column_];
  const int scale = facts(c.type).scale;
  return scale == own ? c.scale : scale;
}

PropertyList Field::Properties() const {
  const jet::Column& c = rs_->columns()[column_];
  PropertyList p;
  p.add(L"BASECOLUMNNAME", adBSTR, Variant::text(wide(c.name)), adPropRead);
  p.add(L"BASETABLENAME", adBSTR, Variant::text(wide(rs_->table->name())), adPropRead);
  p.add(L"COLUMN TYPE NAME", adBSTR, Variant::text(wide(jet::from_utf8(jet::type_name(c.type)))), adPropRead);
  p.add(L"ISAUTOINCREMENT", adBoolean, Variant::boolean(c.autonumber()), adPropRead);
  p.add(L"ISNULLABLE", adBoolean, Variant::boolean(c.nullable()), adPropRead);
  p.add(L"COLUMN NUMBER", adInteger, Variant::integer(c.number), adPropRead);
  p.add(L"OPTIMIZE", adBoolean, Variant::boolean(false), adPropRead | adPropWrite);
  return p;
}

}  // namespace dataaccess::ado
