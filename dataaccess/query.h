// The queries our provider reads: SELECT * FROM a table, optionally WHERE
// one column is compared with a parameter (?) or a literal. Table and column
// names are identifiers, plain (letters, digits, underscores) or in brackets
// ([Order Details], with "]]" for a closing bracket inside), and are looked
// up as names: nothing of the text is ever run as anything else.
#pragma once

#include <stdexcept>
#include <string>

#include "dataaccess/variant.h"

namespace dataaccess {

struct Query {
  enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
  std::wstring table;
  bool filtered = false;  // a WHERE clause
  std::wstring column;
  Op op = Op::Equal;
  bool parameter = false;  // compared with the first parameter; else with literal
  Variant literal;
};

// Why a text is no query we read; position is the 0-based character index.
class QueryError : public std::runtime_error {
 public:
  QueryError(std::wstring message, size_t position)
      : std::runtime_error("query error"), message(std::move(message)), position(position) {}
  std::wstring message;
  size_t position;
};

Query parse_query(const std::wstring& text);

}  // namespace dataaccess
