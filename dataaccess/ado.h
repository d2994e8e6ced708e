// ADO's connection, command, recordset and their collections, on the Access
// file engine, with our own provider. Members keep ADO's names; settable
// properties are data members, the others are functions. ADO's EOF is
// Eof(), because EOF is the C library's macro.
//
// Failures are thrown as SourcedError. A failure of the provider (the file,
// the query, the data) is first put into the connection's Errors, as ADO does;
// a misuse of the objects (a closed connection, a missing field) is thrown
// alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataaccess/sourced_error.h"
#include "dataaccess/query.h"
#include "dataaccess/variant.h"

namespace dataaccess::ado {

// DataTypeEnum codes the objects use.
enum DataType : int {
  adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
  adDate = 7, adBSTR = 8, adBoolean = 11, adUnsignedTinyInt = 17, adGUID = 72,
  adNumeric = 131, adVarWChar = 202, adLongVarWChar = 203, adVarBinary = 204,
  adLongVarBinary = 205,
};
constexpr int adParamInput = 1;
constexpr int32_t adOptionUnspecified = -1;

// PropertyAttributesEnum
constexpr int32_t adPropRequired = 0x1;
constexpr int32_t adPropOptional = 0x2;
constexpr int32_t adPropRead = 0x200;
constexpr int32_t adPropWrite = 0x400;

// FieldAttributeEnum bits our fields carry.
constexpr int32_t adFldFixed = 0x10;
constexpr int32_t adFldIsNullable = 0x20;
constexpr int32_t adFldMayBeNull = 0x40;
constexpr int32_t adFldLong = 0x80;

// The provider's name for connection strings and its name in errors.
extern const wchar_t provider_name[];
extern const wchar_t provider_source[];

struct Error {
  int32_t Number = 0;
  std::wstring Description;
  std::wstring Source;
  std::wstring HelpFile;
  int32_t HelpContext = 0;
  int32_t NativeError = 0;
  std::wstring SQLState;
};

class ErrorList {
 public:
  size_t Count() const { return items_.size(); }
  const Error& Item(size_t index) const;
  void Clear() { items_.clear(); }
  void add(Error e) { items_.push_back(std::move(e)); }

 private:
  std::vector<Error> items_;
};

struct Property {
  std::wstring Name;
  int Type = adEmpty;
  Variant Value;
  int32_t Attributes = 0;
};

class PropertyList {
 public:
  size_t Count() const { return items_.size(); }
  const Property& Item(size_t index) const;
  void add(std::wstring name, int type, Variant value, int32_t attributes) {
    items_.push_back({std::move(name), type, std::move(value), attributes});
  }

 private:
  std::vector<Property> items_;
};

struct Session;  // the open file and the errors of one connection
class Recordset;

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // "Provider=...;Data Source=PATH;User ID=...;Password=..."; a value may
  // be in double or single quotes (doubled inside), so a path may hold ';'.
  std::wstring ConnectionString;

  // An empty connection_string uses ConnectionString. The password is
  // neither kept nor shown: the provider opens files read only and has no
  // use for it.
  void Open(const std::wstring& connection_string = L"", const std::wstring& user_id = L"",
            const std::wstring& password = L"", int32_t options = adOptionUnspecified);
  void Close();
  bool is_open() const;
  const ErrorList& Errors() const;
  PropertyList Properties() const;

  std::shared_ptr<Session> session() const { return session_; }

  // Ours, not ADO's: called after every row a recordset of this connection
  // reads, whether the row passes the query's condition or not, so that a
  // long scan can yield. What it throws ends the scan and leaves the
  // recordset's call (Execute, MoveNext, Requery) with the recordset at its end.
  void set_row_read(std::function<void()> callback);

 private:
  std::shared_ptr<Session> session_;
};

class Parameter {
 public:
  std::wstring Name;
  int Type = adEmpty;
  int Direction = adParamInput;
  int32_t Size = 0;
  Variant Value;
};

class ParameterList {
 public:
  void Append(std::shared_ptr<Parameter> p);
  size_t Count() const { return items_.size(); }
  Parameter& Item(size_t index) const;

 private:
  std::vector<std::shared_ptr<Parameter>> items_;
};

class Command {
 public:
  Connection* ActiveConnection = nullptr;
  std::wstring CommandText;
  ParameterList Parameters;

  std::shared_ptr<Parameter> CreateParameter(const std::wstring& name = L"", int type = adEmpty,
                                             int direction = adParamInput, int32_t size = 0,
                                             Variant value = Variant()) const;
  // Runs CommandText and returns a forward-only, read-only recordset.
  std::shared_ptr<Recordset> Execute(int32_t options = adOptionUnspecified);
  PropertyList Properties() const;

 private:
  bool executed_ = false;
};

struct RecordsetState;

class Field {
 public:
  Variant Value() const;
  Variant OriginalValue() const { return Value(); }
  int32_t ActualSize() const;
  int32_t Attributes() const;
  int32_t DefinedSize() const;
  std::wstring Name() const;
  int NumericScale() const;
  int Precision() const;
  int Type() const;
  PropertyList Properties() const;

  Field(std::shared_ptr<RecordsetState> rs, size_t column) : rs_(std::move(rs)), column_(column) {}

 private:
  std::shared_ptr<RecordsetState> rs_;
  size_t column_;
};

class FieldList {
 public:
  size_t Count() const;
  Field Item(size_t index) const;
  Field Item(const std::wstring& name) const;  // without regard to case

  explicit FieldList(std::shared_ptr<RecordsetState> rs) : rs_(std::move(rs)) {}

 private:
  std::shared_ptr<RecordsetState> rs_;
};

class Recordset {
 public:
  explicit Recordset(std::shared_ptr<RecordsetState> state) : state_(std::move(state)) {}
  bool Eof() const;
  void MoveNext();
  // Runs the query again from the first row.
  void Requery(int32_t options = adOptionUnspecified);
  void Close();
  FieldList Fields() const;
  PropertyList Properties() const;

 private:
  std::shared_ptr<RecordsetState> state_;
};

}  // namespace dataaccess::ado
