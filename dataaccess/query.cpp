// A small reader of the one query form the provider runs.
#include "dataaccess/query.h"

#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <vector>

namespace dataaccess {

namespace {

// Turns the text of a query into a Query in two steps: tokens_of cuts the whole text into tokens,
// then Parser walks them from left to right with one index and fills in the fields. A malformed
// token is therefore reported before any error of grammar, even one that stands earlier in the
// text. Each token keeps the 0-based offset at which it starts, and errors carry that offset as
// their position.
struct Token {
  enum class Kind { Word, Name, Text, Number, Symbol, End };
  Kind kind;
  std::wstring text;  // the word, the name without brackets, the literal's text, the symbol
  size_t at;
};

// Every character from 0x80 up counts as a letter, so accented names need no brackets.
bool word_start(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c >= 0x80; }
bool word_char(wchar_t c) { return word_start(c) || (c >= L'0' && c <= L'9'); }
bool blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Changes ASCII letters only, which is enough for comparing with the keywords and does not depend
// on the locale.
std::wstring upper(std::wstring s) {
  for (wchar_t& c : s)
    if (c >= L'a' && c <= L'z') c = wchar_t(c - 32);
  return s;
}

// Offsets count from 0 but messages from 1: offset 7 reads "at character 8".
std::wstring at_text(size_t at) { return L" at character " + decimal(int64_t(at) + 1); }

std::vector<Token> tokens_of(const std::wstring& s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    const wchar_t c = s[i];
    if (blank(c)) { ++i; continue; }
    const size_t start = i;
    if (c == L'[') {
      std::wstring name;
      for (++i;; ++i) {
        // Tested before s[i] is read; the error points at the opening bracket, not at the end of
        // the text.
        if (i >= s.size()) throw QueryError(L"a bracketed name is not closed", start);
        if (s[i] == L']') {
          // A doubled bracket stands for one: [a]]b] gives the name a]b. The ++i here and the
          // loop's own step together pass both characters.
          if (i + 1 < s.size() && s[i + 1] == L']') { name += L']'; ++i; continue; }
          ++i;
          break;
        }
        name += s[i];
      }
      if (name.empty()) throw QueryError(L"an empty name in brackets", start);
      out.push_back({Token::Kind::Name, name, start});
    } else if (c == L'\'' || c == L'"') {
      std::wstring text;
      for (++i;; ++i) {
        if (i >= s.size()) throw QueryError(L"a text literal is not closed", start);
        if (s[i] == c) {
          // Only the quote that opened the literal is doubled: 'it''s' gives it's, while a double
          // quote inside it is an ordinary character.
          if (i + 1 < s.size() && s[i + 1] == c) { text += c; ++i; continue; }
          ++i;
          break;
        }
        text += s[i];
      }
      out.push_back({Token::Kind::Text, text, start});
    } else if (c >= L'0' && c <= L'9') {
      while (i < s.size() && ((s[i] >= L'0' && s[i] <= L'9') || s[i] == L'.')) ++i;
      // Refuses 12abc instead of splitting it into a number and a word. Extra dots pass here and
      // are caught in value().
      if (i < s.size() && word_char(s[i])) throw QueryError(L"a malformed number", start);
      out.push_back({Token::Kind::Number, s.substr(start, i - start), start});
    } else if (word_start(c)) {
      while (i < s.size() && word_char(s[i])) ++i;
      out.push_back({Token::Kind::Word, s.substr(start, i - start), start});
    } else {
      std::wstring sym(1, c);
      ++i;
      // Joins <=, >= and <> into one token if nothing stands between the two characters; "< ="
      // stays two tokens, which the parser refuses.
      if ((c == L'<' || c == L'>') && i < s.size() && s[i] == L'=') sym += s[i++];
      else if (c == L'<' && i < s.size() && s[i] == L'>') sym += s[i++];
      out.push_back({Token::Kind::Symbol, sym, start});
    }
  }
  // The parser reads the current token without a bounds check, so the list must end in this token,
  // which no parsing step moves past.
  out.push_back({Token::Kind::End, L"", s.size()});
  return out;
}

class Parser {
 public:
  explicit Parser(const std::wstring& text) : t_(tokens_of(text)) {}

  Query parse() {
    Query q;
    keyword(L"SELECT");
    symbol(L"*", L"the provider returns whole rows only: SELECT *");
    keyword(L"FROM");
    q.table = name(L"a table name");
    if (is_keyword(L"WHERE")) {
      ++p_;
      q.filtered = true;
      q.column = name(L"a column name");
      q.op = comparison();
      value(q);
    }
    // One closing semicolon is allowed; a second one, or anything else after it, is an error.
    if (cur().kind == Token::Kind::Symbol && cur().text == L";") ++p_;
    if (cur().kind != Token::Kind::End)
      throw QueryError(L"the query goes on after its end" + at_text(cur().at) +
                           L"; the provider runs one SELECT * FROM a table with at most one "
                           L"comparison",
                       cur().at);
    return q;
  }

 private:
  const Token& cur() const { return t_[p_]; }
  // Only a Word can be a keyword, so a bracketed [FROM] stays a name.
  bool is_keyword(const wchar_t* k) const {
    return cur().kind == Token::Kind::Word && upper(cur().text) == k;
  }
  [[noreturn]] void expected(const std::wstring& what) const {
    const std::wstring found = cur().kind == Token::Kind::End ? L"the end of the query" : L"'" + cur().text + L"'";
    throw QueryError(L"expected " + what + L", found " + found + at_text(cur().at), cur().at);
  }
  void keyword(const wchar_t* k) {
    if (!is_keyword(k)) expected(k);
    ++p_;
  }
  void symbol(const wchar_t* s, const wchar_t* what) {
    if (cur().kind != Token::Kind::Symbol || cur().text != s) expected(what);
    ++p_;
  }
  std::wstring name(const wchar_t* what) {
    if (cur().kind == Token::Kind::Name) return t_[p_++].text;
    if (cur().kind == Token::Kind::Word) {
      // Catches a left-out name: in "SELECT * FROM WHERE" the word WHERE would otherwise be taken
      // as the table.
      const std::wstring u = upper(cur().text);
      if (u == L"SELECT" || u == L"FROM" || u == L"WHERE")
        expected(std::wstring(what) + L" (a reserved word needs brackets)");
      return t_[p_++].text;
    }
    expected(what);
  }
  Query::Op comparison() {
    static const struct { const wchar_t* s; Query::Op op; } ops[] = {
        {L"=", Query::Op::Equal},     {L"<>", Query::Op::NotEqual},    {L"<", Query::Op::Less},
        {L"<=", Query::Op::LessEqual}, {L">", Query::Op::Greater}, {L">=", Query::Op::GreaterEqual}};
    if (cur().kind == Token::Kind::Symbol)
      for (const auto& o : ops)
        if (cur().text == o.s) { ++p_; return o.op; }
    expected(L"a comparison (=, <>, <, <=, >, >=)");
  }
  void value(Query& q) {
    const Token& v = cur();
    if (v.kind == Token::Kind::Symbol && v.text == L"?") { q.parameter = true; ++p_; return; }
    bool negative = false;
    // Looking one token ahead stays within the list, because the current token is a symbol and so
    // at least End follows it.
    if (v.kind == Token::Kind::Symbol && v.text == L"-" && t_[p_ + 1].kind == Token::Kind::Number) {
      negative = true;
      ++p_;
    }
    const Token& n = cur();
    if (n.kind == Token::Kind::Number) {
      // Narrowing loses nothing, since a Number token holds only ASCII digits and dots.
      const std::string digits(n.text.begin(), n.text.end());
      // The sign goes in before the conversion so that the lowest 64-bit value works:
      // -9223372036854775808 fits, but 9223372036854775808 without the sign is too large.
      const std::string signed_digits = (negative ? "-" : "") + digits;
      if (digits.find('.') == std::string::npos) {
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // refuse a good number.
        errno = 0;
        const long long x = std::strtoll(signed_digits.c_str(), nullptr, 10);
        if (errno == ERANGE) throw QueryError(L"the number is too large" + at_text(n.at), n.at);
        q.literal = Variant::integer(x);
      } else {
        // strtod would stop at the second dot and quietly read 1.2.3 as 1.2.
        if (digits.find('.') != digits.rfind('.')) throw QueryError(L"a malformed number" + at_text(n.at), n.at);
        q.literal = Variant::real(std::strtod(signed_digits.c_str(), nullptr));
      }
      ++p_;
      return;
    }
    if (negative) expected(L"a number");
    if (n.kind == Token::Kind::Text) { q.literal = Variant::text(n.text); ++p_; return; }
    if (n.kind == Token::Kind::Word) {
      const std::wstring u = upper(n.text);
      // Only the bare words count: 'True' in quotes was already taken as text, and [True] is a
      // name, which is refused as a value.
      if (u == L"TRUE" || u == L"FALSE") { q.literal = Variant::boolean(u == L"TRUE"); ++p_; return; }
      if (u == L"NULL") { q.literal = Variant::null(); ++p_; return; }
    }
    expected(L"a parameter (?) or a literal: a number, a text in quotes, True, False or Null");
  }

  std::vector<Token> t_;
  size_t p_ = 0;
};

}  // namespace

// A Parser serves one text, as its index only moves forward; its constructor already throws
// QueryError for malformed tokens.
Query parse_query(const std::wstring& text) { return Parser(text).parse(); }

}  // namespace dataaccess
